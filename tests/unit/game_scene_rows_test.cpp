// Incoming rows on the real scene: library selection, preview generation, fixed runs, the
// push with its timing, break marks and the danger warning.
#include <set>

#include "Classes/rules/fixed_rows.h"
#include "Classes/rules/pattern_library.h"
#include "Classes/rules/preview_cell.h"
#include "game_scene_fixture.h"

using namespace engine;

// Sets the scene's fields by hand and calls its generation and push methods directly, so that a
// test controls what comes in. SetUp starts a game, stops the turn driver so that it brings no
// rows of its own, and takes the sounds of the start so that a later takeSounds lists what the
// test caused. flushPreData fills preData; addPreDataToBoard puts it on the board as row 0 and
// then generates the row after it.
class RowsTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        start();
        stopTurnDriver();
        takeSounds();
    }
    // Leaves out colours and break marks, so a generated row compares equal to a library pattern
    // of the same widths.
    rules::RowPattern widths() const { return rules::previewWidthRow(scene->preData); }
};

TEST_F(RowsTest, LibrarySelection) {
    struct Case {
        int roundCount, highScore, score;
        bool hard;
    };
    const Case cases[] = {
        {2, 1200, 1100, false},  // first games: always normal
        {5, 1200, 840, true},    // 70 % of a best of at least 1000
        {5, 1200, 839, false},
        {5, 999, 999, false},
    };
    for (const Case& c : cases) {
        scene->roundCount = c.roundCount;
        scene->highScore = c.highScore;
        scene->score = c.score;
        scene->initConfigData();
        EXPECT_EQ(scene->isHardMode, c.hard) << c.roundCount << " " << c.highScore << " " << c.score;
        if (c.roundCount <= 3) {
            EXPECT_EQ(scene->fixedChance, 30);
        }
    }
    // From the 30th game on, the hard library comes up about 30 times in 101 anyway.
    scene->roundCount = 30;
    scene->highScore = 0;
    scene->score = 0;
    int hard = 0;
    for (int i = 0; i < 2000; ++i) {
        scene->initConfigData();
        hard += scene->isHardMode;
    }
    EXPECT_NEAR(hard / 2000.0, 30.0 / 101, 0.04);
}

TEST_F(RowsTest, RandomRowsComeFromTheLevelsBandAndNeverRepeatThePreviousPattern) {
    scene->fixedChance = 0;
    scene->isFixedMode = false;
    scene->initConfigData();
    scene->roundCount = 5;
    scene->isHardMode = false;  // the normal library
    auto indexOf = [](const rules::RowPattern& p, int lo, int hi) {
        for (int i = lo; i <= hi; ++i)
            if (rules::normalPatterns[static_cast<size_t>(i)] == p) return i;
        return -1;
    };
    rules::RowPattern previous{};
    int lowerBand = 0;
    for (int score : {0, 900}) {
        scene->score = score;
        for (int i = 0; i < 400; ++i) {
            scene->flushPreData();
            const rules::RowPattern w = widths();
            if (score == 0) {
                EXPECT_GE(indexOf(w, 0, 14), 0);
            } else if (indexOf(w, 39, 55) < 0) {
                ++lowerBand;
            }
            if (i > 0) {
                EXPECT_NE(w, previous) << "twice the same pattern";
            }
            previous = w;
        }
    }
    EXPECT_GT(lowerBand, 10);
    EXPECT_LT(lowerBand, 90) << "about 100 in 1001 of level-4 rows come from a lower band";
}

TEST_F(RowsTest, AFixedRunServesFourRowsOfItsGroupInOrderWithoutBreakBlocks) {
    scene->isFixedMode = false;
    const int group = scene->enterFixedMode();
    ASSERT_GE(group, 1);
    ASSERT_LE(group, 11);
    const int first = rules::fixedGroupFirstRow(group);
    placeBoard({});
    scene->flushPreData();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(widths(), rules::fixedRows[static_cast<size_t>(first + i)]) << "row " << i + 1;
        // The fourth row stays unpushed, since a push would generate the fifth at once and end the
        // run before the check below.
        if (i == 3) break;
        for (int& v : scene->preData)
            if (v) v = v % 100 + 100;  // every cell marked
        scene->addPreDataToBoard();  // pushes, then serves the next row
        for (auto& b : scene->blocks) EXPECT_FALSE(b->isBreakBlock) << "no break blocks from a fixed run";
        placeBoard({});
    }
    EXPECT_TRUE(scene->isFixedMode);
    scene->flushPreData();
    EXPECT_FALSE(scene->isFixedMode) << "the fifth generation ends the run with a random row";
    EXPECT_EQ(scene->fixedIndex, 0);
}

TEST_F(RowsTest, NoRunStartsWithTheHardLibraryOrAChanceOfZero) {
    scene->isFixedMode = false;
    // The two halves swap the obstacle: first the hard flag stands against a full chance, then a
    // zero chance stands alone.
    scene->fixedChance = 100;
    scene->isHardMode = true;
    for (int i = 0; i < 100; ++i) scene->flushPreData();
    EXPECT_FALSE(scene->isFixedMode);
    scene->isHardMode = false;
    scene->fixedChance = 0;
    for (int i = 0; i < 100; ++i) scene->flushPreData();
    EXPECT_FALSE(scene->isFixedMode);
}

