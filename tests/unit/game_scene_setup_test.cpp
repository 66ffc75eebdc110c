// The scene's node search.
#include "game_scene_fixture.h"

using namespace engine;

// Builds a small tree in which depth and child order disagree, to pin down which of several nodes
// with the same name the search returns.
TEST(SetupTest, FindNodeLooksOneLevelDownBeforeDescending) {
    auto root = Node::create();
    auto a = Node::create(), b = Node::create(), deep = Node::create(), shallow = Node::create();
    a->setName("a");
    b->setName("b");
    deep->setName("x");
    shallow->setName("x");
    auto mid = Node::create();
    mid->addChild(deep.get());
    a->addChild(mid.get());  // a / (unnamed) / x
    b->addChild(shallow.get());  // b / x
    root->addChild(a.get());
    root->addChild(b.get());
    EXPECT_EQ(GameScene::findNode(root.get(), "x"), deep.get()) << "the first child's subtree is searched before the second child's";
    auto direct = Node::create();
    direct->setName("x");
    // Although added after the unnamed node, it wins, because all children of a are compared
    // before any of their subtrees is entered.
    a->addChild(direct.get());  // a / x, shallower inside the first subtree
    EXPECT_EQ(GameScene::findNode(root.get(), "x"), direct.get());
    EXPECT_EQ(GameScene::findNode(root.get(), "none"), nullptr);
    EXPECT_EQ(GameScene::findNode(nullptr, "x"), nullptr);
}
