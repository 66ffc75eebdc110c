// The stand-in look: sprites without pictures drawn as flat colour from their picture name.
#include <cmath>

#include "Classes/Block.h"
#include "Classes/rules/board_geometry.h"
#include "engine/log.h"
#include "engine/render/stand_in_look.h"
#include "engine_fixture.h"

using namespace engine;

namespace {

class RenderStandInTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        setDrawMissingPicturesAsColour(true);
    }
    void TearDown() override {
        setDrawMissingPicturesAsColour(false);
        EngineTest::TearDown();
    }
    DrawList draw() {
        DrawList list;
        buildDrawList(scene.get(), list);
        return list;
    }
    static Color3B colourOf(const Quad& q) { return {q.corners[0].r, q.corners[0].g, q.corners[0].b}; }
};

// Sums the three channel differences, so {200, 10, 0} and {100, 60, 0} are 150 apart.
int distance(Color3B a, Color3B b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// Each of the other three nodes lacks one condition: a picture name, a size, or being a sprite at
// all.
TEST_F(RenderStandInTest, OnlyNamedSpritesWithASizeDrawAndOnlyWhenSwitchedOn) {
    auto named = Sprite::createWithSpriteFrameName("cube_1_1.png");
    named->setContentSize(Size(82, 82));
    scene->addChild(named.get());
    auto unnamed = Sprite::create();
    unnamed->setContentSize(Size(82, 82));
    scene->addChild(unnamed.get());
    auto sizeless = Sprite::createWithSpriteFrameName("cube_1_2.png");  // unknown frame: no size
    scene->addChild(sizeless.get());
    auto plain = Node::create();
    plain->setName("cube_1_3.png");
    plain->setContentSize(Size(82, 82));
    scene->addChild(plain.get());

    DrawList list = draw();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.quads()[0].texture, nullptr);
    EXPECT_EQ(colourOf(list.quads()[0]), standInColour("cube_1_1.png"));

    // The same scene now gives nothing, so the switch has to be read when the list is built, not
    // when a sprite is created.
    setDrawMissingPicturesAsColour(false);
    EXPECT_EQ(draw().size(), 0u);
}

TEST_F(RenderStandInTest, APictureThatTurnsOutCorruptWhenFirstDrawnBecomesItsStandIn) {
    // Decoded on first use, a picture with a sound header and a corrupt body loads; its
    // source fails only when a renderer asks for the pixels.
    auto texture = make<Texture>("cube.png", 8, 8);
    // A source that returns without supplying pixels plays the corrupt picture.
    texture->setPixelSource([](Texture&) {});
    auto sprite = Sprite::createWithFrame(make<SpriteFrame>("cube_1_4.png", texture, Rect(0, 0, 8, 8)));
    scene->addChild(sprite.get());
    ASSERT_EQ(draw().size(), 1u);
    EXPECT_EQ(draw().quads()[0].texture, texture.get()) << "not known to be bad before it is tried";

    EXPECT_FALSE(texture->ensurePixels());
    DrawList list = draw();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.quads()[0].texture, nullptr);
    EXPECT_EQ(colourOf(list.quads()[0]), standInColour("cube_1_4.png"));

    setDrawMissingPicturesAsColour(false);
    EXPECT_EQ(draw().size(), 0u) << "nor drawn as a texture that has no pixels";
}

TEST_F(RenderStandInTest, BlockColoursAreFarApartAndGreyAndCrackedAreTheirOwn) {
    std::vector<Color3B> colours;
    for (const char* name : {"cube_1_1.png", "cube_2_2.png", "cube_3_3.png", "cube_4_4.png", "cube_1_5.png", "cube_2_8.png", "cube_3_9.png"})
        colours.push_back(standInColour(name));
    // Compares each pair once, 21 pairs for seven colours.
    for (size_t i = 0; i < colours.size(); ++i)
        for (size_t j = i + 1; j < colours.size(); ++j)
            EXPECT_GT(distance(colours[i], colours[j]), 90) << "colours " << i << " and " << j << " look alike";
    // The width does not change the colour; a folder in front of the name does not either.
    EXPECT_EQ(standInColour("cube_4_3.png"), standInColour("cube_1_3.png"));
    EXPECT_EQ(standInColour("res/cube_2_3.png"), standInColour("cube_1_3.png"));
    EXPECT_TRUE(isCrackedPicture("cube_2_9.png"));
    EXPECT_FALSE(isCrackedPicture("cube_2_8.png"));
    // The name needs both numbers: a lone 9 does not make a picture cracked.
    EXPECT_FALSE(isCrackedPicture("cube_9.png"));
}

