// Particle descriptions: read, their embedded picture taken out of base64 and gzip or zlib
// and decoded, then two seconds of emission simulated and drawn.
#include "engine/content/particle_config.h"
#include "engine/content/particle_system.h"
#include "engine/content/plist.h"
#include "engine/content/texture_cache.h"
#include "engine/director.h"
#include "engine/draw_list.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    fuzz::contentFromSources();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const engine::PlistParse parsed = engine::parsePlist(fuzz::text(data, size));
    if (!parsed.value) return 0;
    engine::ParticleConfig config;
    if (!engine::readParticleConfig(*parsed.value, "fuzz.plist", config)) return 0;
    // The lower bound matters further down too: the particle count is compared with this value
    // cast to size_t, where a negative number would become huge and let any count pass.
    fuzz::check(config.maxParticles >= 0 && config.maxParticles <= engine::kMaxParticlesPerSystem, "maxParticles past its bounds");
    // The embedded picture is cached under the file's name: each input decodes its own.
    const std::string path = fuzz::scratchFolder() + "/fuzz.plist";
    engine::TextureCache::instance().clear();
    engine::Ref<engine::Texture> texture = engine::loadParticleTexture(*parsed.value, path);
    // Applies to descriptions with a missing or broken picture as well: loading must still hand
    // back some texture, which the system below is created with.
    fuzz::check(bool(texture), "no texture, not even the white dot");

    engine::Director& director = engine::Director::instance();
    director.reset();
    engine::Ref<engine::Scene> scene = engine::Scene::create();
    director.runWithScene(scene.get());
    engine::Ref<engine::ParticleSystem> system = engine::ParticleSystem::createWithConfig(config, texture);
    // A fixed seed makes the simulation repeat, so an input that fails here fails the same way
    // when it is replayed.
    system->setRandomSeed(1);
    system->setPosition(360, 640);
    scene->addChild(system.get());
    system->resetSystem();
    engine::DrawList list;
    for (int frame = 0; frame < 120; ++frame) {
        director.step(1.0 / 60);
        fuzz::check(system->getParticleCount() <= static_cast<size_t>(config.maxParticles), "more particles than the description allows");
        // Draws after steps 30, 60, 90 and 120, the end of each half second, so the simulation has
        // run for a while before the first list is built.
        if (frame % 30 == 29) {
            // One list serves all four draws, so it is emptied before each build.
            list.clear();
            engine::buildDrawList(scene.get(), list);
        }
    }
    // Both local references are dropped before the director is reset, so neither keeps the scene
    // or the system alive past this input.
    scene.reset();
    system.reset();
    director.reset();
    engine::TextureCache::instance().clear();
    return 0;
}
