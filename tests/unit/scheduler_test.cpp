// Keyed one-shots, repeating intervals and the safety rules of the scheduler.
#include <functional>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine_fixture.h"

using namespace engine;

class SchedulerTest : public EngineTest {};

// With 60 frames to the second, 0.2 s is 12 frames. The second call comes after frame 6, so the
// first callback moves from frame 12 to frame 18 and the second callback is dropped.
TEST_F(SchedulerTest, ReschedulingAPendingKeyKeepsTheFirstCallbackAndRestartsItsTimer) {
    auto node = addNode();
    std::vector<std::string> fired;
    node->scheduleOnce([&](float) { fired.push_back("first"); }, 0.2f, "key");
    frames(6);  // 0.1 s into the first delay
    node->scheduleOnce([&](float) { fired.push_back("second"); }, 0.2f, "key");
    frames(11);  // 0.1 + 0.183 s: the restarted timer has not run out
    EXPECT_TRUE(fired.empty());
    frames(1);  // 0.2 s after the second call
    EXPECT_EQ(fired, std::vector<std::string>{"first"});
    frames(30);
    EXPECT_EQ(fired.size(), 1u) << "a one-shot fires once";

    // Once fired, the key is free again and takes the new callback.
    node->scheduleOnce([&](float) { fired.push_back("third"); }, 0.0f, "key");
    frames(1);
    EXPECT_EQ(fired.back(), "third");
}

// An entry is identified by node and key together, so cancelling "k" on one node must leave both
// the other node's "k" and the first node's "other" running.
TEST_F(SchedulerTest, KeysAreCancelledSeparatelyAndPerNode) {
    auto a = addNode();
    auto b = addNode();
    int aFired = 0, bFired = 0, otherFired = 0;
    a->scheduleOnce([&](float) { ++aFired; }, 0.1f, "k");
    b->scheduleOnce([&](float) { ++bFired; }, 0.1f, "k");  // same key, other node: independent
    a->scheduleOnce([&](float) { ++otherFired; }, 0.1f, "other");
    a->unschedule("k");
    EXPECT_FALSE(a->isScheduled("k"));
    EXPECT_TRUE(b->isScheduled("k"));
    frames(10);
    EXPECT_EQ(aFired, 0);
    EXPECT_EQ(bFired, 1);
    EXPECT_EQ(otherFired, 1);
}

TEST_F(SchedulerTest, RepeatingIntervalsLandOnTheirFrames) {
    auto node = addNode();
    std::vector<int64_t> at;
    // 0.1 s is six frames, so a timer that lost its remainder at each tick would slip off the
    // multiples of 6.
    node->schedule([&](float) { at.push_back(director().getFrameCount()); }, 0.1f, "tick");
    int everyFrame = 0;
    // An interval of 0 means one call per frame.
    node->schedule([&](float) { ++everyFrame; }, 0.0f, "frame");
    frames(30);
    EXPECT_EQ(at, (std::vector<int64_t>{6, 12, 18, 24, 30}));
    EXPECT_EQ(everyFrame, 30);
}

TEST_F(SchedulerTest, ARemovedNodesSchedulesAndActionsNeverFire) {
    auto node = addNode();
    bool fired = false, called = false;
    node->scheduleOnce([&](float) { fired = true; }, 0.05f, "once");
    node->runAction(sequence(DelayTime::create(0.05f), CallFunc::create([&] { called = true; })));
    // Removal with the default argument also cleans up the node's timers and actions; the next
    // test covers removal without cleanup.
    node->removeFromParent();
    frames(10);
    EXPECT_FALSE(fired);
    EXPECT_FALSE(called);
    // The count shows that the entry is gone and not merely paused.
    EXPECT_EQ(director().scheduler().timerCount(), 0u);
}

TEST_F(SchedulerTest, ADestroyedNodeUnschedulesItself) {
    bool fired = false;
    {
        // The node lives in an inner block so that its last reference ends before the frames run.
        // Its timer is still registered at that moment, so the node's destruction has to take it
        // away.
        auto node = Node::create();
        scene->addChild(node.get());
        node->scheduleOnce([&](float) { fired = true; }, 0.05f, "once");
        node->removeFromParent(false);  // no cleanup: the last reference goes with `node`
    }
    frames(10);
    EXPECT_FALSE(fired);
}

TEST_F(SchedulerTest, ACallbackThatRemovesItsOwnNodeDoesNoHarm) {
    Node* raw = nullptr;
    int later = 0;
    {
        auto node = addNode();
        raw = node.get();
        // The lambda captures a raw pointer, because an owning reference would keep the node alive
        // and the test would miss its destruction during the callback.
        node->scheduleOnce([raw](float) { raw->removeFromParent(); }, 0.05f, "die");
        node->schedule([&](float) { ++later; }, 0.0f, "every");
    }
    // The scene holds the only reference; the callback drops it mid-frame.
    frames(10);
    EXPECT_EQ(scene->getChildren().size(), 0u);
    // 0.05 s is three frames. The other schedule runs in frames 1 and 2, and in frame 3 the
    // removal, which was scheduled first, comes before it.
    EXPECT_EQ(later, 2) << "the node's other schedule stops with it";
}

TEST_F(SchedulerTest, SchedulesOfNodesOutsideTheRunningScenePauseUntilTheyEnter) {
    auto node = Node::create();
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, 0.0f, "t");
    frames(5);
    EXPECT_EQ(ticks, 0);
    scene->addChild(node.get());
    frames(5);
    // The five frames before entering are not made up for: the count is 5, not 10.
    EXPECT_EQ(ticks, 5);
}

TEST_F(SchedulerTest, EntriesAddedDuringAFrameStartCountingNextFrame) {
    auto node = addNode();
    std::vector<int64_t> fired;
    node->scheduleOnce(
        [&](float) {
            node->scheduleOnce([&](float) { fired.push_back(director().getFrameCount()); }, 0.0f, "inner");
        },
        0.0f, "outer");
    frames(3);
    // The outer callback fires in frame 1 and adds the inner one with no delay. It must wait for
    // frame 2, otherwise a callback that schedules itself again could keep one frame running
    // forever.
    EXPECT_EQ(fired, std::vector<int64_t>{2});
}


// Leaving and entering the scene pauses and resumes a node's schedules; the scheduler skips
// nodes it holds nothing for, so it must still know a node whose earlier entries died.
TEST_F(SchedulerTest, LeavingAndEnteringPausesTheLiveEntriesAfterDeadOnesWereDropped) {
    struct Case {
        const char* what;
        std::function<void(Node&)> before;  // what happens to the node's entries first
    };
    int ticks = 0;
    const auto tick = [&](float) { ++ticks; };
    const std::vector<Case> cases = {
        {"a key cancelled and scheduled again", [&](Node& n) { n.unschedule("t"); n.schedule(tick, 0.0f, "t"); }},
        {"a one-shot fired beside the schedule", [&](Node& n) { n.scheduleOnce([](float) {}, 0.0f, "once"); }},
        {"every entry cancelled, then one scheduled", [&](Node& n) { n.unscheduleAllCallbacks(); n.schedule(tick, 0.0f, "t"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto node = addNode();
        node->schedule(tick, 0.0f, "t");
        c.before(*node);
        frames(2);  // the dead entries are dropped after the frame
        ticks = 0;
        node->removeFromParent(false);
        frames(3);
        EXPECT_EQ(ticks, 0) << "paused while out of the scene";
        scene->addChild(node.get());
        frames(3);
        EXPECT_EQ(ticks, 3) << "resumed when back";
        node->removeFromParent();
    }
}
