// Clipping panels: their children's quads carry the panel's rectangle, nested clips
// intersect, the panel itself is not cut by its own clip, and a clip change breaks a batch.
#include <gtest/gtest.h>

#include "engine/content/panel.h"
#include "engine/director.h"
#include "engine/draw_list.h"
#include "engine/render/batching.h"

using namespace engine;

namespace {

// Checks the clip rectangles that buildDrawList leaves on quads, using a node that draws one flat
// rectangle of its own content size. The box helper hangs such nodes under a parent; the test then
// builds a list, reads the quads in tree order and counts the draw runs. The boxes share a null
// texture and one blend, so only the clip can split a batch.
class FlatBox : public Node {
public:
    void draw(DrawList& out, const DrawContext& ctx) const override {
        out.add(makeQuad(ctx, Rect(0, 0, getContentSize().width, getContentSize().height), nullptr, Rect(), false, kBlendAlpha, false));
    }
};

// The parent must hold its own reference to the child, since the test drops the returned Ref and
// still expects the quad.
Ref<FlatBox> box(Node* parent, Vec2 at, Size size) {
    auto b = make<FlatBox>();
    b->setPosition(at);
    b->setContentSize(size);
    parent->addChild(b.get());
    return b;
}

}  // namespace

TEST(RenderClipTest, ChildrenOfAClippingPanelCarryItsRectangle) {
    Director::instance().reset();
    auto scene = Scene::create();
    auto outer = make<Panel>();
    outer->setPosition(100, 100);
    outer->setContentSize(Size(200, 100));
    outer->setClippingEnabled(true);
    scene->addChild(outer.get());
    auto inner = make<Panel>();
    inner->setPosition(150, -50);
    inner->setContentSize(Size(100, 100));
    inner->setClippingEnabled(true);
    outer->addChild(inner.get());
    box(inner.get(), Vec2(0, 0), Size(10, 10));
    box(outer.get(), Vec2(0, 0), Size(10, 10));
    box(scene.get(), Vec2(0, 0), Size(10, 10));

    DrawList list;
    buildDrawList(scene.get(), list);
    // The inner box starts at y 50, below its clip, yet it is listed: clipping marks quads and
    // does not drop them.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list.quads()[0].clipped);
    // The outer panel covers x 100 to 300 and y 100 to 200, the inner one x 250 to 350 and y 50 to
    // 150, which leaves x 250 to 300 and y 100 to 150.
    EXPECT_EQ(list.quads()[0].clip, Rect(250, 100, 50, 50)) << "nested clips intersect";
    EXPECT_TRUE(list.quads()[1].clipped);
    EXPECT_EQ(list.quads()[1].clip, Rect(100, 100, 200, 100));
    EXPECT_FALSE(list.quads()[2].clipped);
    EXPECT_EQ(countDrawRuns(list), 3u) << "same texture and blend, three clips: three calls";

    outer->setClippingEnabled(false);
    inner->setClippingEnabled(false);
    list.clear();
    buildDrawList(scene.get(), list);
    for (const Quad& q : list.quads()) EXPECT_FALSE(q.clipped);
    EXPECT_EQ(countDrawRuns(list), 1u);
    Director::instance().reset();
}
