// ActionRecycler: an action handed out again, however its last run ended (at its end,
// stopped, its node removed, nested in a sequence), runs exactly as a new one of its recipe.
#include "engine/action_recycler.h"

#include <functional>
#include <vector>

#include "engine_fixture.h"

using namespace engine;

class ActionRecyclerTest : public EngineTest {
protected:
    // A push as the game gives a block: an eased move, then a call with the node.
    ActionRecycler<> pushes{[this] {
        return ActionRecycler<>::Made{sequence(EaseCubicOut(MoveBy::create(0.2f, {0, 82.08f})), CallWithTarget::create([this](Node* n) { calledWith.push_back(n); }))};
    }};
    std::vector<Node*> calledWith;

    struct Run {
        std::vector<Vec2> positions;  // each frame's
        int calledAtFrame = -1;
        bool operator==(const Run&) const = default;
    };
    // Runs the action on a new node at (30, 100) for 20 frames.
    Run runOnANewNode(Action* action) {
        auto node = addNode();
        node->setPosition(30, 100);
        calledWith.clear();
        node->runAction(action);
        Run run;
        for (int frame = 0; frame < 20; ++frame) {
            frames(1);
            run.positions.push_back(node->getPosition());
            if (!calledWith.empty() && run.calledAtFrame < 0) run.calledAtFrame = frame;
        }
        EXPECT_EQ(calledWith, std::vector<Node*>{node.get()}) << "one call, with the node it ran on";
        node->removeFromParent();
        return run;
    }
};

TEST_F(ActionRecyclerTest, AnActionHandedOutAgainRunsExactlyAsANewOne) {
    const Run fresh = runOnANewNode(sequence(EaseCubicOut(MoveBy::create(0.2f, {0, 82.08f})), CallWithTarget::create([this](Node* n) { calledWith.push_back(n); })).get());
    ASSERT_EQ(fresh.calledAtFrame, 11) << "0.2 s at 60 frames a second";
    struct Case {
        const char* how;
        std::function<void(Node*, Action*)> lastRun;  // how the action's last run on the node ended
    };
    const std::vector<Case> cases = {
        {"ran to its end", [this](Node* n, Action* a) { n->runAction(a); frames(20); }},
        {"stopped half way", [this](Node* n, Action* a) { n->runAction(a); frames(5); n->stopAllActions(); }},
        {"its node removed half way", [this](Node* n, Action* a) { n->runAction(a); frames(5); n->removeFromParent(); }},
        {"nested in a sequence run to its end",
         [this](Node* n, Action* a) {
             n->runAction(sequence(DelayTime::create(0.05f), Ref<FiniteTimeAction>(static_cast<FiniteTimeAction*>(a))));
             frames(30);
         }},
        {"nested in a sequence stopped half way",
         [this](Node* n, Action* a) {
             n->runAction(sequence(Ref<FiniteTimeAction>(static_cast<FiniteTimeAction*>(a)), DelayTime::create(1)));
             frames(5);
             n->stopAllActions();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Action* action = pushes.take().action.get();
        {
            auto node = addNode();
            node->setPosition(500, 500);
            c.lastRun(node.get(), action);
            node->removeFromParent();
        }
        frames(1);  // the action manager lets go of what it ran
        EXPECT_EQ(pushes.take().action.get(), action) << "handed out again";
        EXPECT_EQ(pushes.size(), 1u);
        EXPECT_EQ(runOnANewNode(action), fresh);
    }
}

TEST_F(ActionRecyclerTest, AnActionStillInUseIsNeverHandedOut) {
    auto a = addNode(), b = addNode();
    Action* first = pushes.take().action.get();
    a->runAction(first);
    Action* second = pushes.take().action.get();
    EXPECT_NE(second, first) << "the first is running";
    b->runAction(second);
    frames(20);  // both done and let go of
    Ref<Action> heldElsewhere(pushes.take().action.get());
    EXPECT_NE(pushes.take().action.get(), heldElsewhere.get()) << "a reference held outside the recycler keeps it";
    EXPECT_EQ(pushes.size(), 2u);
}

// A move handed out again with a new end heads there exactly as a move made for that end.
TEST_F(ActionRecyclerTest, AMoveHandedOutAgainWithANewEndRunsAsOneMadeForIt) {
    ActionRecycler<MoveTo*> falls([] {
        Ref<MoveTo> move = MoveTo::create(0.29333334f, Vec2());
        MoveTo* end = move.get();
        return ActionRecycler<MoveTo*>::Made{sequence(EaseCubicOut(std::move(move)), CallWithTarget::create([](Node*) {})), end};
    });
    const auto path = [this](Action* action) {
        auto node = addNode();
        node->setPosition(41, 700);
        node->runAction(action);
        std::vector<Vec2> positions;
        for (int frame = 0; frame < 20; ++frame) {
            frames(1);
            positions.push_back(node->getPosition());
        }
        node->removeFromParent();
        return positions;
    };
    for (const Vec2 end : {Vec2(41, 535.84f), Vec2(41, 289.6f), Vec2(41, 535.84f)}) {
        SCOPED_TRACE(end.y);
        const auto fresh = path(sequence(EaseCubicOut(MoveTo::create(0.29333334f, end)), CallWithTarget::create([](Node*) {})).get());
        ActionRecycler<MoveTo*>::Made& fall = falls.take();
        fall.parts->setEnd(end);
        EXPECT_EQ(path(fall.action.get()), fresh);
        EXPECT_EQ(fresh.back(), end);
        frames(1);
    }
    EXPECT_EQ(falls.size(), 1u);
}