TEST_F(RenderStandInTest, AGameBlockDrawsInsetFromItsCellsInItsColour) {
    auto block = Block::create(3, 4);
    // With the anchor at the lower-left corner, the position is that corner and the expected edges
    // are plain sums.
    block->setAnchorPoint(Vec2(0, 0));
    block->setPosition(100, 50);
    scene->addChild(block.get());
    DrawList list = draw();
    ASSERT_EQ(list.size(), 1u);  // its cell markers are hidden plain nodes
    // c refers into list, so its checks must come before list is assigned again further down.
    // Corner 0 is the lower left and corner 3 the upper right.
    const auto& c = list.quads()[0].corners;
    const float w = 3 * rules::kCellSize, h = rules::kCellSize;
    EXPECT_FLOAT_EQ(c[0].x, 100 + kStandInInset);
    EXPECT_FLOAT_EQ(c[0].y, 50 + kStandInInset);
    EXPECT_FLOAT_EQ(c[3].x, 100 + w - kStandInInset);
    EXPECT_FLOAT_EQ(c[3].y, 50 + h - kStandInInset);
    EXPECT_EQ(colourOf(list.quads()[0]), standInColour("cube_3_4.png"));

    // Breaking keeps the width in the picture name, cube_3_4 to cube_3_9, and the face must stay
    // the first quad, ahead of its cracks.
    block->setAsBreakBlock();
    list = draw();
    ASSERT_GT(list.size(), 1u);  // the cracked look adds its crack lines
    EXPECT_EQ(colourOf(list.quads()[0]), standInColour("cube_3_9.png"));
}

TEST_F(RenderStandInTest, ACrackedStandInDrawsOneCrackPerCellUpToTheBoardWidth) {
    std::vector<std::string> lines;
    setLogSink([&](const std::string& line) { lines.push_back(line); });
    // The crack count follows width over height: 246 / 82 gives 3, while 20 / 82 is below one and
    // still gives 1. The last ratio, about 1e37, fits a float but no int, so the limit has to
    // apply before any conversion.
    struct Case {
        const char* name;
        Size size;
        size_t quads;  // the face and its crack lines
        bool logged;
    } cases[] = {
        {"cube_3_9.png", Size(246, 82), 1 + 3, false},
        {"cube_1_9.png", Size(20, 82), 1 + 1, false},
        {"wide/cube_8_9.png", Size(8 * 82, 82), 1 + kMaxStandInCracks, false},
        {"long/cube_1_9.png", Size(1e7f, 0.5f), 1 + kMaxStandInCracks, true},       // 20 million to one
        {"longer/cube_1_9.png", Size(1e7f, 1e-30f), 1 + kMaxStandInCracks, true},  // past any int
    };
    for (auto& c : cases) {
        lines.clear();
        auto s = Sprite::createWithSpriteFrameName(c.name);
        s->setContentSize(c.size);
        scene->addChild(s.get());
        EXPECT_EQ(draw().size(), c.quads) << c.name;
        // The second draw would expose a message repeated per frame.
        EXPECT_EQ(draw().size(), c.quads) << c.name;
        ASSERT_EQ(lines.size(), c.logged ? 1u : 0u) << c.name << " logs once, not every frame";
        if (c.logged) {
            EXPECT_NE(lines[0].find(c.name), std::string::npos) << lines[0];
        }
        // Leaves the scene empty, so the next case counts only its own quads.
        s->removeFromParent();
    }
    setLogSink(nullptr);
}

TEST_F(RenderStandInTest, TintAndOpacityApplyAsToAPicture) {
    auto s = Sprite::createWithSpriteFrameName("cube_1_1.png");
    s->setContentSize(Size(82, 82));
    s->setColor({128, 255, 0});
    s->setOpacity(100);
    scene->addChild(s.get());
    DrawList list = draw();
    ASSERT_EQ(list.size(), 1u);
    const Color3B base = standInColour("cube_1_1.png");
    const Vertex& v = list.quads()[0].corners[0];
    // The product is divided in whole numbers and rounds down: a base of 200 gives 25600 / 255 =
    // 100.
    EXPECT_EQ(v.r, base.r * 128 / 255);
    // Full green tint leaves the base value even at opacity 100, so opacity goes into alpha alone
    // and does not darken the colour.
    EXPECT_EQ(v.g, base.g);
    EXPECT_EQ(v.b, 0);
    EXPECT_EQ(v.a, 100);
}

}  // namespace