TEST_F(RowsTest, APushMovesEveryBlockUpAndTheNewRowGrowsInOverAFifthOfASecond) {
    placeBoard({"22033322"});
    scene->isFixedMode = false;
    // A cell holds the width in its tens and the colour in its units, plus 100 for a break mark:
    // 132 is a marked block of width 3 and colour 2. A block repeats its value in each cell it
    // covers.
    scene->preData = {132, 32, 32, 0, 21, 21, 14, 0};
    scene->addPreDataToBoard();
    EXPECT_EQ(row(0), "33302210");
    EXPECT_EQ(row(1), "22033322");
    ASSERT_EQ(scene->blocks.size(), 3u + 3u);
    // The new row sits at the front of the list, right to left.
    EXPECT_EQ(scene->blocks[0]->width, 1);
    EXPECT_EQ(scene->blocks[2]->width, 3);
    EXPECT_TRUE(scene->blocks[2]->isBreakBlock);
    EXPECT_EQ(scene->blocks[2]->color, 2);
    // At 60 frames a second 11 frames are 0.183 s, still inside the push; the twelfth reaches 0.2
    // s and ends it.
    frames(11);
    EXPECT_TRUE(scene->blocksIsRunningAction());
    frames(1);
    EXPECT_FALSE(scene->blocksIsRunningAction());
    for (auto& b : scene->blocks) {
        EXPECT_FLOAT_EQ(b->getScaleY(), 1.0f);
        EXPECT_NEAR(b->getPositionY(), scene->geometry.cellPos[static_cast<size_t>(b->row)][0].y, 1e-3);
    }
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"res/sound/add_block.mp3"});
}

TEST_F(RowsTest, TwoPushesWithinAFifthOfASecondGiveOnePushSoundAndAddUp) {
    placeBoard({"22033322"});
    scene->addPreDataToBoard();
    // One frame leaves the first push unfinished, so the old blocks must still end two rows up,
    // not short of their row.
    frames(1);
    scene->addPreDataToBoard();
    frames(30);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"res/sound/add_block.mp3"});
    for (auto& b : scene->blocks)
        EXPECT_NEAR(b->getPositionY(), scene->geometry.cellPos[static_cast<size_t>(b->row)][0].y, 1e-3) << "row " << b->row;
}

TEST_F(RowsTest, TheDangerWarningPlaysOnEveryPushTheAlarmOnceIn30Seconds) {
    // Eight rows and the pushed one fill nine of the ten, leaving the single empty row that brings
    // the warning.
    std::vector<std::string> eight(8, "11000000");
    placeBoard(eight);
    scene->preData = {11, 0, 0, 0, 0, 0, 0, 0};
    const size_t plays = scene->warningTimeline->getPlayLog().size();
    scene->addPreDataToBoard();
    EXPECT_EQ(scene->warningTimeline->getPlayLog().size(), plays + 1);
    EXPECT_EQ(scene->warningTimeline->getPlayLog().back(), "0-240");
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"res/sound/alarm.mp3"});

    frames(600);  // 10 s later, again one empty row
    // Drops what the ten seconds played, so the next check hears the second push alone.
    takeSounds();
    placeBoard(eight);
    scene->preData = {11, 0, 0, 0, 0, 0, 0, 0};
    scene->addPreDataToBoard();
    EXPECT_EQ(scene->warningTimeline->getPlayLog().size(), plays + 2);
    frames(13);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"res/sound/add_block.mp3"}) << "no alarm within 30 s";

    // 600 + 13 + 1200 frames make 1813, just past the 1800 that 30 s take.
    frames(60 * 20);  // 30 s after the alarm
    placeBoard(eight);
    scene->preData = {11, 0, 0, 0, 0, 0, 0, 0};
    scene->addPreDataToBoard();
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"res/sound/alarm.mp3"});
}

TEST_F(RowsTest, ThePreviewShowsOnePictureAtEachBlocksFirstCell) {
    // The 24 lies under the second cell of the width-2 block begun by 22, so it gets no picture
    // despite its other colour.
    scene->preData = {22, 24, 0, 131, 131, 131, 15, 0};
    scene->showPreview();
    const bool visible[8] = {true, false, false, true, false, false, true, false};
    for (size_t c = 0; c < 8; ++c) EXPECT_EQ(scene->previewSprites[c]->isVisible(), visible[c]) << c;
    EXPECT_EQ(scene->previewSprites[3]->getSpriteFrameName(), "next_3.png");
    // Half a cell of a picture three cells wide: the anchor sits at the middle of the block's
    // first cell.
    EXPECT_FLOAT_EQ(scene->previewSprites[3]->getAnchorPoint().x, 0.5f / 3);
    EXPECT_FLOAT_EQ(scene->previewSprites[0]->getScaleX(), 0.72f);
}
