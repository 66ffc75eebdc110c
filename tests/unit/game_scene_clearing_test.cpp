// Clearing waves on the real scene: points, combos, banner, sounds, explosions, the best score.
#include "game_scene_fixture.h"

using namespace engine;

// Runs single clearing waves by hand and checks their points, sounds, banners and effects. SetUp
// stops the turn driver, so a wave happens only when a test calls checkElimination() and no
// gravity follows it. Tests lay a board, write comboCount, score or highScore straight into the
// scene, run the wave, then step frames for whatever is delayed. Those fields carry over from wave
// to wave, and takeSounds() hands over the sounds gathered since its last call, so the order of
// calls matters.
class ClearingTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        start();
        stopTurnDriver();
        takeSounds();
    }
};

TEST_F(ClearingTest, RowsClearedInOneWaveScoreWithTheComboFactor) {
    struct Case {
        std::vector<std::string> board;
        int combo, score, points;
    };
    // The points are the cells cleared times 1, 2, 4 or 8 for one to four rows, doubled for each
    // combo step: three rows give 24 x 4 = 96. A score of 900 brings a further factor of 4, so one
    // row at combo 1 gives 8 x 2 x 4 = 64. The four-row case reaches 32 x 8 x 4 x 4 before the
    // cap.
    const Case cases[] = {
        {{"11111111"}, 0, 0, 8},
        {{"11111111", "22222222"}, 0, 0, 32},
        {{"11111111", "22222222", "33333311"}, 0, 0, 96},
        {{"11111111", "22222222", "33333311", "44444444"}, 0, 0, 256},
        {{"11111111"}, 1, 0, 16},
        {{"11111111"}, 1, 900, 64},
        {{"11111111", "22222222", "33333311", "44444444"}, 2, 900, 2048},  // 4096 capped
        {{"11110000"}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        placeBoard(c.board);
        scene->comboCount = c.combo;
        scene->score = c.score;
        // Far above any total in the table, so no case turns into a new best.
        scene->highScore = 100000;
        const int before = scene->score;
        scene->checkElimination();
        EXPECT_EQ(scene->score - before, c.points) << c.board.size() << " rows, combo " << c.combo;
    }
}

TEST_F(ClearingTest, ADoubleClearPlaysTheFirstBannerAndBothSoundsAfterAShortPause) {
    placeBoard({"11111111", "22222222", "10000000"});
    EXPECT_EQ(scene->checkElimination(), 2);
    EXPECT_EQ(scene->comboCount, 1);
    EXPECT_EQ(scene->eliminateLevel, 2);
    EXPECT_EQ(scene->comboTimeline->getPlayLog().back(), "0-40");
    frames(10);  // 0.167 s
    EXPECT_TRUE(takeSounds().empty());
    frames(1);  // 0.183 s
    EXPECT_EQ(takeSounds(), (std::vector<std::string>{"res/sound/block_eliminate_2.mp3", "res/sound/good_2.mp3"}));
    EXPECT_EQ(row(0), "00000000");
    EXPECT_EQ(row(2), "10000000") << "the wave clears; gravity is the turn driver's job";
}

TEST_F(ClearingTest, ASingleRowFirstWaveHasNoBannerAndOneSound) {
    placeBoard({"11111111"});
    // The log may already hold plays from the start of the scene, so the test compares its length
    // and not its content.
    const size_t plays = scene->comboTimeline->getPlayLog().size();
    scene->checkElimination();
    EXPECT_EQ(scene->comboTimeline->getPlayLog().size(), plays);
    frames(12);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"res/sound/block_eliminate_1.mp3"});
}

TEST_F(ClearingTest, ComboBannerFramesFollowTheChain) {
    // The banner starts at frame 40 times the combo count before the wave and stops climbing at
    // 200, so 5 and 8 share the last range. A single row is enough here, unlike in the first wave
    // of a chain.
    const std::pair<int, std::string> chain[] = {{1, "40-80"}, {2, "80-120"}, {3, "120-160"}, {4, "160-200"}, {5, "200-240"}, {8, "200-240"}};
    for (auto& [before, frames] : chain) {
        placeBoard({"11111111"});
        scene->comboCount = before;
        scene->checkElimination();
        EXPECT_EQ(scene->comboTimeline->getPlayLog().back(), frames) << "after " << before;
    }
}

TEST_F(ClearingTest, ABreakBlockTakesTheBlocksAboveAndBelowAndEverythingWaits) {
    // Row 1 is full and holds a width-3 break block; a width-2 block sits on its first two
    // cells and a width-4 block under it.
    placeBoard({"44440000", "33322111", "22000000"});
    Block* breaker = nullptr;
    for (auto& b : scene->blocks)
        if (b->row == 1 && b->width == 3) breaker = b.get();
    ASSERT_NE(breaker, nullptr);
    markBreakBlock(breaker);
    const size_t nodesBefore = scene->gameRoot->getChildren().size();

    EXPECT_EQ(scene->checkElimination(), 1);
    EXPECT_EQ(scene->score, 14) << "1 x 1 x 1 x L x (6 + 8)";
    EXPECT_TRUE(scene->isBreakingActionRunning);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"res/sound/boom.mp3"});
    EXPECT_EQ(row(0), "00000000");
    EXPECT_EQ(row(1), "00000000");
    EXPECT_EQ(row(2), "00000000");
    EXPECT_TRUE(scene->blocks.empty());

    frames(41);  // 0.683 s: everything still there
    EXPECT_TRUE(scene->isBreakingActionRunning);
    EXPECT_EQ(scene->gameRoot->getChildren().size(), nodesBefore);
    frames(1);  // 0.7 s: the flag drops and the delayed eliminations start
    EXPECT_FALSE(scene->isBreakingActionRunning);
    frames(20);  // + 0.1 s delay + 7/30 s fade
    EXPECT_EQ(scene->gameRoot->getChildren().size(), nodesBefore - 7) << "the row's five blocks and the two taken";
    // 3 bursts per cell of every eliminated block.
    EXPECT_EQ(scene->particleBurstCount, 3 * (8 + 4 + 2));
}

