// The director: fixed steps from real time, pausing the frame loop, scene switching, the
// upcoming scene and the main-thread queue.
#include <thread>

#include "engine_fixture.h"

using namespace engine;

// Drives the director by hand, with made-up times in place of a clock, and checks how many fixed
// frames run and when queued work and scene changes take effect.
class DirectorTest : public EngineTest {};

TEST_F(DirectorTest, RealTimeRunsWholeFixedStepsAndCapsAStall) {
    // At 60 steps a second, 0.010 s is 0.6 of a step. The next call makes it 1.2, which runs one
    // and keeps 0.2. The 5 s are cut to 0.25 s, or 15 steps.
    EXPECT_EQ(director().tickRealTime(0.010), 0);
    EXPECT_EQ(director().tickRealTime(0.010), 1) << "the leftover adds up";
    EXPECT_EQ(director().tickRealTime(5.0), 15) << "at most a quarter second after a stall";
    EXPECT_EQ(director().advance(0.5), 30);
    EXPECT_EQ(director().advance(0.0166667), 1) << "rounded to the nearest frame";
}

TEST_F(DirectorTest, TheTimeScaleSpeedsRealTimeOnly) {
    const struct {
        double scale;
        double elapsed;
        int64_t frames;
    } cases[] = {
        {2, 0.1, 12},
        {4, 0.1, 24},
        {4, 5.0, 60},  // the stall cap grows with the scale: a second's worth at x4
        {0, 1.0, 0},
        {0.5, 0.1, 3},
    };
    for (const auto& c : cases) {
        director().reset();
        director().setTimeScale(c.scale);
        // Within a frame: a second of sixtieths summed in floating point may fall just short.
        EXPECT_NEAR(static_cast<double>(director().tickRealTime(c.elapsed + 1e-9)), static_cast<double>(c.frames), 1.0)
            << "x" << c.scale << " for " << c.elapsed << " s";
    }
    director().setTimeScale(4);
    EXPECT_EQ(director().advance(0.5), 30) << "virtual time is not scaled";
    director().reset();
    EXPECT_EQ(director().getTimeScale(), 1) << "a reset runs at the real pace again";
}

TEST_F(DirectorTest, APausedFrameLoopRunsNothing) {
    auto node = addNode();
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, 0, "t");
    director().pause();
    EXPECT_EQ(director().advance(1.0), 0);
    EXPECT_EQ(ticks, 0);
    director().resume();
    frames(2);
    EXPECT_EQ(ticks, 2);
}

TEST_F(DirectorTest, WorkPostedFromAnotherThreadRunsOnTheNextFrame) {
    std::vector<int> order;
    std::thread worker([&] {
        director().postToMainThread([&] {
            order.push_back(1);
            // Work queued by queued work runs in the same frame.
            director().postToMainThread([&] { order.push_back(2); });
        });
    });
    // Joining first ensures the work is queued, and that no other thread touches order from here
    // on.
    worker.join();
    EXPECT_TRUE(order.empty());
    frames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(DirectorTest, ReplacingTheSceneHappensAtTheEndOfTheFrame) {
    auto next = Scene::create();
    auto node = addNode();
    bool sawOld = false;
    node->scheduleOnce(
        [&](float) {
            director().replaceScene(next.get());
            // Read after the request, to show that the old scene runs on until the frame is over.
            sawOld = director().getRunningScene() == scene.get();
        },
        0, "switch");
    frames(1);
    EXPECT_TRUE(sawOld);
    EXPECT_EQ(director().getRunningScene(), next.get());
    EXPECT_FALSE(scene->isRunning());
    EXPECT_TRUE(next->isRunning());
}

TEST_F(DirectorTest, AnUpcomingSceneIsHeldUntilItRunsAndChangesNothingBefore) {
    auto upcoming = Scene::create();
    director().setUpcomingScene(upcoming.get());
    Scene* raw = upcoming.get();
    upcoming.reset();
    EXPECT_EQ(director().getUpcomingScene(), raw) << "held by the director";
    frames(2);
    EXPECT_EQ(director().getRunningScene(), scene.get()) << "naming it runs nothing";
    EXPECT_FALSE(raw->isRunning());

    // Another one named in its place: the first is let go.
    auto other = Scene::create();
    director().setUpcomingScene(other.get());
    EXPECT_EQ(director().getUpcomingScene(), other.get());
    director().replaceScene(other.get());
    frames(1);
    EXPECT_EQ(director().getRunningScene(), other.get());
    EXPECT_EQ(director().getUpcomingScene(), nullptr) << "it runs: it is no longer upcoming";

    // One that is not the scene switched to stays upcoming; a reset lets it go.
    auto later = Scene::create();
    director().setUpcomingScene(later.get());
    director().replaceScene(Scene::create().get());
    frames(1);
    EXPECT_EQ(director().getUpcomingScene(), later.get());
    director().reset();
    EXPECT_EQ(director().getUpcomingScene(), nullptr);
}
