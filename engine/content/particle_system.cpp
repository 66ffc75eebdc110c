// Particle emission and motion (gravity and radial emitters) and the particle quads.
#include "engine/content/particle_system.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "engine/content/content_file.h"
#include "engine/log.h"

namespace engine {
namespace {

// Turns particle descriptions into moving quads. `create` parses a file once, keeps the config and
// texture by path, and gives each new system its own copy of the config. After `resetSystem`,
// `update` emits through `emitOne`, then ages and moves the living particles; `draw` only reads
// them. Random values are drawn at birth and kept as start values and changes per second, so
// moving a particle needs no further randomness.
constexpr float kDegrees = std::numbers::pi_v<float> / 180;

uint32_t nextSeed() {
    // Fixed seeds in creation order: runs repeat exactly, and the shared generator is untouched.
    static uint32_t seed = 0x9e3779b9u;
    // Unsigned addition wraps, and because the step is odd, every 32-bit value comes up once
    // before a seed repeats.
    seed += 0x6d2b79f5u;
    return seed;
}

// What one file yields. Systems made from it copy the config but share the texture.
struct Loaded {
    ParticleConfig config;
    Ref<Texture> texture;
};
// The map is never deleted, so it stays usable while other static objects are destroyed at exit.
std::map<std::string, Loaded>& loadedFiles() {
    static auto* m = new std::map<std::string, Loaded>();
    return *m;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

ParticleSystem::ParticleSystem() : rng_(nextSeed()) { setAnchorPoint({0.5f, 0.5f}); }

// Gives a stopped system, or null on failure. Failures are not remembered, so a later call reads
// the file again.
Ref<ParticleSystem> ParticleSystem::create(const std::string& plistPath) {
    const std::string full = findContent(ContentKind::Particles, plistPath);
    if (full.empty()) return nullptr;
    auto it = loadedFiles().find(full);
    if (it == loadedFiles().end()) {
        auto text = readFoundContent(ContentKind::Particles, plistPath, full);
        if (!text) return nullptr;
        PlistParse parsed = parsePlist(*text);
        if (!parsed.value) {
            log("particles '%s': %s", full.c_str(), parsed.error.c_str());
            return nullptr;
        }
        Loaded loaded;
        if (!readParticleConfig(*parsed.value, full, loaded.config)) return nullptr;
        loaded.texture = loadParticleTexture(*parsed.value, full);
        it = loadedFiles().emplace(full, std::move(loaded)).first;
    }
    Ref<ParticleSystem> system = createWithConfig(it->second.config, it->second.texture);
    system->file_ = full;
    return system;
}

// Existing systems are unaffected, as they hold their own config and a reference to their texture.
void ParticleSystem::clearCache() { loadedFiles().clear(); }

Ref<ParticleSystem> ParticleSystem::createWithConfig(const ParticleConfig& config, Ref<Texture> texture) {
    auto s = make<ParticleSystem>();
    s->config_ = config;
    // Clamped again because a config may be built in code without passing through
    // readParticleConfig: 50000 becomes 10000 and -3 becomes 0. A negative count would turn into a
    // huge size in the reserve below.
    s->config_.maxParticles = std::clamp(config.maxParticles, 0, kMaxParticlesPerSystem);
    s->texture_ = texture ? std::move(texture) : particleFallbackTexture();
    // `update` checks this limit before each birth, so the vector does not reallocate while
    // particles are emitted.
    s->particles_.reserve(static_cast<size_t>(s->config_.maxParticles));
    return s;
}

namespace {
// Systems in the running scene, so that switching simulation on reaches them.
std::vector<ParticleSystem*>& systemsInScene() {
    static auto* systems = new std::vector<ParticleSystem*>();
    return *systems;
}
}  // namespace

void ParticleSystem::onEnter() {
    Node::onEnter();
    systemsInScene().push_back(this);
    // Here rather than at creation: a cleanup on removal drops the update, and a system
    // put back into the scene must move again.
    if (needsUpdates()) scheduleUpdate();
}

ParticleSystem::~ParticleSystem() {
    auto& systems = systemsInScene();
    systems.erase(std::remove(systems.begin(), systems.end(), this), systems.end());
}

void ParticleSystem::onExit() {
    auto& systems = systemsInScene();
    systems.erase(std::remove(systems.begin(), systems.end(), this), systems.end());
    Node::onExit();
}

void ParticleSystem::setSimulated(bool on) {
    simulated_ = on;
    if (!on) return;  // scheduled systems then return at once until it is on again
    for (ParticleSystem* s : systemsInScene()) s->scheduleUpdate();
}

void ParticleSystem::setAutoRemoveOnFinish(bool on) {
    autoRemove_ = on;
    if (on && isRunning()) scheduleUpdate();
}

// The generator is not reseeded, so a second run continues the random sequence instead of
// repeating the first. Call setRandomSeed first to get the same run again.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

// Clearing the counter drops the fraction of a particle still owed. The elapsed time is kept.
void ParticleSystem::stopSystem() {
    active_ = false;
    emitCounter_ = 0;
}

// Gives -1 to 1 with both ends included: 0 maps to -1 and 4294967295 to 1. The division is done in
// double because a float cannot hold all 32 bits.
float ParticleSystem::random11() {
    // Our own mapping of the generator's output, the same with every standard library.
    return static_cast<float>(static_cast<double>(rng_()) / 4294967295.0 * 2 - 1);
}

// The order of the random11 calls is part of the result: adding, removing or moving one changes
// every later value for a given seed.
void ParticleSystem::emitOne() {
    const ParticleConfig& c = config_;
    Particle p;
    // A variance larger than the lifespan can give a negative life, which becomes 0. Such a
    // particle is removed in the same update that emitted it.
    p.timeToLive = std::max(0.0f, c.lifespan + c.lifespanVariance * random11());
    p.pos = Vec2(c.positionVariance.x * random11(), c.positionVariance.y * random11());
    p.origin = getPosition();

    // Every rate below is divided by this, so the floor keeps a life of 0 from dividing by zero.
    const float life = std::max(p.timeToLive, 1e-6f);
    const ParticleColor start{clamp01(c.startColor.r + c.startColorVariance.r * random11()),
                              clamp01(c.startColor.g + c.startColorVariance.g * random11()),
                              clamp01(c.startColor.b + c.startColorVariance.b * random11()),
                              clamp01(c.startColor.a + c.startColorVariance.a * random11())};
    const ParticleColor end{clamp01(c.finishColor.r + c.finishColorVariance.r * random11()),
                            clamp01(c.finishColor.g + c.finishColorVariance.g * random11()),
                            clamp01(c.finishColor.b + c.finishColorVariance.b * random11()),
                            clamp01(c.finishColor.a + c.finishColorVariance.a * random11())};
    p.color = start;
    // Change per second: an alpha going from 1 to 0 over a life of 2 gives -0.5.
    p.deltaColor = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life, (end.a - start.a) / life};

    p.size = std::max(0.0f, c.startSize + c.startSizeVariance * random11());
    // With -1 the end equals this particle's own varied start size, so deltaSize is 0. The
    // comparison is exact, so -1 must reach here unchanged.
    const float endSize = c.finishSize == -1 ? p.size : std::max(0.0f, c.finishSize + c.finishSizeVariance * random11());
    p.deltaSize = (endSize - p.size) / life;

    p.rotation = c.startSpin + c.startSpinVariance * random11();
    const float endSpin = c.endSpin + c.endSpinVariance * random11();
    p.deltaRotation = (endSpin - p.rotation) / life;

    const float a = (c.angle + c.angleVariance * random11()) * kDegrees;
    if (c.emitter == ParticleConfig::Emitter::Gravity) {
        const float speed = c.speed + c.speedVariance * random11();
        p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
        p.radialAccel = c.radialAccel + c.radialAccelVariance * random11();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVariance * random11();
        // Degrees, negated because `draw` negates the rotation again: a particle heading straight
        // up gets -90 and is drawn turned by +90.
        if (c.rotationIsDir) p.rotation = -std::atan2(p.dir.y, p.dir.x) / kDegrees;
    } else {
        p.radius = c.startRadius + c.startRadiusVariance * random11();
        const float endRadius = c.endRadius + c.endRadiusVariance * random11();
        p.deltaRadius = (endRadius - p.radius) / life;
        p.angle = a;
        // Holds radians per second, matching p.angle, which `update` adds it to.
        p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVariance * random11()) * kDegrees;
        // Replaces the position set above, so positionVariance has no effect on radial emitters.
        // Angle 0 with radius 10 starts at (-10, 0).
        p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
    }
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    // Written as a negated test so that a NaN dt is turned away along with zero and negative ones.
    if (!(dt > 0) || (!simulated_ && !autoRemove_)) return;
    const size_t capacity = static_cast<size_t>(config_.maxParticles);
    if (active_) {
        float rate = config_.emissionRate;
        // This rate keeps the system about full: 100 particles with a lifespan of 2 gives 50 per
        // second.
        if (rate <= 0 && config_.lifespan > 0) rate = static_cast<float>(config_.maxParticles) / config_.lifespan;
        if (rate > 0) {
            const float interval = 1 / rate;
            if (particles_.size() < capacity) emitCounter_ += dt;
            // Time left over is carried to the next update. At 50 per second the interval is 0.02,
            // so a dt of 0.05 emits two particles and keeps 0.01.
            while (particles_.size() < capacity && emitCounter_ > interval) {
                emitOne();
                emitCounter_ -= interval;
            }
            // Emission held back by a full system does not pile up for later.
            if (particles_.size() >= capacity) emitCounter_ = 0;
        }
        // Time counts even when the rate is 0, so a system with a duration still ends.
        elapsed_ += dt;
        if (config_.duration != -1 && config_.duration < elapsed_) stopSystem();
    }

