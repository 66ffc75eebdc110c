// Particle descriptions in the plist form that common particle editors write.
#pragma once

#include <string>

#include "engine/content/plist.h"
#include "engine/sprite.h"

namespace engine {

struct ParticleColor {
    float r = 1, g = 1, b = 1, a = 1;
};

struct ParticleConfig {
    enum class Emitter { Gravity = 0, Radial = 1 };
    // Free: particles stay where they were emitted when the system moves; Grouped: they move with it.
    enum class Positions { Free = 0, Relative = 1, Grouped = 2 };

    Emitter emitter = Emitter::Gravity;
    Positions positions = Positions::Free;
    int maxParticles = 100;
    float duration = -1;      // seconds of emission; -1 = for ever
    float emissionRate = 0;   // per second; 0 = maxParticles / lifespan
    float lifespan = 1, lifespanVariance = 0;
    float angle = 90, angleVariance = 0;  // degrees, counter-clockwise from +x
    Vec2 positionVariance;

    // Gravity emitter.
    float speed = 0, speedVariance = 0;
    Vec2 gravity;
    float radialAccel = 0, radialAccelVariance = 0;
    float tangentialAccel = 0, tangentialAccelVariance = 0;
    bool rotationIsDir = false;

    // Radial emitter: radius moves from the start to the end while the angle turns.
    float startRadius = 0, startRadiusVariance = 0;
    float endRadius = 0, endRadiusVariance = 0;
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;

    ParticleColor startColor, startColorVariance{0, 0, 0, 0};
    ParticleColor finishColor, finishColorVariance{0, 0, 0, 0};
    float startSize = 16, startSizeVariance = 0;
    float finishSize = -1, finishSizeVariance = 0;  // -1 = the start size throughout
    float startSpin = 0, startSpinVariance = 0;
    float endSpin = 0, endSpinVariance = 0;

    BlendFunc blend = kBlendAlpha;
    std::string textureFileName;
};

// Most particles a system keeps alive, whatever a file asks for.
inline constexpr int kMaxParticlesPerSystem = 10000;

// Reads a parsed description; `source` names the file in log lines. Unreadable blend
// factors fall back to alpha blending with a log line. False when the plist is no
// particle description at all.
bool readParticleConfig(const PlistValue& plist, const std::string& source, ParticleConfig& out);

// The GL blend-factor numbers particle files use (0, 1, 0x0300..0x0307).
bool blendFactorFromGl(int gl, BlendFactor& out);

// The texture a description asks for: its file (beside the plist first, then the search
// paths), else its embedded image (base64, gzip or zlib compressed or not). A plain white
// dot, with a log line, when neither gives a picture.
Ref<Texture> loadParticleTexture(const PlistValue& plist, const std::string& plistPath);

// The soft white dot used when a description's picture cannot be had.
Ref<Texture> particleFallbackTexture();

}  // namespace engine
