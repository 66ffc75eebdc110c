// The hint search's choice order and display, the idle nudge, and the background ad rule.
#include "Classes/GameApp.h"
#include "engine/wall_clock.h"
#include "game_scene_fixture.h"

using namespace engine;

class HintTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        store->setBool(rules::keys::hasOpen, true);
        start();
        stopTurnDriver();
    }
    std::string lastLog() const { return logs.lines.empty() ? "" : logs.lines.back(); }
};

TEST_F(HintTest, TheSmallestDistanceThatCompletesARowWins) {
    // The width-1 block of row 1 drops into the gap of row 0 three cells to its left; one
    // and two cells left it would still rest on row 0.
    placeBoard({"11101111", "00000010"});
    logs.lines.clear();
    ASSERT_TRUE(scene->tipUser());
    EXPECT_EQ(lastLog(), "这个块移动向左后可以");
    EXPECT_EQ(scene->hintArrow->getScaleX(), -1.0f);
    Block* hinted = nullptr;
    for (auto& b : scene->blocks)
        if (b->isHinting) hinted = b.get();
    ASSERT_NE(hinted, nullptr);
    EXPECT_EQ(hinted->row, 1);
    EXPECT_NE(hinted->getActionByTag(Block::kHintWiggleTag), nullptr) << "the wiggle carries the tag the drag stops";
    EXPECT_EQ(scene->hintTarget->getSpriteFrameName(), "cube_1_0.png");
    EXPECT_NEAR(scene->hintTarget->getPositionX(), hinted->hintOrigin.x - 3 * rules::kCellSize, 1e-3);
    EXPECT_EQ(hinted->getPosition(), hinted->hintOrigin) << "shown from where it rests";
    EXPECT_EQ(scene->map[1][6], 1) << "the search leaves the board as it was";
}

TEST_F(HintTest, ASideIsAbandonedAtItsFirstObstacle) {
    // The only gap lies beyond the width-2 block: jumping over it is never suggested.
    placeBoard({"01111111", "00220001"});
    EXPECT_FALSE(scene->tipUser());
    EXPECT_FALSE(scene->hintArrow->isVisible());
}

TEST_F(HintTest, AMoveThatLetsAnotherBlockFallIntoTheGapCounts) {
    // Sliding the width-2 block off its perch lets the block on top of it drop into the gap.
    placeBoard({"11101111", "00220000", "00010000"});
    logs.lines.clear();
    ASSERT_TRUE(scene->tipUser());
    EXPECT_EQ(lastLog(), "这个块移动向左后可以");
    Block* hinted = nullptr;
    for (auto& b : scene->blocks)
        if (b->isHinting) hinted = b.get();
    ASSERT_NE(hinted, nullptr);
    EXPECT_EQ(hinted->width, 2);
}

TEST_F(HintTest, SlidesReachTheBoardsEdgesAndNeverPassThem) {
    // Rows bottom first. A slide of k cells covers the columns k to the side of the block's
    // own; the last column a block may reach is its width short of the far edge.
    struct Case {
        std::vector<std::string> board;
        int side;      // 0: no hint
        int distance;
        int width;
    };
    const Case cases[] = {
        {{"01111111", "00000100"}, -1, 5, 1},  // to column 0
        {{"11111110", "01000000"}, +1, 6, 1},  // to column 7
        {{"11111000", "33300000"}, +1, 5, 3},  // its last cell on column 7
        {{"00011111", "00000333"}, -1, 5, 3},  // its first cell on column 0
        {{"11111100", "33300000"}, 0, 0, 3},   // the gap is narrower than the block
        {{"10000000", "00000001"}, 0, 0, 1},   // nothing completes a row
    };
    for (const Case& tc : cases) {
        placeBoard(tc.board);
        const rules::Grid before = scene->map;
        std::vector<engine::Vec2> positions;
        for (auto& b : scene->blocks) positions.push_back(b->getPosition());
        const std::string label = tc.board[0] + "/" + tc.board[1];
        ASSERT_EQ(scene->tipUser(), tc.side != 0) << label;
        EXPECT_EQ(scene->map, before) << label;
        Block* hinted = nullptr;
        for (size_t i = 0; i < scene->blocks.size(); ++i) {
            if (scene->blocks[i]->isHinting) hinted = scene->blocks[i].get();
            else EXPECT_EQ(scene->blocks[i]->getPosition(), positions[i]) << label << " block " << i;
        }
        if (tc.side == 0) {
            EXPECT_EQ(hinted, nullptr) << label;
            continue;
        }
        ASSERT_NE(hinted, nullptr) << label;
        EXPECT_EQ(hinted->width, tc.width) << label;
        EXPECT_EQ(hinted->getPosition(), hinted->hintOrigin) << label;
        EXPECT_NEAR(scene->hintTarget->getPositionX(), hinted->hintOrigin.x + static_cast<float>(tc.side * tc.distance) * rules::kCellSize, 1e-3)
            << label;
    }
}

