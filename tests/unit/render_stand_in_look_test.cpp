// The stand-in look: sprites without pictures drawn as flat colour from their picture name,
// with the game's palette for its block pictures.
#include <cmath>

#include "Classes/Block.h"
#include "Classes/BlockStandIns.h"
#include "Classes/rules/board_geometry.h"
#include "engine/render/stand_in_look.h"
#include "engine_fixture.h"
#include "log_capture.h"

using namespace engine;

namespace {

// Tests how sprites without a usable picture turn into untextured, coloured quads. The fixture
// switches the feature on and installs the game's palette, each test adds nodes to the scene, and
// draw() rebuilds the draw list from the scene's current state. The switch and the palette are
// global, so they are set for every test and put back afterwards; some tests change them midway.
class RenderStandInTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        setDrawMissingPicturesAsColour(true);
        setStandInPalette(BlockStandIns::styleOf);
    }
    // Undoes the global settings before the base fixture shuts down, so tests that run later in
    // the same process do not inherit them.
    void TearDown() override {
        setStandInPalette(nullptr);
        setDrawMissingPicturesAsColour(false);
        EngineTest::TearDown();
    }
    DrawList draw() {
        DrawList list;
        buildDrawList(scene.get(), list);
        return list;
    }
    // Reads the first corner only, which is enough for a face filled with one colour.
    static Color3B colourOf(const Quad& q) { return {q.corners[0].r, q.corners[0].g, q.corners[0].b}; }
};

// Sum of the channel differences, from 0 for equal colours to 765 between black and white.
int distance(Color3B a, Color3B b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

TEST_F(RenderStandInTest, OnlyNamedSpritesWithASizeDrawAndOnlyWhenSwitchedOn) {
    auto named = Sprite::createWithSpriteFrameName("cube_1_1.png");
    named->setContentSize(Size(82, 82));
    scene->addChild(named.get());
    auto unnamed = Sprite::create();
    unnamed->setContentSize(Size(82, 82));
    scene->addChild(unnamed.get());
    auto sizeless = Sprite::createWithSpriteFrameName("cube_1_2.png");  // unknown frame: no size
    scene->addChild(sizeless.get());
    // Has a picture-like name and a size but is a plain Node, so it must not draw: being a sprite
    // is part of the condition.
    auto plain = Node::create();
    plain->setName("cube_1_3.png");
    plain->setContentSize(Size(82, 82));
    scene->addChild(plain.get());

    DrawList list = draw();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.quads()[0].texture, nullptr);
    EXPECT_EQ(colourOf(list.quads()[0]), standInStyle("cube_1_1.png").fill);

    setDrawMissingPicturesAsColour(false);
    EXPECT_EQ(draw().size(), 0u);
}

TEST_F(RenderStandInTest, APictureThatTurnsOutCorruptWhenFirstDrawnBecomesItsStandIn) {
    // Decoded on first use, a picture with a sound header and a corrupt body loads; its
    // source fails only when a renderer asks for the pixels.
    auto texture = make<Texture>("cube.png", 8, 8);
    // The source fills in nothing, so the texture looks valid until its pixels are first asked
    // for.
    texture->setPixelSource([](Texture&) {});
    auto sprite = Sprite::createWithFrame(make<SpriteFrame>("cube_1_4.png", texture, Rect(0, 0, 8, 8)));
    scene->addChild(sprite.get());
    ASSERT_EQ(draw().size(), 1u);
    EXPECT_EQ(draw().quads()[0].texture, texture.get()) << "not known to be bad before it is tried";

    EXPECT_FALSE(texture->ensurePixels());
    DrawList list = draw();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.quads()[0].texture, nullptr);
    EXPECT_EQ(colourOf(list.quads()[0]), standInStyle("cube_1_4.png").fill);

    setDrawMissingPicturesAsColour(false);
    EXPECT_EQ(draw().size(), 0u) << "nor drawn as a texture that has no pixels";
}

TEST_F(RenderStandInTest, BlockColoursAreFarApartAndGreyAndCrackedAreTheirOwn) {
    std::vector<Color3B> colours;
    for (const char* name : {"cube_1_1.png", "cube_2_2.png", "cube_3_3.png", "cube_4_4.png", "cube_1_5.png", "cube_2_8.png", "cube_3_9.png"})
        colours.push_back(standInStyle(name).fill);
    // Compares each pair once. A distance above 90 has to hold for all of them, including the grey
    // and cracked looks against the plain colours.
    for (size_t i = 0; i < colours.size(); ++i)
        for (size_t j = i + 1; j < colours.size(); ++j)
            EXPECT_GT(distance(colours[i], colours[j]), 90) << "colours " << i << " and " << j << " look alike";
    // The width does not change the colour; a folder in front of the name does not either.
    EXPECT_EQ(standInStyle("cube_4_3.png").fill, standInStyle("cube_1_3.png").fill);
    EXPECT_EQ(standInStyle("res/cube_2_3.png").fill, standInStyle("cube_1_3.png").fill);
    EXPECT_TRUE(standInStyle("cube_2_9.png").crackLine);
    EXPECT_FALSE(standInStyle("cube_2_8.png").crackLine);
    EXPECT_FALSE(standInStyle("cube_9.png").crackLine);
}

