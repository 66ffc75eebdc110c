// A particle system node: emits, moves and draws particles from a particle description.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/content/particle_config.h"
#include "engine/draw_list.h"
#include "engine/node.h"

namespace engine {

// Created stopped: nothing is emitted until resetSystem(). It is simulated in update(dt)
// while in the running scene, and stays in the scene when its emission ends (unless
// auto-removal is switched on).
class ParticleSystem : public Node {
public:
    struct Particle {
        Vec2 pos;     // from the emitter, node space
        Vec2 origin;  // the system's position in its parent when this particle was born
        Vec2 dir;
        float radialAccel = 0, tangentialAccel = 0;
        ParticleColor color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;  // radial emitter
    };

    ParticleSystem();
    ~ParticleSystem() override;
    // From a description file (found through FileUtils); null, with a log line naming the
    // file, when it is missing or is no particle description.
    static Ref<ParticleSystem> create(const std::string& plistPath);
    static Ref<ParticleSystem> createWithConfig(const ParticleConfig& config, Ref<Texture> texture);
    // Descriptions are read once per file; this forgets them (tests and tools that start over).
    static void clearCache();

    // Starts emitting afresh from the current position: living particles are dropped.
    void resetSystem();
    // Emission ends; living particles finish their lives.
    void stopSystem();
    bool isActive() const { return active_; }
    size_t getParticleCount() const { return particles_.size(); }
    const std::vector<Particle>& getParticles() const { return particles_; }
    // Seconds since the last reset.
    float getElapsed() const { return elapsed_; }

    const ParticleConfig& getConfig() const { return config_; }
    const std::string& getFile() const { return file_; }
    Texture* getTexture() const { return texture_.get(); }
    void setTexture(Ref<Texture> texture) { texture_ = std::move(texture); }
    BlendFunc getBlendFunc() const { return config_.blend; }
    void setBlendFunc(BlendFunc b) { config_.blend = b; }
    // Off by default: the system is reused and must stay in the scene.
    void setAutoRemoveOnFinish(bool on);
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    // Each system has its own generator, so particles never disturb the game's shared one.
    void setRandomSeed(uint32_t seed) { rng_.seed(seed); }
    // Off in programs that never draw: systems are then left as they are, which no game
    // state can see, and are not even scheduled, so they cost nothing a frame. Systems that
    // remove themselves when done still run, as their removal changes the scene. On by
    // default; switched on again, the systems in the scene move from the next frame.
    static void setSimulated(bool on);
    static bool isSimulated() { return simulated_; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(DrawList& out, const DrawContext& context) const override;

private:
    float random11();
    void emitOne();

    ParticleConfig config_;
    Ref<Texture> texture_;
    std::string file_;
    std::vector<Particle> particles_;
    std::mt19937 rng_;
    bool active_ = false;
    bool autoRemove_ = false;
    float elapsed_ = 0;
    float emitCounter_ = 0;
    bool needsUpdates() const { return simulated_ || autoRemove_; }
    static inline bool simulated_ = true;
};

}  // namespace engine