    // Particles born above are also moved by the whole dt here. The index advances only when a
    // particle is kept.
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle fills the gap and is handled next at the same index. Removal is
            // cheap this way, but it changes the order in which particles are drawn.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (config_.emitter == ParticleConfig::Emitter::Gravity) {
            Vec2 radial;
            const float len = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
            // A particle exactly on the emitter has no outward direction, and dividing by its
            // length of 0 would give NaN.
            if (len > 0) radial = p.pos / len;
            // The outward direction turned a quarter counter-clockwise: (1, 0) gives (0, 1). It
            // must be taken before the next line scales `radial`.
            const Vec2 tangential = Vec2(-radial.y, radial.x) * p.tangentialAccel;
            radial = radial * p.radialAccel;
            // Velocity changes before position, so the new speed already counts in this step: from
            // rest, a gravity of -100 and a dt of 0.1 give a speed of -10 and a move of -1.
            p.dir += (radial + tangential + config_.gravity) * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color.r = clamp01(p.color.r + p.deltaColor.r * dt);
        p.color.g = clamp01(p.color.g + p.deltaColor.g * dt);
        p.color.b = clamp01(p.color.b + p.deltaColor.b * dt);
        p.color.a = clamp01(p.color.a + p.deltaColor.a * dt);
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // Stays last, since removal may release the final reference to this node. A system that was
    // never started also meets this condition, so with auto-removal on, resetSystem must come
    // before the first update.
    if (autoRemove_ && !active_ && particles_.empty()) removeFromParent();
}

void ParticleSystem::draw(DrawList& out, const DrawContext& ctx) const {
    if (particles_.empty() || !texture_) return;
    const Rect whole(0, 0, static_cast<float>(texture_->getWidth()), static_cast<float>(texture_->getHeight()));
    // Pictures made for (one, one-minus-alpha) carry premultiplied colour: fade the colour too.
    const bool premultiply = config_.blend.src == BlendFactor::One;
    const bool free = config_.positions != ParticleConfig::Positions::Grouped;
    // A scale of 0 is replaced by 1 only to keep the division below valid.
    const float sx = getScaleX() != 0 ? getScaleX() : 1, sy = getScaleY() != 0 ? getScaleY() : 1;
    for (const Particle& p : particles_) {
        if (p.size <= 0) continue;
        Vec2 at = p.pos;
        if (free) {
            // Born where the system was then: undo its move since (turns are not undone).
            const Vec2 moved = p.origin - getPosition();
            // The move is in the parent's units and is divided by the scale to fit node space: a
            // system at scale 2 that went from x 100 to 140 shifts its older particles by -20.
            at += Vec2(moved.x / sx, moved.y / sy);
        }
        const float turn = -p.rotation * kDegrees;
        const float cs = std::cos(turn), sn = std::sin(turn);
        // Turns the quad about its own centre and then places it at `at`, which is why the
        // rectangle below runs from -half to half.
        const Affine local{cs, sn, -sn, cs, at.x, at.y};
        DrawContext pc;
        pc.world = ctx.world * local;
        pc.color = {static_cast<uint8_t>(p.color.r * ctx.color.r), static_cast<uint8_t>(p.color.g * ctx.color.g),
                    static_cast<uint8_t>(p.color.b * ctx.color.b)};
        pc.opacity = static_cast<uint8_t>(p.color.a * ctx.opacity);
        const float half = p.size / 2;
        out.add(makeQuad(pc, Rect(-half, -half, p.size, p.size), texture_.get(), whole, false, config_.blend, premultiply));
    }
}

}  // namespace engine
