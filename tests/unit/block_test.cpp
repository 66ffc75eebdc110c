// Block effects: the break look, the glowing crack, (delayed) elimination, grey and fall-away.
#include "Classes/Block.h"
#include "Classes/GameScene.h"
#include "engine/action.h"
#include "engine/random.h"
#include "engine_fixture.h"

using namespace engine;

class BlockTest : public EngineTest {
protected:
    Ref<Block> addBlock(int width, int color, int drift = 0) {
        auto b = Block::create(width, color, drift);
        scene->addChild(b.get(), 10);
        return b;
    }
};

TEST_F(BlockTest, ANewBlockHasItsPictureSizeAndOneMarkerPerCell) {
    auto b = addBlock(3, 4, -417);
    EXPECT_EQ(b->getSpriteFrameName(), "cube_3_4.png");
    EXPECT_EQ(b->getContentSize(), Size(3 * 82.08f, 82.08f));
    ASSERT_EQ(b->cellMarkers.size(), 3u);
    EXPECT_FLOAT_EQ(b->cellMarkers[2]->getPositionX(), 2.5f * 82.08f);
    EXPECT_FLOAT_EQ(b->cellMarkers[2]->getPositionY(), 41.04f);
    EXPECT_EQ(b->velocity, Vec2(-417, 1400));
}

// The block's maker chooses its drift: a block drawing one itself would take a number the
// rules did not, and every row after it would differ from theirs.
TEST_F(BlockTest, MakingABlockDrawsNoRandomNumber) {
    int draws = 0;
    observeRandomDraws([&draws](int, int, int) { ++draws; });
    addBlock(2, 1, 5);
    observeRandomDraws(nullptr);
    EXPECT_EQ(draws, 0);
}

// The scene's blocks take one drift each from the shared stream, in the model's range.
TEST_F(BlockTest, TheSceneDrawsOneDriftPerBlock) {
    std::vector<std::pair<int, int>> ranges;
    int drawn = 0;
    observeRandomDraws([&](int lo, int hi, int value) {
        ranges.emplace_back(lo, hi);
        drawn = value;
    });
    auto b = GameScene::newBlock(4, 2);
    observeRandomDraws(nullptr);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0], std::pair(-600, 600));
    EXPECT_EQ(b->velocity, Vec2(static_cast<float>(drawn), 1400));
}

TEST_F(BlockTest, BecomingABreakBlockAndLightingUpHappenOnce) {
    auto b = addBlock(2, 1);
    b->setAsBreakBlock();
    b->setAsBreakBlock();
    EXPECT_EQ(b->getSpriteFrameName(), "cube_2_9.png");
    EXPECT_EQ(b->getChildren().size(), 2u + 1u) << "two markers and one crack";
    ASSERT_NE(b->crackSprite, nullptr);
    EXPECT_FLOAT_EQ(b->crackSprite->getScaleX(), 1.5f);
    EXPECT_TRUE(b->isCascadeOpacityEnabled());
    b->addLighting();
    b->addLighting();
    EXPECT_EQ(b->crackSprite->getBlendFunc(), (BlendFunc{BlendFactor::OneMinusDstColor, BlendFactor::One}));
    // A single running action shows that the second addLighting call did not stack another glow on
    // the first.
    EXPECT_EQ(b->crackSprite->getNumberOfRunningActions(), 1u);
}

TEST_F(BlockTest, EliminationFadesRemovesAndBurstsThreeTimesPerCell) {
    auto owner = GameScene::create();
    // The bursts are counted on the scene the global points to: 3 cells times 3 gives the 9 below.
    pGameScene = owner.get();
    owner->particlePool = {};
    auto b = addBlock(3, 2);
    const int z = b->getLocalZOrder();
    b->eliminate();
    EXPECT_EQ(b->getLocalZOrder(), z + 1);
    EXPECT_EQ(owner->particleBurstCount, 9);
    // 19 frames are about 0.317 s, just short of the 0.333 s total; the twentieth reaches it.
    frames(19);
    EXPECT_NE(b->getParent(), nullptr);
    frames(1);  // 0.1 s + 7/30 s
    EXPECT_EQ(b->getParent(), nullptr);
    // The global is a plain pointer to a scene this test owns, so it is cleared before the owner
    // goes.
    pGameScene = nullptr;
}

