// Reading particle descriptions and their textures.
#include "engine/content/particle_config.h"

#include <algorithm>
#include <cmath>

#include "engine/content/base64.h"
#include "engine/content/file_utils.h"
#include "engine/content/image_codec.h"
#include "engine/content/texture_cache.h"
#include "engine/log.h"

namespace engine {
namespace {

// Numbers are clamped to a sane range so a hostile file cannot produce infinities later.
float num(const PlistValue& p, const char* key, float fallback) {
    // A missing key and a value that is not a number both give the fallback, without a log line. A
    // number outside the range is cut to its nearest end, so 5e9 reads as 1e6, which still fits
    // the int casts made by callers.
    const PlistValue* v = p.find(key);
    if (!v) return fallback;
    auto n = v->asNumber();
    if (!n) return fallback;
    return static_cast<float>(std::clamp(*n, -1e6, 1e6));
}

// The four keys are the prefix plus a channel name, such as startColorRed. Each channel falls back
// by itself, so a file that gives only the red keeps the fallback's green, blue and alpha.
ParticleColor color(const PlistValue& p, const char* prefix, ParticleColor fallback) {
    const std::string base(prefix);
    return {num(p, (base + "Red").c_str(), fallback.r), num(p, (base + "Green").c_str(), fallback.g),
            num(p, (base + "Blue").c_str(), fallback.b), num(p, (base + "Alpha").c_str(), fallback.a)};
}

}  // namespace

// `out` is written only when the number is known. On false it keeps its old value, so a caller
// converting a pair can be left with one half changed.
bool blendFactorFromGl(int gl, BlendFactor& out) {
    switch (gl) {
        case 0: out = BlendFactor::Zero; return true;
        case 1: out = BlendFactor::One; return true;
        case 0x0300: out = BlendFactor::SrcColor; return true;
        case 0x0301: out = BlendFactor::OneMinusSrcColor; return true;
        case 0x0302: out = BlendFactor::SrcAlpha; return true;
        case 0x0303: out = BlendFactor::OneMinusSrcAlpha; return true;
        case 0x0304: out = BlendFactor::DstAlpha; return true;
        case 0x0305: out = BlendFactor::OneMinusDstAlpha; return true;
        case 0x0306: out = BlendFactor::DstColor; return true;
        case 0x0307: out = BlendFactor::OneMinusDstColor; return true;
        default: return false;
    }
}

// The result is reset first, so nothing from an earlier read survives, and on false `c` holds
// defaults rather than its old content.
bool readParticleConfig(const PlistValue& p, const std::string& source, ParticleConfig& c) {
    c = ParticleConfig();
    // Only the presence of maxParticles is tested here. If its value is not a number it reads as 0
    // below, which gives a valid system that emits nothing.
    if (!p.isDict() || !p.find("maxParticles")) {
        log("particles '%s': not a particle description (no maxParticles)", source.c_str());
        return false;
    }
    // The cast drops the fraction, so 1.0 and 1.9 both select the radial emitter. The check must
    // come before the enum cast further down, which would accept a value with no enumerator.
    const int type = static_cast<int>(num(p, "emitterType", 0));
    if (type != 0 && type != 1) {
        log("particles '%s': unknown emitterType %d", source.c_str(), type);
        return false;
    }
    c.emitter = static_cast<ParticleConfig::Emitter>(type);
    // An unknown position type quietly becomes Free, while an unknown emitter type rejects the
    // whole description.
    const int positions = static_cast<int>(num(p, "positionType", 0));
    c.positions = positions >= 0 && positions <= 2 ? static_cast<ParticleConfig::Positions>(positions) : ParticleConfig::Positions::Free;
    // The value stays a float until it is clamped, so the log can show what the file asked for:
    // 25000 is stored as 10000 and logged, -5 becomes 0 without a log line.
    const float maxParticles = num(p, "maxParticles", 0);
    c.maxParticles = static_cast<int>(std::clamp(maxParticles, 0.0f, static_cast<float>(kMaxParticlesPerSystem)));
    if (maxParticles > kMaxParticlesPerSystem)
        log("particles '%s': maxParticles %g capped at %d", source.c_str(), static_cast<double>(maxParticles), kMaxParticlesPerSystem);
    c.duration = num(p, "duration", -1);
    // A negative rate becomes 0, which the particle system takes as a request to derive the rate
    // from maxParticles and lifespan.
    c.emissionRate = std::max(0.0f, num(p, "emissionRate", 0));
    c.lifespan = std::max(0.0f, num(p, "particleLifespan", 1));
    c.lifespanVariance = num(p, "particleLifespanVariance", 0);
    c.angle = num(p, "angle", 90);
    c.angleVariance = num(p, "angleVariance", 0);
    c.positionVariance = Vec2(num(p, "sourcePositionVariancex", 0), num(p, "sourcePositionVariancey", 0));

    c.speed = num(p, "speed", 0);
    c.speedVariance = num(p, "speedVariance", 0);
    c.gravity = Vec2(num(p, "gravityx", 0), num(p, "gravityy", 0));
    c.radialAccel = num(p, "radialAcceleration", 0);
    c.radialAccelVariance = num(p, "radialAccelVariance", 0);
    c.tangentialAccel = num(p, "tangentialAcceleration", 0);
    c.tangentialAccelVariance = num(p, "tangentialAccelVariance", 0);
    if (const PlistValue* v = p.find("rotationIsDir")) c.rotationIsDir = v->asBool().value_or(false);

    // The file's names describe size, not order: particles start at maxRadius and travel to
    // minRadius, so the maximum goes into the start fields.
    c.startRadius = num(p, "maxRadius", 0);
    c.startRadiusVariance = num(p, "maxRadiusVariance", 0);
    c.endRadius = num(p, "minRadius", 0);
    c.endRadiusVariance = num(p, "minRadiusVariance", 0);
    c.rotatePerSecond = num(p, "rotatePerSecond", 0);
    c.rotatePerSecondVariance = num(p, "rotatePerSecondVariance", 0);

    // Without colour keys a particle goes from opaque white to transparent white. The finish alpha
    // of 0 is given here because ParticleColor itself defaults to an alpha of 1.
    c.startColor = color(p, "startColor", {1, 1, 1, 1});
    c.startColorVariance = color(p, "startColorVariance", {0, 0, 0, 0});
    c.finishColor = color(p, "finishColor", {1, 1, 1, 0});
    c.finishColorVariance = color(p, "finishColorVariance", {0, 0, 0, 0});
    c.startSize = num(p, "startParticleSize", 16);
    c.startSizeVariance = num(p, "startParticleSizeVariance", 0);
    c.finishSize = num(p, "finishParticleSize", -1);
    c.finishSizeVariance = num(p, "finishParticleSizeVariance", 0);
    c.startSpin = num(p, "rotationStart", 0);
    c.startSpinVariance = num(p, "rotationStartVariance", 0);
    c.endSpin = num(p, "rotationEnd", 0);
    c.endSpinVariance = num(p, "rotationEndVariance", 0);

    // The defaults are source alpha and one minus source alpha, as the switch above maps them.
    const int src = static_cast<int>(num(p, "blendFuncSource", 0x0302));
    const int dst = static_cast<int>(num(p, "blendFuncDestination", 0x0303));
    // Both factors are converted into a local first. If only one of them is known, c.blend keeps
    // its alpha blending default instead of a mixed pair.
    BlendFunc blend;
    if (blendFactorFromGl(src, blend.src) && blendFactorFromGl(dst, blend.dst)) {
        c.blend = blend;
    } else {
        log("particles '%s': unknown blend factors %d, %d; using alpha blending", source.c_str(), src, dst);
    }
    if (const PlistValue* t = p.find("textureFileName")) c.textureFileName = t->asString().value_or("");
    return true;
}

// Built on the first call and shared by later callers, so a change to its pixels would show in
// every system that uses it.
Ref<Texture> particleFallbackTexture() {
    static Ref<Texture>* dot = nullptr;
    if (!dot) {
        constexpr int kSide = 16;
        Ref<Texture> t = make<Texture>("<particle dot>", kSide, kSide);
        t->pixels.resize(kSide * kSide * 4);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // Pixel centres are mapped to -1..1 on both axes: column 0 gives -0.9375 and
                // column 8 gives 0.0625, so the dot is symmetric about the middle of the square.
                const float dx = (static_cast<float>(x) + 0.5f) / kSide * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / kSide * 2 - 1;
                // Alpha falls with the distance from the centre. At (8, 8) the distance is about
                // 0.088, giving alpha 0.912 and a byte of 232; in the corners the distance exceeds
                // 1 and the clamp gives 0.
                const float alpha = std::clamp(1 - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
                uint8_t* px = &t->pixels[static_cast<size_t>((y * kSide + x) * 4)];
                px[0] = px[1] = px[2] = 255;
                px[3] = static_cast<uint8_t>(alpha * 255);
            }
        dot = new Ref<Texture>(t);  // lives for the process
    }
    return *dot;
}

Ref<Texture> loadParticleTexture(const PlistValue& p, const std::string& plistPath) {
    FileUtils& files = FileUtils::instance();
    std::string name;
    if (const PlistValue* t = p.find("textureFileName")) name = t->asString().value_or("");
    if (!name.empty()) {
        const std::string beside = FileUtils::join(FileUtils::directoryOf(plistPath), name);
        // One candidate is chosen before loading. If the file beside the plist exists but does not
        // load, the embedded image is next, not the same name on the search paths.
        const std::string file = files.exists(beside) ? beside : (files.exists(name) ? name : "");
        if (!file.empty())
            if (Ref<Texture> t = TextureCache::instance().load(file)) return t;
    }
    const PlistValue* data = p.find("textureImageData");
    if (data && (data->type == PlistValue::Type::String || data->type == PlistValue::Type::Data)) {
        // The suffix gives the embedded image its own cache key, apart from the plist's path. A
        // hit on it skips the base64, inflate and decode work.
        const std::string key = plistPath + "#textureImageData";
        if (Texture* cached = TextureCache::instance().find(key)) return Ref<Texture>(cached);
        // A Data value is used as bytes directly, while a String value still has to be decoded
        // from base64.
        std::optional<std::string> bytes = data->type == PlistValue::Type::Data ? std::optional<std::string>(data->text) : decodeBase64(data->text);
        std::string why;
        if (!bytes) {
            why = "embedded image is not base64";
        } else {
            // Compression is recognised from the bytes themselves, so a plain image passes
            // straight on. A failed inflate empties `bytes`, which skips the decoding and leaves
            // `why` as set here.
            if (looksGzip(*bytes) || looksZlib(*bytes)) {
                bytes = inflateGzipOrZlib(*bytes);
                if (!bytes) why = "embedded image does not inflate";
            }
            if (bytes) {
                if (Ref<Texture> t = decodeImage(*bytes, key, &why)) {
                    // Stored under the key that the lookup above uses. Failures are not stored, so
                    // another call for the same plist tries again.
                    TextureCache::instance().add(key, t);
                    return t;
                }
                why = "embedded image: " + why;
            }
        }
        log("particles '%s': %s; using a white dot", plistPath.c_str(), why.c_str());
        return particleFallbackTexture();
    }
    log("particles '%s': texture '%s' not found and no embedded image; using a white dot", plistPath.c_str(), name.c_str());
    return particleFallbackTexture();
}

}  // namespace engine
