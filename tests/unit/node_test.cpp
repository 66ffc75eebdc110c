// Hierarchy, transforms, draw order, cascading and deferred tree changes.
#include <functional>
#include <set>
#include <vector>

#include "engine/sprite.h"
#include "engine_fixture.h"

using namespace engine;

// Checks the scene tree through the fixture's running scene: nodes are attached, changed and then
// queried, or watched over a few stepped frames. Tests keep their own reference to each node, so a
// node taken out of the tree can still be examined and put back.
class NodeTest : public EngineTest {};

TEST_F(NodeTest, WorldTransformAndPointConversionRoundTrip) {
    auto parent = addNode();
    parent->setPosition(100, 200);
    parent->setScale(2.0f);
    parent->setRotation(90);  // clockwise
    auto child = Node::create();
    child->setContentSize({10, 10});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(5, 0);
    parent->addChild(child.get());

    // The child's centre: (5, 0) in the parent, scaled by 2, turned clockwise: (0, -10).
    const Vec2 centre = child->convertToWorldSpace({5, 5});
    // The point (5, 5) is the middle of the 10 by 10 child and also its anchor, so it lands on the
    // child's position: 100 + 0 and 200 - 10.
    EXPECT_NEAR(centre.x, 100, 1e-3);
    EXPECT_NEAR(centre.y, 190, 1e-3);
    const Vec2 back = child->convertToNodeSpace(centre);
    EXPECT_NEAR(back.x, 5, 1e-3);
    EXPECT_NEAR(back.y, 5, 1e-3);
}

TEST_F(NodeTest, DrawOrderIsZThenInsertion) {
    auto a = Node::create(), b = Node::create(), c = Node::create(), d = Node::create();
    scene->addChild(a.get(), 10);
    scene->addChild(b.get(), -1);
    scene->addChild(c.get(), 10);
    scene->addChild(d.get(), 0);
    auto order = scene->getChildrenInDrawOrder();
    // Z values decide first, -1 then 0 then 10; a and c are equal at 10 and keep the order in
    // which they were added.
    EXPECT_EQ(order, (std::vector<Node*>{b.get(), d.get(), a.get(), c.get()}));
    a->setLocalZOrder(10);  // re-setting moves it behind equals: it arrives anew
    EXPECT_EQ(scene->getChildrenInDrawOrder().back(), a.get());
}

TEST_F(NodeTest, FindByNameAndTag) {
    auto a = Node::create();
    scene->addChild(a.get(), 0, "board");
    auto b = Node::create();
    scene->addChild(b.get(), 0, 1000);
    EXPECT_EQ(scene->getChildByName("board"), a.get());
    EXPECT_EQ(scene->getChildByTag(1000), b.get());
    EXPECT_EQ(scene->getChildByName("nothing"), nullptr);
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhereEnabled) {
    auto parent = addNode();
    auto child = addNode(parent.get());
    parent->setOpacity(128);
    parent->setColor({200, 100, 0});
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    parent->setCascadeOpacityEnabled(true);
    child->setOpacity(128);
    // The two opacities multiply: 128 * 128 / 255 is about 64.25, shown as 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{200, 100, 0}));
}

TEST_F(NodeTest, ChangesDuringATraversalAreAppliedAfterIt) {
    auto a = addNode();
    auto b = addNode();
    auto extra = Node::create();
    int visited = 0;
    scene->visitTree([&](Node* n) {
        ++visited;
        // The changes are made at a, before b is reached. The walk still counts the scene, a and
        // b, which makes 3, and leaves out the node added meanwhile.
        if (n == a.get()) {
            b->removeFromParent();
            scene->addChild(extra.get());
        }
    });
    EXPECT_EQ(visited, 3) << "the walk saw the tree as it was";
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_EQ(extra->getParent(), scene.get());
    EXPECT_TRUE(extra->isRunning());
}

TEST_F(NodeTest, RemovingWithCleanupStopsTheSubtree) {
    auto parent = addNode();
    auto child = addNode(parent.get());
    int ticks = 0;
    child->schedule([&](float) { ++ticks; }, 0, "t");
    parent->removeFromParent(true);
    scene->addChild(parent.get());
    frames(3);
    EXPECT_EQ(ticks, 0) << "cleanup unschedules, re-adding does not bring schedules back";

    // Scheduled anew under the same key, because the removal with cleanup has discarded the first
    // schedule.
    child->schedule([&](float) { ++ticks; }, 0, "t");
    parent->removeFromParent(false);
    frames(3);
    EXPECT_EQ(ticks, 0) << "out of the scene: paused";
    scene->addChild(parent.get());
    frames(3);
    // Exactly 3, not 6: the frames missed while out of the scene are not made up.
    EXPECT_EQ(ticks, 3) << "without cleanup, schedules resume on re-entry";
}

TEST_F(NodeTest, SpriteRemembersAMissingFrameName) {
    auto s = Sprite::createWithSpriteFrameName("no_such_frame.png");
    EXPECT_EQ(s->getSpriteFrame(), nullptr);
    EXPECT_EQ(s->getSpriteFrameName(), "no_such_frame.png");
    // The frame has no texture; the sprite takes its size from the 20 by 10 rectangle alone.
    SpriteFrameCache::instance().add(make<SpriteFrame>("known.png", nullptr, Rect(0, 0, 20, 10)));
    s->setSpriteFrame("known.png");
    EXPECT_EQ(s->getContentSize(), Size(20, 10));
    // The cache is shared by the whole process, so the frame is cleared before other tests look
    // names up.
    SpriteFrameCache::instance().clear();
}

// What derives from one subtree (the nodes a timeline's tracks name) is made again only when
// that subtree changed: each kind of change at a node moves the version of that node and of
// every node above it, and of no other.
TEST_F(NodeTest, ASubtreesVersionMovesWithEveryChangeInItAndOnlyThen) {
    struct Case {
        const char* what;
        std::function<void(Node* at)> change;
    };
    const Case cases[] = {
        {"a child added", [](Node* at) { at->addChild(Node::create().get()); }},
        {"a child removed", [](Node* at) { at->getChildren().front()->removeFromParent(); }},
        {"renamed", [](Node* at) { at->setName("another name"); }},
        {"its z-order changed", [](Node* at) { at->setLocalZOrder(3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // root - middle - at - below, and a sibling of middle with a child of its own.
        auto root = addNode();
        auto middle = addNode(root.get());
        auto at = addNode(middle.get());
        auto below = addNode(at.get());
        auto sibling = addNode(root.get());
        auto siblingChild = addNode(sibling.get());
        const std::vector<Node*> moved = {root.get(), middle.get(), at.get()};
        const std::vector<Node*> kept = {below.get(), sibling.get(), siblingChild.get()};
        std::vector<unsigned long> before;
        for (Node* n : moved) before.push_back(n->subtreeVersion());
        for (Node* n : kept) before.push_back(n->subtreeVersion());
        c.change(at.get());
        for (size_t i = 0; i < moved.size(); ++i) EXPECT_NE(moved[i]->subtreeVersion(), before[i]) << "moved " << i;
        for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i]->subtreeVersion(), before[moved.size() + i]) << "kept " << i;
        root->removeFromParent();
    }
    // A node made where a dropped one was never takes a version the dropped one had.
    std::set<unsigned long> seen;
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(seen.insert(Node::create()->subtreeVersion()).second);
}
