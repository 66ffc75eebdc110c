// Counters, scores and items read back from the store near INT_MAX or below zero: additions
// stop at INT_MAX, negative values read as 0.
#include <climits>

#include "engine/wall_clock.h"
#include "game_scene_fixture.h"

using namespace engine;

namespace {

class StoredCountsTest : public ReturningPlayerTest {
protected:
    // The next start is a new process's scene.
    void leaveScene() {
        scene->removeFromParent();
        Director::instance().reset();
        scene.reset();
    }
};

// One more game started, finished or finished on the best: the stored count after it.
struct CountCase {
    int stored;
    int after;
};
const CountCase kCountCases[] = {
    {INT_MAX, INT_MAX},         // stays at the top instead of wrapping to INT_MIN
    {INT_MAX - 1, INT_MAX},
    {INT_MAX - 2, INT_MAX - 1},
    {-1, 1},                    // a negative count reads as none
    {INT_MIN, 1},
    {0, 1},
};

TEST_F(StoredCountsTest, GameCountsStopAtTheTopAndNegativeOnesCountFromZero) {
    for (const CountCase& c : kCountCases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        store->setInt(rules::keys::roundCount, c.stored);
        store->setInt(rules::keys::gameoverCount, c.stored);
        store->setInt(rules::keys::highScoreCount, c.stored);
        start();
        stopTurnDriver();
        EXPECT_EQ(scene->roundCount, c.after) << "a game starts";
        EXPECT_EQ(store->getInt(rules::keys::roundCount, 0), c.after);

        scene->score = scene->highScore = 300;  // the game ends on the best
        scene->realOver(true);
        EXPECT_EQ(store->getInt(rules::keys::gameoverCount, 0), c.after);
        EXPECT_EQ(scene->getGameOverCount(), c.after);
        EXPECT_EQ(store->getInt(rules::keys::highScoreCount, 0), c.after);
        leaveScene();
    }
}

TEST_F(StoredCountsTest, TheScoreStopsAtTheTopAndANegativeOneStartsAtZero) {
    struct Case {
        int storedScore, storedBest;
        int score, best;  // read at start
        int points;
        int after;  // the score after the points; the best is the higher of it and the best
    };
    const Case cases[] = {
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, 8, INT_MAX},
        {INT_MAX - 5, INT_MAX, INT_MAX - 5, INT_MAX, 8, INT_MAX},
        {INT_MAX - 8, INT_MAX - 100, INT_MAX - 8, INT_MAX - 100, 8, INT_MAX},
        {INT_MAX - 9, 0, INT_MAX - 9, 0, 8, INT_MAX - 1},
        {-7, -9, 0, 0, 8, 8},
        {INT_MIN, INT_MIN, 0, 0, 8, 8},
        {-1, 500, 0, 500, 8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored score " + std::to_string(c.storedScore) + ", best " + std::to_string(c.storedBest));
        store->setInt(rules::keys::savedScore, c.storedScore);
        store->setInt(rules::keys::highScore, c.storedBest);
        start();
        stopTurnDriver();
        EXPECT_EQ(scene->score, c.score);
        EXPECT_EQ(scene->highScore, c.best);

        scene->addScore(c.points);
        EXPECT_EQ(scene->score, c.after);
        EXPECT_EQ(scene->highScore, std::max(c.after, c.best));
        frames(60);  // the label counts up to the score, never past it or below zero
        EXPECT_EQ(scene->scoreLabel->getString(), std::to_string(c.after));

        scene->saveGame();
        EXPECT_EQ(store->getInt(rules::keys::savedScore, -1), c.after);
        EXPECT_EQ(store->getInt(rules::keys::highScore, -1), std::max(c.after, c.best));
        leaveScene();
    }
}

TEST_F(StoredCountsTest, StoredItemsBelowZeroReadAsNoneAndARefillNeverWraps) {
    struct Case {
        int stored, read, refilled;
    };
    const Case cases[] = {{INT_MAX, INT_MAX, 5}, {INT_MAX - 2, INT_MAX - 2, 5}, {-3, 0, 3}, {INT_MIN, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        store->setInt(rules::keys::itemReturn, c.stored);
        store->setInt(rules::keys::itemTip, c.stored);
        start();
        EXPECT_EQ(scene->backNum, c.read);
        EXPECT_EQ(scene->tipsNum, c.read);
        for (RewardPurpose purpose : {RewardPurpose::UndoRefill, RewardPurpose::HintRefill}) {
            scene->rewardPurpose = purpose;
            scene->rewardedClosed(true);
        }
        EXPECT_EQ(scene->backNum, c.refilled);
        EXPECT_EQ(scene->tipsNum, c.refilled);
        EXPECT_EQ(store->getInt(rules::keys::itemReturn, -1), c.refilled);
        EXPECT_EQ(store->getInt(rules::keys::itemTip, -1), c.refilled);
        leaveScene();
    }
}

}  // namespace
