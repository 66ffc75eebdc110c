// Durations of composite actions, easing values, exact arrival and stacking of moves.
#include <cmath>
#include <vector>

#include "engine/action.h"
#include "engine_fixture.h"

using namespace engine;

class ActionTest : public EngineTest {
protected:
    // Frames until the node has no running action.
    int framesUntilIdle(Node* n, int limit = 600) {
        int count = 0;
        // The limit keeps an action that never ends from hanging the test; the caller then sees
        // the limit instead of the expected count. A node that is idle from the start gives 0.
        while (n->getNumberOfRunningActions() > 0 && count < limit) {
            frames(1);
            ++count;
        }
        return count;
    }
};

// At 60 frames a second, 4/15 of a second is 16 frames. The end is compared with EXPECT_EQ on
// purpose: a position reached by adding up fractions of the way could miss 417.92 by a rounding
// error.
TEST_F(ActionTest, AMoveOfFourFifteenthsReachesItsTargetExactlyOnItsSixteenthFrame) {
    auto node = addNode();
    node->setPosition(10, 500);
    bool arrived = false;
    node->runAction(sequence(EaseCubicOut(MoveTo::create(0.26666668f, {10, 417.92f})), CallFunc::create([&] { arrived = true; })));
    frames(15);
    EXPECT_FALSE(arrived);
    EXPECT_NE(node->getPositionY(), 417.92f);
    frames(1);
    EXPECT_TRUE(arrived) << "the call after the move runs in the frame the move ends";
    EXPECT_EQ(node->getPositionY(), 417.92f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, CompositeDurationsInFrames) {
    struct Case {
        const char* name;
        Ref<FiniteTimeAction> action;
        int frames;
    };
    // Frames are seconds times 60, rounded up to a whole frame. The first sequence is 0.1 + 0.2333
    // s, so 20 frames; the nested one is the longer of 0.05 and 0.1, plus 0.1, so 12. The fall of
    // two rows takes 1.1 x 16 = 17.6 frames, so 18, and that of three rows 19.2, so 20. Instants
    // last no time but still need one frame to be stepped.
    std::vector<Case> cases = {
        {"sequence adds", sequence(DelayTime::create(0.1f), FadeOut(0.23333333f), RemoveSelf::create(false)), 20},
        {"spawn takes the longest", spawn(ScaleTo::create(0.2f, 1.0f), MoveBy::create(0.1f, {0, 41.04f})), 12},
        {"nested", sequence(spawn(DelayTime::create(0.05f), DelayTime::create(0.1f)), DelayTime::create(0.1f)), 12},
        {"fall of two rows", MoveBy::create(1.1f * 0.26666668f, {0, -164.16f}), 18},
        {"fall of three rows", MoveBy::create(1.2f * 0.26666668f, {0, -246.24f}), 20},
        {"instants only", sequence(CallFunc::create([] {}), CallFunc::create([] {})), 1},
    };
    for (auto& c : cases) {
        auto node = addNode();
        node->runAction(c.action);
        EXPECT_EQ(framesUntilIdle(node.get()), c.frames) << c.name;
        node->removeFromParent();
    }
}

TEST_F(ActionTest, CubicEasingValues) {
    struct Case {
        EaseKind kind;
        float t, expected;
    };
    // In is t^3, so 0.25 gives 0.015625. Out is its mirror, 1 - (1 - t)^3, so 0.5 gives 0.875.
    // InOut joins two halves at 0.5: 4 x 0.25^3 = 0.0625 at a quarter, and 1 - 0.0625 = 0.9375 at
    // three quarters.
    const Case cases[] = {
        {EaseKind::CubicOut, 0.0f, 0.0f},   {EaseKind::CubicOut, 0.5f, 0.875f}, {EaseKind::CubicOut, 1.0f, 1.0f},
        {EaseKind::CubicIn, 0.5f, 0.125f},  {EaseKind::CubicIn, 0.25f, 0.015625f},
        {EaseKind::CubicInOut, 0.25f, 0.0625f}, {EaseKind::CubicInOut, 0.5f, 0.5f}, {EaseKind::CubicInOut, 0.75f, 0.9375f},
    };
    for (auto& c : cases) EXPECT_FLOAT_EQ(easeValue(c.kind, c.t), c.expected) << static_cast<int>(c.kind) << " at " << c.t;

    // The eased move follows 1 - (1 - s)^3 of the distance.
    auto node = addNode();
    node->runAction(EaseCubicOut(MoveBy::create(0.2f, {120, 0})));
    frames(6);  // s = 0.5
    EXPECT_NEAR(node->getPositionX(), 120 * 0.875f, 1e-3);
}

// The second move starts while the first is one frame in. Each has to add its own change to
// wherever the node is; if the second set positions counted from its own start, the rest of the
// first move would be lost. Together they must end at 100 + 164.16.
TEST_F(ActionTest, ConcurrentMovesOnOneNodeAddUp) {
    auto node = addNode();
    node->setPosition(0, 100);
    node->runAction(EaseCubicOut(MoveBy::create(0.2f, {0, 82.08f})));
    frames(1);
    node->runAction(EaseCubicOut(MoveBy::create(0.2f, {0, 82.08f})));
    frames(30);
    EXPECT_NEAR(node->getPositionY(), 100 + 2 * 82.08f, 1e-3);
}

// The delay is 6 frames, so 60 frames hold exactly 10 rounds. If a round spent an extra frame on
// its call or on starting over, it would take 7 and there would be just 8 calls.
TEST_F(ActionTest, RepeatForeverKeepsItsRhythm) {
    auto node = addNode();
    int calls = 0;
    node->runAction(RepeatForever::create(sequence(DelayTime::create(0.1f), CallFunc::create([&] { ++calls; }))));
    frames(60);
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, ReverseAndCloneAreIndependentCopies) {
    auto node = addNode();
    node->setPosition(50, 50);
    auto move = sequence(MoveBy::create(0.1f, {30, 0}), ScaleBy::create(0.1f, 2.0f));
    node->runAction(move);
    frames(20);
    // Reversed after it has run: the way back must undo both parts, the move by -30 and the scale
    // by one half. Each direction lasts 12 frames, so 20 leave room.
    node->runAction(move->reverse());
    frames(20);
    EXPECT_NEAR(node->getPositionX(), 50, 1e-4);
    EXPECT_NEAR(node->getScaleX(), 1, 1e-5);

    // The fade itself is never run, just its clone and its reverse, so neither may depend on the
    // original having been started.
    auto fade = FadeIn(0.1f);
    auto copy = fade->clone();
    node->setOpacity(0);
    node->runAction(copy);
    frames(6);
    EXPECT_EQ(node->getOpacity(), 255);
    auto out = fade->reverse();
    node->runAction(out);
    frames(6);
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(ActionTest, BlinkTogglesAndRestoresVisibility) {
    auto node = addNode();
    std::vector<bool> seen;
    node->runAction(Blink::create(0.4f, 2));
    // 0.4 s is 24 frames, so the loop covers the whole blink and the last look falls on the frame
    // in which it ends.
    for (int i = 0; i < 24; ++i) {
        frames(1);
        seen.push_back(node->isVisible());
    }
    EXPECT_NE(std::count(seen.begin(), seen.end(), false), 0);
    EXPECT_TRUE(node->isVisible()) << "visibility restored at the end";
}

TEST_F(ActionTest, TagsStopSelectedActionsAndStopAllStopsTheRest) {
    auto node = addNode();
    auto wiggle = RepeatForever::create(MoveBy::create(0.1f, {1, 0}));
    wiggle->setTag(326);
    node->runAction(wiggle);
    node->runAction(FadeOut(1.0f));
    // Compares pointers: the node runs the very action it was given, not a copy.
    EXPECT_EQ(node->getActionByTag(326), wiggle.get());
    node->stopActionByTag(326);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(node->getActionByTag(326), nullptr);
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Instants follow one another within a single frame, so the sequence has to notice between two of
// its parts that it was stopped; otherwise the second call would still run in the same step.
TEST_F(ActionTest, ACallThatStopsItsOwnSequenceEndsItThere) {
    auto node = addNode();
    bool after = false;
    node->runAction(sequence(CallFunc::create([&] { node->stopAllActions(); }), CallFunc::create([&] { after = true; })));
    frames(3);
    EXPECT_FALSE(after);
}

// The block drops the test's own reference before any frame runs, so RemoveSelf can free the node
// while that node's action is still being stepped. The fade takes 3 frames, so 10 are enough.
TEST_F(ActionTest, RemoveSelfInsideASequenceFreesTheNodeSafely) {
    Node* raw;
    {
        auto node = addNode();
        raw = node.get();
        node->runAction(sequence(FadeOut(0.05f), RemoveSelf::create()));
    }
    (void)raw;
    frames(10);
    EXPECT_TRUE(scene->getChildren().empty());
}

TEST_F(ActionTest, AnimateShowsEachFrameInTurn) {
    auto anim = make<Animation>();
    for (int i = 0; i < 4; ++i) anim->addFrame(make<SpriteFrame>("f" + std::to_string(i), nullptr, Rect(0, 0, 8, 8)));
    // Each picture lasts two frames, so four take 8. A name is noted after the step: after frame 1
    // half a unit has passed and f0 shows, after frame 2 a whole unit and f1 shows, which is why
    // f0 is seen once. Frame 8 would point past the end, and the last picture stays, so f3 is seen
    // three times.
    anim->setDelayPerUnit(1.0f / 30);
    auto sprite = Sprite::create();
    scene->addChild(sprite.get());
    sprite->runAction(Animate::create(anim));
    std::vector<std::string> shown;
    for (int i = 0; i < 8; ++i) {
        frames(1);
        shown.push_back(sprite->getSpriteFrameName());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"f0", "f1", "f1", "f2", "f2", "f3", "f3", "f3"}));
}