TEST_F(BlockTest, ADelayedEliminationIsScheduledOnce) {
    auto b = addBlock(1, 1);
    b->eliminateWithDelay(0.7f);
    frames(30);
    // This call comes at 0.5 s. A restarted timer would fire at 1.2 s, whereas 30 + 12 frames end
    // at 0.7 s.
    b->eliminateWithDelay(0.7f);  // would restart the timer if it were scheduled again
    frames(12);
    EXPECT_EQ(b->getNumberOfRunningActions(), 1u) << "the fade started at 0.7 s";
}

TEST_F(BlockTest, FallAwayRisesThenFallsAndHidesBelowTheScreen) {
    auto b = addBlock(1, 1);
    b->setPosition(100, 300);
    b->velocity = Vec2(0, 1400);
    b->spin = 90;
    b->scheduleUpdate();
    float highest = 300;
    int risingFrames = 0;
    for (int i = 0; i < 120 && b->isVisible(); ++i) {
        const float before = b->getPositionY();
        frames(1);
        if (b->getPositionY() > before) ++risingFrames;
        highest = std::max(highest, b->getPositionY());
    }
    // 0.28 s is 16.8 frames, so 16 or 17 rising frames both pass.
    EXPECT_NEAR(risingFrames / 60.0, 0.28, 0.02) << "1400 / 5000 s of rising";
    // The ideal peak is 1400² / (2 × 5000) = 196 above the start, about 496; 450 leaves room for
    // stepping in frames.
    EXPECT_GT(highest, 450);
    EXPECT_FALSE(b->isVisible());
    EXPECT_LT(b->getPositionY(), -200);
    EXPECT_GT(b->getRotation(), 0);
    const Vec2 resting = b->getPosition();
    frames(5);
    EXPECT_EQ(b->getPosition(), resting) << "its per-frame step stopped";
}

TEST_F(BlockTest, TurningGreyCrossFades) {
    auto b = addBlock(2, 3);
    b->turnGray(0.5f);
    frames(30);
    // The two cell markers plus the grey sprite, which was added last and is therefore at the
    // back.
    ASSERT_EQ(b->getChildren().size(), 3u);
    auto* gray = dynamic_cast<Sprite*>(b->getChildren().back().get());
    ASSERT_NE(gray, nullptr);
    EXPECT_EQ(gray->getSpriteFrameName(), "cube_2_8.png");
    frames(33);
    EXPECT_EQ(b->getOpacity(), 0);
    EXPECT_EQ(gray->getOpacity(), 255);
}

TEST_F(BlockTest, ABreakBlockTurnsGreyToo) {
    auto b = addBlock(3, 2);
    b->setAsBreakBlock();
    b->removeAllChildren();  // as at the end of a game
    // The markers and the crack were children just removed, so the block's own references to them
    // are dropped too.
    b->cellMarkers.clear();
    b->crackSprite = nullptr;
    b->turnGray();
    frames(40);
    auto* gray = dynamic_cast<Sprite*>(b->getChildren().back().get());
    ASSERT_NE(gray, nullptr);
    // A break block cascades its opacity to its children, so the displayed value is checked: the
    // grey sprite's own opacity could be 255 while it is drawn invisible.
    EXPECT_EQ(gray->getDisplayedOpacity(), 255) << "the grey look shows although the block faded";
}

TEST_F(BlockTest, TheCrackAndTheGreyLookSitAtTheBlocksCentre) {
    auto b = addBlock(3, 2);
    b->setAsBreakBlock();
    ASSERT_NE(b->crackSprite, nullptr);
    EXPECT_NEAR(b->crackSprite->getPositionX(), 1.5f * 82.08f, 1e-3);
    EXPECT_NEAR(b->crackSprite->getPositionY(), 41.04f, 1e-3);
    b->turnGray();
    Node* gray = b->getChildren().back().get();
    EXPECT_NEAR(gray->getPositionX(), 1.5f * 82.08f, 1e-3);
    EXPECT_NEAR(gray->getPositionY(), 41.04f, 1e-3);
}