TEST_F(HintTest, TheIdleNudgePointsAtAnAidAfterTenSeconds) {
    placeBoard({"11101111", "10000010", "10000000"});
    scene->schedule([s = scene.get()](float dt) { s->stepTurn(dt); }, 0.1f, "stepTurn");
    auto& touch = Director::instance().touchDispatcher();
    touch.touchBegan(1, Vec2(5, 5));  // any touch restarts the idle timer
    touch.touchEnded(1, Vec2(5, 5));
    const size_t before = scene->tipNudgeTimeline->getPlayLog().size();
    frames(599);
    EXPECT_EQ(scene->tipNudgeTimeline->getPlayLog().size(), before);
    frames(1);
    EXPECT_EQ(scene->tipNudgeTimeline->getPlayLog().back(), "0-120 loop");
    touch.touchBegan(1, Vec2(5, 5));
    EXPECT_EQ(scene->tipNudgeTimeline->getPlayLog().back(), "0-0") << "the next touch stops it";
    touch.touchEnded(1, Vec2(5, 5));
}

TEST_F(HintTest, WithNoHintNoUndoAndNoVideoTheNudgeStaysQuiet) {
    placeBoard({"10000000", "10000000", "10000000"});
    scene->tipsNum = 0;
    scene->backNum = 0;
    host->rewardedReady = false;
    const size_t tips = scene->tipNudgeTimeline->getPlayLog().size();
    const size_t backs = scene->backNudgeTimeline->getPlayLog().size();
    scene->tip(0);
    EXPECT_EQ(scene->tipNudgeTimeline->getPlayLog().size(), tips);
    EXPECT_EQ(scene->backNudgeTimeline->getPlayLog().size(), backs);
    scene->backNum = 1;
    scene->tip(0);
    EXPECT_EQ(scene->backNudgeTimeline->getPlayLog().back(), "0-120 loop") << "no hint: the undo is suggested";
}

TEST_F(HintTest, TheBackgroundAdNeedsElevenSecondsAwayAndThreeFinishedGames) {
    auto clock = std::make_shared<ManualWallClock>(1'800'000'000);
    setWallClock(clock);
    GameApp::getInstance()->loadingAdDone = true;  // the loading-ad window is over
    store->setInt(rules::keys::gameoverCount, 3);
    auto away = [&](int seconds) {
        hostCalls.clear();
        GameApp::getInstance()->applicationDidEnterBackground();
        clock->advance(seconds);
        GameApp::getInstance()->applicationWillEnterForeground();
        frames(90);
        return std::find(hostCalls.begin(), hostCalls.end(), "showBackgroundAd") != hostCalls.end();
    };
    EXPECT_FALSE(away(10));
    EXPECT_TRUE(away(11));
    store->setInt(rules::keys::gameoverCount, 2);
    EXPECT_FALSE(away(30));
    setWallClock(nullptr);
}
