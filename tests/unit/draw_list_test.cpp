// What the recording renderer receives: draw order, skipped subtrees, vertex positions,
// texture coordinates and cascaded colours.
#include "engine/render/recording_renderer.h"
#include "engine_fixture.h"

using namespace engine;

namespace {

// Builds small trees of named sprites under the fixture's running scene and checks what reaches
// the renderer. sprite() adds a node, and drawn() flattens the whole scene into a draw list, plays
// it into the recording renderer and returns the texture names in draw order. Tests that need
// vertices call drawn() for that side effect and then read renderer.quads(), which holds the
// latest frame alone.
class RenderDrawOrderTest : public EngineTest {
protected:
    // A textured sprite whose texture names it, so a frame's quads read as a sequence of names.
    Ref<Sprite> sprite(const std::string& name, Node* parent, int z = 0) {
        auto texture = make<Texture>(name, 4, 4);
        // Four bytes for each of the 4 x 4 pixels, 64 in all, every one at full value.
        texture->pixels.assign(4 * 4 * 4, 255);
        // The fixture keeps its own reference, so a texture lives as long as the test, whatever
        // becomes of its sprite.
        textures.push_back(texture);
        auto s = Sprite::create();
        s->setTexture(texture, Rect(0, 0, 4, 4));
        parent->addChild(s.get(), z);
        return s;
    }
    std::vector<std::string> drawn() {
        DrawList list;
        buildDrawList(scene.get(), list);
        renderer.render(list, Viewport{0, 0, 720, 1280, Rect(0, 0, 720, 1280)});
        std::vector<std::string> names;
        // A quad without a texture is listed as "flat", so an unexpected one fails the comparison
        // instead of dereferencing null.
        for (const Quad& q : renderer.quads()) names.push_back(q.texture ? q.texture->getPath() : "flat");
        return names;
    }
    RecordingRenderer renderer;
    std::vector<Ref<Texture>> textures;
};

// Z is compared among siblings only: "f's child" has z 0 yet is drawn right after f, ahead of b at
// -1. Equal z keeps the order of adding, as b before d and c before e.
TEST_F(RenderDrawOrderTest, ZOrderThenInsertionWithNegativeZBehindTheParent) {
    auto parent = sprite("parent", scene.get());
    sprite("a z=2", parent.get(), 2);
    sprite("b z=-1", parent.get(), -1);
    sprite("c z=0", parent.get(), 0);
    sprite("d z=-1", parent.get(), -1);
    sprite("e z=0", parent.get(), 0);
    auto f = sprite("f z=-5", parent.get(), -5);
    sprite("f's child", f.get(), 0);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"f z=-5", "f's child", "b z=-1", "d z=-1", "parent", "c z=0", "e z=0", "a z=2"}));
}

TEST_F(RenderDrawOrderTest, HiddenSubtreesAreSkippedWhole) {
    auto shown = sprite("shown", scene.get());
    auto hidden = sprite("hidden", scene.get());
    sprite("child of hidden", hidden.get());
    auto plain = Node::create();  // a plain node draws nothing but its children
    scene->addChild(plain.get());
    sprite("child of plain", plain.get());
    // Only the top of the subtree is hidden; its child keeps its own visible flag and must vanish
    // all the same.
    hidden->setVisible(false);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"shown", "child of plain"}));
    hidden->setVisible(true);
    shown->setVisible(false);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"hidden", "child of hidden", "child of plain"}));
}

TEST_F(RenderDrawOrderTest, CornersAreInDesignCoordinatesWithTheImageTopAtVZero) {
    auto parent = Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2);
    scene->addChild(parent.get());
    auto s = sprite("s", parent.get());
    s->setContentSize(Size(10, 20));
    s->setPosition(5, 5);  // anchor in the middle: spans (0..10, -5..15) in the parent
    drawn();
    ASSERT_EQ(renderer.quads().size(), 1u);
    const auto& c = renderer.quads()[0].corners;
    // The parent doubles the span and moves it by (100, 200): x 0..10 becomes 100..120, and y
    // -5..15 becomes 190..230.
    struct Expect { float x, y, u, v; };
    // Bottom-left, bottom-right, top-left, top-right.
    const Expect expected[4] = {{100, 190, 0, 1}, {120, 190, 1, 1}, {100, 230, 0, 0}, {120, 230, 1, 0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(c[i].x, expected[i].x) << "corner " << i;
        EXPECT_FLOAT_EQ(c[i].y, expected[i].y) << "corner " << i;
        EXPECT_FLOAT_EQ(c[i].u, expected[i].u) << "corner " << i;
        EXPECT_FLOAT_EQ(c[i].v, expected[i].v) << "corner " << i;
    }
}

TEST_F(RenderDrawOrderTest, OpacityAndColourCascadeIntoVertexColours) {
    struct Case {
        bool cascadeOpacity, cascadeColour, premultiply;
        uint8_t r, g, b, a;
    };
    // Parent: opacity 128, colour (255, 128, 0). Child: opacity 255, colour (128, 255, 255).
    const Case cases[] = {
        {false, false, false, 128, 255, 255, 255},
        {true, false, false, 128, 255, 255, 128},
        {false, true, false, 128, 128, 0, 255},
        {true, true, false, 128, 128, 0, 128},
        {true, true, true, 64, 64, 0, 128},  // opacity darkens the colour too
    };
    for (const Case& k : cases) {
        // Removes the previous case's pair, so that each frame has exactly two quads: the parent
        // at index 0 and the child at index 1.
        scene->removeAllChildren();
        auto parent = sprite("parent", scene.get());
        parent->setOpacity(128);
        parent->setColor({255, 128, 0});
        parent->setCascadeOpacityEnabled(k.cascadeOpacity);
        parent->setCascadeColorEnabled(k.cascadeColour);
        auto child = sprite("child", parent.get());
        child->setColor({128, 255, 255});
        child->setOpacityModifyRGB(k.premultiply);
        drawn();
        ASSERT_EQ(renderer.quads().size(), 2u);
        // With both cascades on, red is 128 * 255 / 255 = 128, green 255 * 128 / 255 = 128 and
        // blue 0. Premultiplying by opacity 128 then gives 128 * 128 / 255, about 64.
        for (const Vertex& v : renderer.quads()[1].corners) {
            SCOPED_TRACE(testing::Message() << "cascade opacity " << k.cascadeOpacity << ", colour " << k.cascadeColour
                                            << ", premultiply " << k.premultiply);
            EXPECT_EQ(v.r, k.r);
            EXPECT_EQ(v.g, k.g);
            EXPECT_EQ(v.b, k.b);
            EXPECT_EQ(v.a, k.a);
        }
    }
}

}  // namespace