TEST_F(ClearingTest, AnExplosionThatOpensAFullRowAboveKeepsItFromClearing) {
    // Row 0 full with a break block under a block of the also-full row 1.
    placeBoard({"33311111", "11111111"});
    for (auto& b : scene->blocks)
        if (b->row == 0 && b->width == 3) markBreakBlock(b.get());
    EXPECT_EQ(scene->checkElimination(), 1);
    EXPECT_EQ(row(1), "00011111") << "the three taken blocks left row 1, which was then no longer full";
}

TEST_F(ClearingTest, TheBestScoreIsReachedOnlyFromBelow) {
    placeBoard({"11111111"});
    scene->score = 40;
    scene->highScore = 45;
    scene->checkElimination();
    // 40 + 8 = 48 passes the old best of 45, and the best takes the new total rather than stopping
    // at the old mark.
    EXPECT_EQ(scene->highScore, 48);
    EXPECT_EQ(scene->bestLabel->getString(), "48");
    frames(61);
    const auto sounds = takeSounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "res/sound/reach_highscore.mp3"), sounds.end());
    EXPECT_EQ(scene->newRecordTimeline->getPlayLog().size(), 2u) << "parked, then played once";

    // With a best of 0 the best is never reached, but it follows the score.
    placeBoard({"11111111"});
    // The first wave raised the combo to 1, which would double the 8 points expected below.
    scene->comboCount = 0;
    scene->score = 0;
    scene->highScore = 0;
    scene->checkElimination();
    EXPECT_EQ(scene->highScore, 8);
    frames(61);
    EXPECT_EQ(scene->newRecordTimeline->getPlayLog().size(), 2u);
}

TEST_F(ClearingTest, NoPointsDuringTheTutorial) {
    placeBoard({"11111111"});
    scene->gameState = TutorialStep2;
    scene->checkElimination();
    EXPECT_EQ(scene->score, 0);
    EXPECT_EQ(row(0), "00000000");
}

TEST_F(ClearingTest, LongCombosToggleTheFixedRunChance) {
    scene->fixedChance = 30;
    // The combo is never reset, so it grows by one each wave. From the fifth wave on, a chance
    // above 0 drops to 0 and a chance of 0 becomes 10; the starting 30 does not come back.
    const int expected[] = {30, 30, 30, 30, 0, 10, 0};
    for (int wave = 0; wave < 7; ++wave) {
        placeBoard({"11111111"});
        scene->checkElimination();
        EXPECT_EQ(scene->fixedChance, expected[wave]) << "after wave " << wave + 1;
    }
}

TEST_F(ClearingTest, ACombosRefillDependsOnTheStackHeight) {
    placeBoard({"11111111", "10000000", "10000000", "10000000", "10000000", "10000000"});
    scene->comboCount = 1;
    scene->checkElimination();
    // Clearing row 0 does not lower the stack, since no gravity runs: the top block still stands
    // in row 5, which makes a height of 6. One more row turns the refill off.
    EXPECT_TRUE(scene->addRowPending) << "H = 6 after the wave";
    scene->addRowPending = false;
    placeBoard({"11111111", "10000000", "10000000", "10000000", "10000000", "10000000", "10000000"});
    scene->comboCount = 1;
    scene->checkElimination();
    EXPECT_FALSE(scene->addRowPending) << "H = 7";
}

TEST_F(ClearingTest, TheScoreLabelShowsTheTotalThenRollsUpInDecimalSteps) {
    scene->score = 100;
    scene->highScore = 100000;
    // The score was written straight into the field, so the label is brought to the same value by
    // hand.
    scene->scoreLabel->setString("100");
    scene->addScore(35);
    std::vector<std::string> shown{scene->scoreLabel->getString()};
    for (int step = 0; step < 8; ++step) {
        frames(3);  // 0.05 s
        shown.push_back(scene->scoreLabel->getString());
    }
    // The full total shows first, then the label drops back and climbs by tens, by 11 from 120 to
    // 131, and then by ones. The repeated 135 shows that it stops at the total.
    EXPECT_EQ(shown, (std::vector<std::string>{"135", "110", "120", "131", "132", "133", "134", "135", "135"}));
}

TEST_F(ClearingTest, EveryRowClearedDuringAnExplosionGetsItsOwnFlash) {
    // Row 1 holds the break block, so the whole wave waits; row 0 is cleared first.
    placeBoard({"11111111", "33311111", "10000000"});
    for (auto& b : scene->blocks)
        if (b->row == 1 && b->width == 3) markBreakBlock(b.get());
    const int first = scene->eliminateEffectIndex;
    ASSERT_EQ(scene->checkElimination(), 2);
    frames(46);  // 0.75 s later
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(scene->eliminateTimelines[static_cast<size_t>((first + k) % 10)]->getPlayLog().back(), "0-65") << "row " << k;
    frames(60);
    for (int k = 0; k < 2; ++k) EXPECT_FALSE(scene->eliminateEffects[static_cast<size_t>((first + k) % 10)]->isVisible()) << "row " << k;
}
