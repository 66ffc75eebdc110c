// Touch claims: front-most node first, claimed touches only, swallowing, several ids.
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/touch.h"
#include "engine_fixture.h"

using namespace engine;

class TouchTest : public EngineTest {
public:
    // Public for the shape table's builders.
    Ref<TouchListener> listen(Node* node, const std::string& name, bool claim, bool swallow = false) {
        auto l = TouchListener::create();
        l->swallowTouches = swallow;
        l->onBegan = [this, name, claim](Touch& t) {
            events.push_back(name + " began " + std::to_string(t.id));
            return claim;
        };
        l->onMoved = [this, name](Touch& t) { events.push_back(name + " moved " + std::to_string(t.id) + " dx=" + std::to_string(static_cast<int>(t.getDelta().x))); };
        l->onEnded = [this, name](Touch& t) { events.push_back(name + " ended " + std::to_string(t.id)); };
        director().touchDispatcher().addListener(l, node);
        return l;
    }
    std::vector<std::string> events;
    std::vector<Ref<Node>> keep;  // nodes a case holds outside the scene
    using EngineTest::addNode;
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

// Front-most first in trees of every shape: z-orders across levels, children behind their
// parent, insertion-order ties, several listeners on one node, the scene's own listener.
TEST_F(TouchTest, ListenersAreServedInReverseDrawOrderForEveryShapeOfTree) {
    using Order = std::vector<std::string>;
    struct Case {
        const char* what;
        std::function<void(TouchTest&, Scene&)> build;
        Order expected;
    };
    const Case cases[] = {
        {"siblings of one z: the later added in front",
         [](TouchTest& t, Scene& s) {
             for (const char* n : {"first", "second", "third"}) t.listen(t.addNode(&s).get(), n, false);
         },
         {"third", "second", "first"}},
        {"a child of negative z behind its parent, the others in front",
         [](TouchTest& t, Scene& s) {
             auto parent = t.addNode(&s);
             auto behind = Node::create(), over = Node::create();
             parent->addChild(behind.get(), -1);
             parent->addChild(over.get(), 0);
             t.listen(behind.get(), "behind", false);
             t.listen(parent.get(), "parent", false);
             t.listen(over.get(), "over", false);
         },
         {"over", "parent", "behind"}},
        {"a high z inside a node behind stays behind the front node's children",
         [](TouchTest& t, Scene& s) {
             auto front = Node::create(), back = Node::create(), deep = Node::create(), child = Node::create();
             s.addChild(front.get(), 1);
             s.addChild(back.get(), 0);
             back->addChild(deep.get(), 100);
             front->addChild(child.get(), -5);
             for (auto [node, name] : {std::pair{front.get(), "front"}, {back.get(), "back"}, {deep.get(), "deep"}, {child.get(), "child"}})
                 t.listen(node, name, false);
         },
         {"front", "child", "deep", "back"}},
        {"two listeners on one node: in the order they were added",
         [](TouchTest& t, Scene& s) {
             auto node = t.addNode(&s);
             t.listen(node.get(), "one", false);
             t.listen(node.get(), "two", false);
             t.listen(t.addNode(&s).get(), "later node", false);
         },
         {"later node", "one", "two"}},
        {"the scene's own listener: behind its children of z 0 and up, before those below",
         [](TouchTest& t, Scene& s) {
             auto below = Node::create(), above = Node::create();
             s.addChild(below.get(), -2);
             s.addChild(above.get(), 0);
             t.listen(&s, "scene", false);
             t.listen(below.get(), "below", false);
             t.listen(above.get(), "above", false);
         },
         {"above", "scene", "below"}},
        {"setting the same z again counts as arriving now",
         [](TouchTest& t, Scene& s) {
             auto a = t.addNode(&s), b = t.addNode(&s);
             t.listen(a.get(), "a", false);
             t.listen(b.get(), "b", false);
             a->setLocalZOrder(0);
         },
         {"a", "b"}},
        {"a node outside the running scene is not served",
         [](TouchTest& t, Scene& s) {
             auto loose = Node::create(), child = Node::create();
             loose->addChild(child.get());
             t.listen(child.get(), "loose", false);
             t.listen(t.addNode(&s).get(), "in scene", false);
             t.keep.push_back(loose);
         },
         {"in scene"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        director().reset();
        scene = Scene::create();
        director().runWithScene(scene.get());
        events.clear();
        c.build(*this, *scene);
        director().touchDispatcher().touchBegan(1, {0, 0});
        director().touchDispatcher().touchEnded(1, {0, 0});
        Order began;
        for (const std::string& e : events) began.push_back(e.substr(0, e.find(" began")));
        EXPECT_EQ(began, c.expected);
        keep.clear();
    }
}

// The order kept between touches against a walk of the whole tree in draw order, over many
// random trees changed between touches: nodes added, moved, taken out and put back,
// dropped, z-orders changed.
TEST_F(TouchTest, TheOrderMatchesADrawOrderWalkAfterRandomChangesBetweenTouches) {
    std::mt19937 random(23);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<Ref<Node>> nodes;                  // every node made; some out of the tree
    std::vector<std::pair<Node*, std::string>> listened;  // in the order added
    std::vector<bool> dropped;
    auto inTree = [&](Node* n) {
        while (n->getParent()) n = n->getParent();
        return n == scene.get();
    };
    auto make = [&] {
        const size_t i = nodes.size();
        nodes.push_back(Node::create());
        dropped.push_back(false);
        std::vector<Node*> parents{scene.get()};
        for (size_t j = 0; j < i; ++j)
            if (!dropped[j] && inTree(nodes[j].get())) parents.push_back(nodes[j].get());
        parents[static_cast<size_t>(pick(static_cast<int>(parents.size())))]->addChild(nodes[i].get(), pick(5) - 2);
        if (pick(3) > 0) {
            const std::string name = "n" + std::to_string(i);
            listen(nodes[i].get(), name, false);
            listened.emplace_back(nodes[i].get(), name);
            if (pick(5) == 0) {
                listen(nodes[i].get(), name + "'", false);
                listened.emplace_back(nodes[i].get(), name + "'");
            }
        }
    };
    auto expected = [&] {
        std::vector<Node*> order;
        std::function<void(Node*)> walk = [&](Node* n) {
            const std::vector<Node*> kids = n->getChildrenInDrawOrder();
            size_t k = 0;
            for (; k < kids.size() && kids[k]->getLocalZOrder() < 0; ++k) walk(kids[k]);
            order.push_back(n);
            for (; k < kids.size(); ++k) walk(kids[k]);
        };
        walk(scene.get());
        std::vector<std::string> out;
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            for (const auto& [node, name] : listened)
                if (node == *it) out.push_back(name);
        return out;
    };
    for (int i = 0; i < 12; ++i) make();
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int changes = pick(3);
        for (int c = 0; c < changes; ++c) {
            Node* n = nodes[static_cast<size_t>(pick(static_cast<int>(nodes.size())))].get();
            const size_t index = static_cast<size_t>(std::find_if(nodes.begin(), nodes.end(), [&](auto& r) { return r.get() == n; }) - nodes.begin());
            if (dropped[index]) continue;
            switch (pick(5)) {
                case 0: make(); break;
                case 1: n->setLocalZOrder(pick(5) - 2); break;
                case 2:
                    if (n->getParent()) n->removeFromParent(false);  // kept, listeners and all
                    break;
                case 3: {
                    // Put back (or moved) under a node in the tree that is not inside it.
                    std::vector<Node*> parents{scene.get()};
                    for (auto& m : nodes)
                        if (m.get() != n && !n->isAncestorOf(m.get()) && inTree(m.get())) parents.push_back(m.get());
                    Node* parent = parents[static_cast<size_t>(pick(static_cast<int>(parents.size())))];
                    if (n->getParent()) n->removeFromParent(false);
                    parent->addChild(n, pick(5) - 2);
                    break;
                }
                case 4:
                    if (pick(4) == 0 && n->getParent()) {
                        // Gone for good: the subtree's listeners go with it.
                        std::function<void(Node*)> drop = [&](Node* d) {
                            for (size_t j = 0; j < nodes.size(); ++j)
                                if (nodes[j].get() == d) dropped[j] = true;
                            std::erase_if(listened, [&](auto& l) { return l.first == d; });
                            for (auto& k : d->getChildren()) drop(k.get());
                        };
                        drop(n);
                        n->removeFromParent(true);
                    }
                    break;
            }
        }
        events.clear();
        director().touchDispatcher().touchBegan(1, {0, 0});
        director().touchDispatcher().touchEnded(1, {0, 0});
        std::vector<std::string> began;
        for (const std::string& e : events) began.push_back(e.substr(0, e.find(" began")));
        ASSERT_EQ(began, expected());
    }
}
