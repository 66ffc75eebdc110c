// Particle systems: stopped when made, emitting after a reset at the current position,
// ending after their duration while staying in the scene, with their own random numbers.
#include "content_fixture.h"
#include "engine/content/particle_system.h"
#include "engine/random.h"

using namespace engine;

// Runs particle systems frame by frame in the fixture's scene and checks their particles, quads
// and log lines. SetUp writes a description and its picture, and sparks() loads that description
// and attaches the system to the scene. A test then calls resetSystem, without which nothing is
// emitted, steps time with frames(), at 60 to the second, and looks at the particles or at a
// freshly built draw list. Tests that need other limits build a ParticleConfig in code instead.
class ContentParticleTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        putData("sparks.plist", "particle/sparks.plist");
        put("particle/spark.png", content_test::solidPng(8, 8));
    }
    // Uses EXPECT because the ASSERT macros return without a value and so cannot stand in a
    // function that returns one.
    Ref<ParticleSystem> sparks() {
        Ref<ParticleSystem> p = ParticleSystem::create("particle/sparks.plist");
        EXPECT_TRUE(p) << logs.text();
        scene->addChild(p.get(), 100);
        return p;
    }
    // Builds a new list on each call, so the count is that of the current frame alone.
    size_t drawn(Node* n) {
        DrawList list;
        buildDrawList(n, list);
        return list.size();
    }
};

TEST_F(ContentParticleTest, TheDescriptionIsRead) {
    Ref<ParticleSystem> p = sparks();
    const ParticleConfig& c = p->getConfig();
    EXPECT_EQ(c.emitter, ParticleConfig::Emitter::Gravity);
    EXPECT_EQ(c.maxParticles, 20);
    EXPECT_FLOAT_EQ(c.duration, 0.5f);
    EXPECT_FLOAT_EQ(c.lifespan, 0.25f);
    EXPECT_EQ(c.gravity, Vec2(0, -100));
    EXPECT_FLOAT_EQ(c.startColor.g, 0.5f);
    EXPECT_FLOAT_EQ(c.finishColor.a, 0);
    EXPECT_EQ(c.blend, (BlendFunc{BlendFactor::One, BlendFactor::OneMinusSrcAlpha}));
    ASSERT_NE(p->getTexture(), nullptr);
    // The plist lies in particle/, and the picture it names is looked up beside it.
    EXPECT_EQ(p->getTexture()->getPath(), dir + "/particle/spark.png");
    EXPECT_TRUE(logs.lines.empty()) << logs.text();
}

TEST_F(ContentParticleTest, StoppedWhenMadeAndEmittingAfterAReset) {
    Ref<ParticleSystem> p = sparks();
    // A full second, twice the duration, so a system that started by itself would have shown
    // particles or quads by now.
    frames(60);
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(p->getParticleCount(), 0u);
    EXPECT_EQ(drawn(scene.get()), 0u);
    p->resetSystem();
    frames(6);
    EXPECT_TRUE(p->isActive());
    // Six frames are 0.1 s, about 8 particles at 80 a second, and none has reached the end of its
    // 0.25 s life.
    EXPECT_GT(p->getParticleCount(), 0u);
    EXPECT_LE(p->getParticleCount(), 20u);
    // Nothing else in the scene draws, so there is exactly one quad for each live particle.
    EXPECT_EQ(drawn(scene.get()), p->getParticleCount());
}

TEST_F(ContentParticleTest, EmissionEndsAfterTheDurationAndTheSystemStaysInTheScene) {
    Ref<ParticleSystem> p = sparks();
    p->resetSystem();
    frames(27);  // 0.45 s
    EXPECT_TRUE(p->isActive());
    frames(6);  // past 0.5 s
    EXPECT_FALSE(p->isActive());
    EXPECT_GT(p->getParticleCount(), 0u);  // the last ones live out their 0.25 s
    // The 33 frames so far make 0.55 s. Particles born just before 0.5 s die by about 0.75 s, and
    // this wait goes on to 1.05 s.
    frames(30);
    EXPECT_EQ(p->getParticleCount(), 0u);
    EXPECT_EQ(p->getParent(), scene.get());
    // And it can be started again.
    p->resetSystem();
    frames(3);
    EXPECT_GT(p->getParticleCount(), 0u);
}