TEST_F(RenderStandInTest, NamesThePaletteLeavesOutGetAMutedColourOfTheirOwnAndNoCrack) {
    // Replaces the game's palette for this test. Returning nullopt hands the name back to the
    // engine's own choice of colour.
    setStandInPalette([](const std::string& name) -> std::optional<StandInStyle> {
        if (name == "known.png") return StandInStyle{{1, 2, 3}, Color3B{4, 5, 6}};
        return std::nullopt;
    });
    EXPECT_EQ(standInStyle("known.png").fill, (Color3B{1, 2, 3}));
    EXPECT_EQ(standInStyle("known.png").crackLine, (Color3B{4, 5, 6}));
    const StandInStyle other = standInStyle("other.png");
    EXPECT_FALSE(other.crackLine);
    setStandInPalette(nullptr);
    EXPECT_EQ(standInStyle("other.png").fill, other.fill) << "the same colour with or without a palette";
    // Once the palette is gone, even the name it knew falls back to a muted colour without a
    // crack.
    EXPECT_FALSE(standInStyle("known.png").crackLine);
    EXPECT_NE(standInStyle("known.png").fill, standInStyle("other.png").fill);
}

TEST_F(RenderStandInTest, AGameBlockDrawsInsetFromItsCellsInItsColour) {
    auto block = Block::create(3, 4, 0);
    block->setAnchorPoint(Vec2(0, 0));
    block->setPosition(100, 50);
    scene->addChild(block.get());
    DrawList list = draw();
    ASSERT_EQ(list.size(), 1u);  // its cell markers are hidden plain nodes
    const auto& c = list.quads()[0].corners;
    const float w = 3 * rules::kCellSize, h = rules::kCellSize;
    EXPECT_FLOAT_EQ(c[0].x, 100 + kStandInInset);
    EXPECT_FLOAT_EQ(c[0].y, 50 + kStandInInset);
    EXPECT_FLOAT_EQ(c[3].x, 100 + w - kStandInInset);
    EXPECT_FLOAT_EQ(c[3].y, 50 + h - kStandInInset);
    EXPECT_EQ(colourOf(list.quads()[0]), standInStyle("cube_3_4.png").fill);

    block->setAsBreakBlock();
    list = draw();
    ASSERT_GT(list.size(), 1u);  // the cracked look adds its crack lines
    EXPECT_EQ(colourOf(list.quads()[0]), standInStyle("cube_3_9.png").fill);
}

TEST_F(RenderStandInTest, ACrackedStandInDrawsOneCrackPerCellUpToTheBoardWidth) {
    LogCapture logs;
    struct Case {
        const char* name;
        Size size;
        size_t quads;  // the face and its crack lines
        // Set when the name must be reported because the proportions are absurd.
        bool logged;
    } cases[] = {
        {"cube_3_9.png", Size(246, 82), 1 + 3, false},
        {"cube_1_9.png", Size(20, 82), 1 + 1, false},
        {"wide/cube_8_9.png", Size(8 * 82, 82), 1 + kMaxStandInCracks, false},
        {"long/cube_1_9.png", Size(1e7f, 0.5f), 1 + kMaxStandInCracks, true},       // 20 million to one
        {"longer/cube_1_9.png", Size(1e7f, 1e-30f), 1 + kMaxStandInCracks, true},  // past any int
    };
    // The number of cracks follows width over height: 246 / 82 gives 3, while 20 / 82 is under one
    // cell and still gets one crack. The last two sizes give ratios of 2e7 and 1e37, so the limit
    // has to be applied before the ratio becomes an int, which cannot hold 1e37.
    for (auto& c : cases) {
        logs.lines.clear();
        auto s = Sprite::createWithSpriteFrameName(c.name);
        s->setContentSize(c.size);
        scene->addChild(s.get());
        EXPECT_EQ(draw().size(), c.quads) << c.name;
        // Drawing a second time shows that the count is stable and gives a repeated log line the
        // chance to appear.
        EXPECT_EQ(draw().size(), c.quads) << c.name;
        ASSERT_EQ(logs.lines.size(), c.logged ? 1u : 0u) << c.name << " logs once, not every frame";
        if (c.logged) {
            EXPECT_NE(logs.lines[0].find(c.name), std::string::npos) << logs.lines[0];
        }
        // Leaves the scene empty, so the next case counts only its own quads.
        s->removeFromParent();
    }
}

TEST_F(RenderStandInTest, TintAndOpacityApplyAsToAPicture) {
    auto s = Sprite::createWithSpriteFrameName("cube_1_1.png");
    s->setContentSize(Size(82, 82));
    s->setColor({128, 255, 0});
    s->setOpacity(100);
    scene->addChild(s.get());
    DrawList list = draw();
    ASSERT_EQ(list.size(), 1u);
    const Color3B base = standInStyle("cube_1_1.png").fill;
    const Vertex& v = list.quads()[0].corners[0];
    // Tinting multiplies each channel and divides by 255 in whole numbers, dropping the remainder:
    // a base of 200 under a tint of 128 gives 25600 / 255 = 100. A tint of 255 keeps the channel
    // and 0 clears it.
    EXPECT_EQ(v.r, base.r * 128 / 255);
    EXPECT_EQ(v.g, base.g);
    EXPECT_EQ(v.b, 0);
    EXPECT_EQ(v.a, 100);
}

}  // namespace
