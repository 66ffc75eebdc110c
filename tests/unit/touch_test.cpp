// Touch claims: front-most node first, claimed touches only, swallowing, several ids.
#include <string>
#include <vector>

#include "engine/touch.h"
#include "engine_fixture.h"

using namespace engine;

// Records touch callbacks as strings in one shared list, so a test can compare the whole sequence
// and catch wrong order, extra calls and missing calls at once. Each test attaches listeners to
// nodes, sends began, moved and ended through the director's dispatcher, then checks the list. The
// listener's answer to began decides whether it hears the rest of that touch id.
class TouchTest : public EngineTest {
protected:
    // The callbacks copy name and claim because they run after this call has returned, but they
    // hold a bare this, so they must not run once the fixture is gone. The tests ignore the
    // returned Ref and rely on the registration to keep the listener.
    Ref<TouchListener> listen(Node* node, const std::string& name, bool claim, bool swallow = false) {
        auto l = TouchListener::create();
        l->swallowTouches = swallow;
        l->onBegan = [this, name, claim](Touch& t) {
            events.push_back(name + " began " + std::to_string(t.id));
            return claim;
        };
        // The cast drops any fraction, so tests use whole steps: 10 to 14 logs dx=4.
        l->onMoved = [this, name](Touch& t) { events.push_back(name + " moved " + std::to_string(t.id) + " dx=" + std::to_string(static_cast<int>(t.getDelta().x))); };
        l->onEnded = [this, name](Touch& t) { events.push_back(name + " ended " + std::to_string(t.id)); };
        director().touchDispatcher().addListener(l, node);
        return l;
    }
    std::vector<std::string> events;
};

TEST_F(TouchTest, FrontMostFirstAndOnlyClaimersHearTheRest) {
    auto back = addNode();
    auto front = addNode();
    front->setLocalZOrder(5);
    listen(back.get(), "back", true);
    // Front refuses the touch, so it logs began only, and the touch goes on to back, which claims
    // it.
    listen(front.get(), "front", false);
    auto& d = director().touchDispatcher();
    d.touchBegan(1, {10, 10});
    d.touchMoved(1, {14, 10});
    d.touchEnded(1, {14, 10});
    EXPECT_EQ(events, (std::vector<std::string>{"front began 1", "back began 1", "back moved 1 dx=4", "back ended 1"}));
}

TEST_F(TouchTest, ASwallowingClaimHidesTheTouchFromNodesBehind) {
    auto back = addNode();
    auto front = addNode();
    listen(back.get(), "back", true);
    // Both listeners would claim, but front is asked first and swallows, so back does not even get
    // began.
    listen(front.get(), "front", true, true);
    director().touchDispatcher().touchBegan(1, {0, 0});
    director().touchDispatcher().touchEnded(1, {0, 0});
    EXPECT_EQ(events, (std::vector<std::string>{"front began 1", "front ended 1"}));
}

TEST_F(TouchTest, ASecondTouchIdIsServedSeparately) {
    auto board = addNode();
    listen(board.get(), "board", true);
    auto& d = director().touchDispatcher();
    d.touchBegan(1, {0, 0});
    d.touchBegan(2, {50, 0});
    // The delta is kept per id: 60 - 50 gives 10, although touch 1 is still down at x 0.
    d.touchMoved(2, {60, 0});
    d.touchEnded(2, {60, 0});
    d.touchEnded(1, {0, 0});
    d.touchMoved(1, {5, 0});  // after its end: nobody hears it
    EXPECT_EQ(events, (std::vector<std::string>{"board began 1", "board began 2", "board moved 2 dx=10", "board ended 2",
                                                "board ended 1"}));
}

TEST_F(TouchTest, ListenersOfRemovedNodesHearNothingMore) {
    auto node = addNode();
    listen(node.get(), "n", true);
    auto& d = director().touchDispatcher();
    d.touchBegan(1, {0, 0});
    // Removal comes between began and ended, so the claim on touch 1 must lapse as well as the
    // listener's place in later touches.
    node->removeFromParent();
    d.touchEnded(1, {0, 0});
    d.touchBegan(2, {0, 0});
    EXPECT_EQ(events, (std::vector<std::string>{"n began 1"}));
    // The listener must be gone from the dispatcher, not merely skipped.
    EXPECT_EQ(d.listenerCount(), 0u);
}

// The order is kept between touches; every change of the tree or of the listeners since the
// last touch must show in the next one.
TEST_F(TouchTest, TheOrderFollowsEveryChangeMadeBetweenTouches) {
    auto a = addNode();
    auto b = addNode();
    listen(a.get(), "a", false);
    listen(b.get(), "b", false);
    auto& d = director().touchDispatcher();
    // Neither listener claims, so each one reached logs a single began and no ended, and the
    // returned list is the dispatch order itself. Clearing first keeps earlier rounds out.
    auto touchOnce = [&] {
        events.clear();
        d.touchBegan(1, {0, 0});
        d.touchEnded(1, {0, 0});
        return events;
    };
    using Order = std::vector<std::string>;
    EXPECT_EQ(touchOnce(), (Order{"b began 1", "a began 1"})) << "later arrival in front";
    a->setLocalZOrder(3);
    EXPECT_EQ(touchOnce(), (Order{"a began 1", "b began 1"})) << "a z-order change";
    auto c = Node::create();
    // At -1 the child falls behind its parent a, yet still ahead of b, because a's whole subtree
    // sits in front of b.
    a->addChild(c.get(), -1);
    listen(c.get(), "c", false);
    EXPECT_EQ(touchOnce(), (Order{"a began 1", "c began 1", "b began 1"})) << "a new child behind its parent";
    b->removeFromParent(false);  // kept, with its listener, to be put back
    EXPECT_EQ(touchOnce(), (Order{"a began 1", "c began 1"})) << "a node taken out";
    // No second listen call is made: b must be heard again through the listener it kept. At 1 it
    // comes before its new parent, while c at -1 stays after it.
    a->addChild(b.get(), 1);
    EXPECT_EQ(touchOnce(), (Order{"b began 1", "a began 1", "c began 1"})) << "the node put back elsewhere";
    c->removeFromParent();
    c.reset();
    EXPECT_EQ(touchOnce(), (Order{"b began 1", "a began 1"})) << "a listener's node gone";
}