TEST_F(ContentParticleTest, AResetStartsAfreshAtTheCurrentPosition) {
    Ref<ParticleSystem> p = sparks();
    p->setPosition(10, 10);
    p->resetSystem();
    // Only 0.1 s, less than a particle's life, so the particles from (10, 10) are still alive at
    // the second reset and only that reset can remove them.
    frames(6);
    p->setPosition(300, 400);
    p->resetSystem();
    // Checked before any frame runs: the reset itself drops the old particles, not the next
    // update.
    EXPECT_EQ(p->getParticleCount(), 0u);
    frames(3);
    ASSERT_GT(p->getParticleCount(), 0u);
    // The origin is the system's position when the particle was emitted, so one leftover from the
    // first run would show (10, 10).
    for (auto& particle : p->getParticles()) EXPECT_EQ(particle.origin, Vec2(300, 400));
}

TEST_F(ContentParticleTest, ParticlesFollowSpeedAndGravityAndFade) {
    Ref<ParticleSystem> p = sparks();
    p->resetSystem();
    frames(1);
    ASSERT_EQ(p->getParticleCount(), 1u);  // 80 a second: one in the first frame
    // A copy, not a reference, because the following frames change the particles in place.
    const ParticleSystem::Particle first = p->getParticles()[0];
    // Seven frames in all are about 0.12 s, so the first particle is still alive to be compared.
    // After 0.1 s of gravity its upward speed has gone from about 50 to 40.
    frames(6);
    // Launched upwards at 50 a second, pulled down at 100: the oldest has risen and slowed.
    const ParticleSystem::Particle* oldest = &p->getParticles()[0];
    // Picks the particle with the least time left instead of trusting the order in which they are
    // stored.
    for (auto& q : p->getParticles())
        if (q.timeToLive < oldest->timeToLive) oldest = &q;
    EXPECT_GT(oldest->pos.y, first.pos.y);
    EXPECT_LT(oldest->dir.y, first.dir.y);
    EXPECT_NEAR(oldest->pos.x, 0, 1e-4);
    EXPECT_LT(oldest->color.a, first.color.a);
    EXPECT_LT(oldest->size, first.size);
}

TEST_F(ContentParticleTest, QuadsUseTheSystemsBlendAndTheParticlesColour) {
    Ref<ParticleSystem> p = sparks();
    p->resetSystem();
    frames(3);
    DrawList list;
    // Starts at the system and not at the scene, so the list holds its quads only.
    buildDrawList(p.get(), list);
    ASSERT_GT(list.size(), 0u);
    for (auto& q : list.quads()) {
        EXPECT_EQ(q.blend, (BlendFunc{BlendFactor::One, BlendFactor::OneMinusSrcAlpha}));
        EXPECT_EQ(q.texture, p->getTexture());
        // Premultiplied: the colour channels are scaled by the alpha too.
        EXPECT_LE(q.corners[0].r, q.corners[0].a);
        EXPECT_GT(q.corners[0].r, q.corners[0].g);
    }
}

TEST_F(ContentParticleTest, NeverMoreThanMaxParticles) {
    ParticleConfig c;
    c.maxParticles = 5;
    // One frame at this rate would give about 16 particles, so the limit of 5 is met at once. The
    // 10 s life keeps any from dying during the 30 frames, which makes the count exact.
    c.emissionRate = 1000;
    c.lifespan = 10;
    Ref<ParticleSystem> p = ParticleSystem::createWithConfig(c, nullptr);
    scene->addChild(p.get());
    p->resetSystem();
    frames(30);
    EXPECT_EQ(p->getParticleCount(), 5u);
    EXPECT_NE(p->getTexture(), nullptr);  // the white dot
}

TEST_F(ContentParticleTest, TheRadialEmitterMovesFromItsStartRadiusToItsEndRadius) {
    ParticleConfig c;
    c.emitter = ParticleConfig::Emitter::Radial;
    // With a single particle that outlives the 31 frames, index 0 is the same particle at both
    // measurements.
    c.maxParticles = 1;
    c.emissionRate = 1000;
    c.lifespan = 1;
    c.startRadius = 100;
    c.endRadius = 20;
    c.rotatePerSecond = 90;
    Ref<ParticleSystem> p = ParticleSystem::createWithConfig(c, nullptr);
    scene->addChild(p.get());
    p->resetSystem();
    frames(1);
    ASSERT_EQ(p->getParticleCount(), 1u);
    // Measures the distance from the centre, which the 90 degrees a second of rotation leaves
    // unchanged while it moves x and y.
    const auto radius = [&] {
        const Vec2 at = p->getParticles()[0].pos;
        return std::sqrt(at.x * at.x + at.y * at.y);
    };
    const float r0 = radius();
    // The radius shrinks by 80 a second, about 1.33 a frame, so the first frame may already have
    // taken a little off the 100.
    EXPECT_NEAR(r0, 100, 2);
    frames(30);  // half its life: 40 of the 80 closer
    EXPECT_NEAR(radius(), r0 - 40, 0.01f);
}

TEST_F(ContentParticleTest, TheSharedRandomGeneratorIsLeftAlone) {
    seedRandom(1234);
    std::vector<int> expected;
    for (int i = 0; i < 8; ++i) expected.push_back(randomInt(0, 1000));
    // The same seed again: the second eight numbers equal the first only if creating, resetting
    // and running the system drew nothing from the shared generator.
    seedRandom(1234);
    Ref<ParticleSystem> p = sparks();
    p->resetSystem();
    frames(30);
    std::vector<int> after;
    for (int i = 0; i < 8; ++i) after.push_back(randomInt(0, 1000));
    EXPECT_EQ(after, expected);
}

TEST_F(ContentParticleTest, TakenOutAndPutBackItStillMoves) {
    Ref<ParticleSystem> p = sparks();
    p->removeFromParent();  // cleanup drops its update
    // Entering the scene has to register the update again. If that happened only at creation, the
    // reset below would emit nothing.
    scene->addChild(p.get());
    p->resetSystem();
    frames(3);
    EXPECT_GT(p->getParticleCount(), 0u);
}

// Each case rewrites the description to name an absent file and carry embedded data. The good
// pictures are 5 wide and the fallback dot is 16, so the width tells which one was used.
TEST_F(ContentParticleTest, EmbeddedTexturesGzippedZlibbedOrPlain) {
    const std::string png = content_test::solidPng(5, 3);
    const std::string plist = content_test::readFile(content_test::dataDir() + "/sparks.plist");
    struct Case {
        const char* name;
        std::string data;
        int width;
        bool fallsBack;
    } cases[] = {
        {"gzip", content_test::base64(content_test::gzipBytes(png)), 5, false},
        {"zlib", content_test::base64(content_test::zlibBytes(png)), 5, false},
        {"plain", content_test::base64(png), 5, false},
        {"not base64", "@@@@", 16, true},
        {"corrupt gzip", content_test::base64(content_test::gzipBytes(png).substr(0, 30)), 16, true},
        {"not a picture", content_test::base64(content_test::gzipBytes("hello")), 16, true},
    };
    for (auto& c : cases) {
        logs.lines.clear();
        std::string text = plist;
        // No such file: the embedded picture is used.
        text.replace(text.find("spark.png"), 9, "absent.png</string>\n    <key>textureImageData</key><string>" + c.data);
        // The index comes from the address of c, so the loop must take its cases by reference. A
        // separate name for each file ties the log line to its case.
        const std::string file = std::string("embedded-") + std::to_string(&c - cases) + ".plist";
        put(file, text);
        Ref<ParticleSystem> p = ParticleSystem::create(file);
        ASSERT_TRUE(p) << c.name << "\n" << logs.text();
        ASSERT_NE(p->getTexture(), nullptr) << c.name;
        EXPECT_EQ(p->getTexture()->getWidth(), c.width) << c.name;
        EXPECT_EQ(logs.count({file, "white dot"}), c.fallsBack ? 1 : 0) << c.name << "\n" << logs.text();
    }
}

TEST_F(ContentParticleTest, UnknownBlendFactorsFallBackToAlphaWithALine) {
    std::string text = content_test::readFile(content_test::dataDir() + "/sparks.plist");
    // The 22 is the length of the text replaced. One unknown factor makes the whole pair fall back
    // to kBlendAlpha, not just that half.
    text.replace(text.find("<integer>771</integer>"), 22, "<integer>12345</integer>");
    put("odd.plist", text);
    Ref<ParticleSystem> p = ParticleSystem::create("odd.plist");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getBlendFunc(), kBlendAlpha);
    EXPECT_EQ(logs.count({"odd.plist", "blend"}), 1) << logs.text();
}

// Where nothing draws, systems are left as they are, except those that remove themselves
// when done: their leaving is seen by the scene.
TEST_F(ContentParticleTest, UnsimulatedSystemsStayPutUnlessTheyRemoveThemselves) {
    // The switch is static and would carry over into later tests; the destructor turns it back on
    // even when an assertion leaves the test early.
    struct Unsimulated {
        Unsimulated() { ParticleSystem::setSimulated(false); }
        ~Unsimulated() { ParticleSystem::setSimulated(true); }
    } unsimulated;
    Ref<ParticleSystem> stays = sparks();
    Ref<ParticleSystem> leaves = sparks();
    // This flag is the only difference between the two systems, and it alone keeps this one
    // simulated.
    leaves->setAutoRemoveOnFinish(true);
    stays->resetSystem();
    leaves->resetSystem();
    frames(6);
    EXPECT_EQ(stays->getParticleCount(), 0u);
    EXPECT_EQ(stays->getElapsed(), 0);
    EXPECT_GT(leaves->getParticleCount(), 0u);
    // Now 66 frames, or 1.1 s, beyond the 0.5 s of emission plus the 0.25 s of the last particles,
    // so the system has finished and left.
    frames(60);
    // Its elapsed time never advances, so the duration cannot run out and it stays active.
    EXPECT_TRUE(stays->isActive());
    EXPECT_EQ(stays->getParent(), scene.get());
    EXPECT_EQ(leaves->getParent(), nullptr);
}

// Unsimulated systems are not even scheduled: a frame steps none of them. Those that remove
// themselves are, whenever that is switched on; switching simulation on moves them all.
TEST_F(ContentParticleTest, UnsimulatedSystemsCostNoUpdateUntilTheyAreNeeded) {
    Scheduler& scheduler = Director::instance().scheduler();
    const size_t before = scheduler.updateCount();
    ParticleSystem::setSimulated(false);
    Ref<ParticleSystem> a = sparks(), b = sparks(), c = sparks();
    EXPECT_EQ(scheduler.updateCount(), before);
    a->resetSystem();
    c->resetSystem();
    c->setAutoRemoveOnFinish(true);  // after it entered the scene
    EXPECT_EQ(scheduler.updateCount(), before + 1);
    frames(3);
    EXPECT_EQ(a->getParticleCount(), 0u);
    EXPECT_GT(c->getParticleCount(), 0u);
    ParticleSystem::setSimulated(true);
    frames(3);
    EXPECT_GT(a->getParticleCount(), 0u) << "moves once simulation is on";
    EXPECT_EQ(scheduler.updateCount(), before + 3);
    b->removeFromParent();
    frames(1);
    EXPECT_EQ(scheduler.updateCount(), before + 2);
}
