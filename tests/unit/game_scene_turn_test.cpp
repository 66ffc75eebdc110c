// The turn driver on the real scene under virtual time: pushes due to moves, the low stack
// and the score, the order of its tests, and the end of the game.
#include "game_scene_fixture.h"

using namespace engine;

class TurnTest : public GameSceneTest {
protected:
    // Runs until the board is at rest with nothing due (or the time runs out).
    void settle(double seconds = 5) { Director::instance().advance(seconds); }
};

TEST_F(TurnTest, AnEmptyBoardInNormalPlayFillsToThreeRows) {
    start();
    settle();
    EXPECT_EQ(scene->getMaxRow(), 3);
}

TEST_F(TurnTest, TheScoreDemandsAHigherStack) {
    struct Case {
        int roundCount, score, height;
    };
    // roundCount as the game counts it (the stored value + 1 at start).
    const Case cases[] = {{5, 250, 4}, {5, 301, 6}, {2, 500, 4}, {2, 501, 4}, {2, 1001, 5}, {2, 3001, 6}};
    for (const Case& c : cases) {
        store->setInt(rules::keys::roundCount, c.roundCount - 1);
        store->setInt(rules::keys::savedScore, c.score);
        store->setInt(rules::keys::highScore, 100000);
        // Four rows that no incoming row can complete: column 7 stays empty.
        storeBoard({"11111110", "11111110", "11111110", "11111110"});
        start();
        scene->fixedChance = 0;
        scene->isFixedMode = false;
        settle(20);
        EXPECT_GE(scene->getMaxRow(), c.height) << c.roundCount << "/" << c.score;
        if (c.height == 4) {
            EXPECT_EQ(scene->getMaxRow(), 4) << c.roundCount << "/" << c.score << ": nothing is pushed until a move";
        }
        scene->removeFromParent();
        Director::instance().reset();
        scene.reset();
    }
}

TEST_F(TurnTest, NothingHappensWhileABlockIsHeld) {
    storeBoard({"22033322"});
    start();
    Director::instance().touchDispatcher().touchBegan(1, scene->geometry.cellPos[0][0]);
    ASSERT_NE(scene->pressingBlock, nullptr);
    settle(2);
    EXPECT_EQ(scene->getMaxRow(), 1) << "the low-stack rule waits for the release";
    Director::instance().touchDispatcher().touchEnded(1, scene->geometry.cellPos[0][0]);
    settle(10);
    EXPECT_GE(scene->getMaxRow(), 3);
}

TEST_F(TurnTest, AMoveThatClearsTheWholeBoardBringsThreeRowsTogether) {
    storeBoard({"22033311", "10000000"});
    start();
    stopTurnDriver();
    scene->fixedChance = 0;
    scene->isFixedMode = false;
    // Move the width-1 block of row 1 over the gap at column 2: it falls and completes row 0.
    drag(1, 0, 2);
    ASSERT_TRUE(scene->addRowPending);
    scene->stepTurn(0);  // the fall
    frames(16);
    scene->stepTurn(0);  // the wave: the board is empty
    ASSERT_EQ(scene->getMaxRow(), 0);
    scene->preData = {11, 0, 0, 0, 0, 0, 0, 0};
    scene->stepTurn(0);  // due row (H = 1), a second one 0.01 s later, and the low-stack row now
    EXPECT_EQ(scene->getMaxRow(), 2);
    EXPECT_TRUE(scene->addingRow);
    frames(1);
    EXPECT_EQ(scene->getMaxRow(), 3);
    EXPECT_FALSE(scene->addingRow);
}

TEST_F(TurnTest, AFullBoardAtRestEndsTheGameAndStoresTheBest) {
    std::vector<std::string> rows(10, "11000000");
    storeBoard(rows);
    store->setInt(rules::keys::savedScore, 70);
    store->setInt(rules::keys::highScore, 90);
    start();
    frames(6);
    EXPECT_EQ(scene->gameState, Over);
    EXPECT_EQ(store->getInt(rules::keys::highScore, 0), 90);
    EXPECT_NE(std::find(hostCalls.begin(), hostCalls.end(), "reportHighScoreToGameCenter 90"), hostCalls.end());
    EXPECT_NE(std::find(logs.lines.begin(), logs.lines.end(), "GameScene::gameOver()"), logs.lines.end());
    const size_t plays = logs.lines.size();
    frames(60);
    EXPECT_EQ(logs.lines.size(), plays) << "once over, the turn driver does nothing";
}

TEST_F(TurnTest, AFullTopRowThatClearsDoesNotEndTheGame) {
    // Every row holds a block, but the top row's last block drops down the empty column
    // and completes row 0: the clearing comes before the end-of-game test.
    std::vector<std::string> rows(9, "11111110");
    rows.push_back("11111111");
    storeBoard(rows);
    start();
    stopTurnDriver();
    ASSERT_EQ(scene->getEmptyRowCount(), 0);
    frames(29);
    scene->stepTurn(0);
    EXPECT_EQ(scene->gameState, Playing);
    EXPECT_EQ(scene->score, 8);
}

// One busy rule holds the turn driver, a pick-up and the undo button alike, whatever keeps
// the board at work; and tools see the board busy then too.
TEST_F(TurnTest, OneBusyRuleHoldsTheTurnThePickUpAndTheUndo) {
    store->setInt(rules::keys::itemReturn, 3);
    storeBoard({"22033300", "10000000"});
    start();
    stopTurnDriver();
    drag(1, 0, 2);  // a move to undo
    scene->addRowPending = false;  // keep the turn from bringing a row in
    frames(30);
    scene->stepTurn(0);  // the fall
    frames(30);
    ASSERT_FALSE(scene->gameIsBusy());
    const struct {
        const char* why;
        GameScene::Busy busy;
        std::function<void(bool)> set;
    } cases[] = {
        {"a block on its way", GameScene::Busy::Moving, [this](bool on) { scene->blocks.front()->isMoving = on; }},
        {"an explosion's glow", GameScene::Busy::Effect, [this](bool on) { scene->isBreakingActionRunning = on; }},
        {"a row pushed a moment later", GameScene::Busy::Effect, [this](bool on) { scene->addingRow = on; }},
        {"a continue's blink", GameScene::Busy::Effect, [this](bool on) { scene->isRelifing = on; }},
    };
    for (const auto& c : cases) {
        c.set(true);
        EXPECT_EQ(scene->busyState(), c.busy) << c.why;
        EXPECT_TRUE(scene->gameIsBusy()) << c.why;
        const rules::Grid before = scene->map;
        scene->stepTurn(0);
        EXPECT_EQ(scene->map, before) << c.why << ": the turn waits";
        Director::instance().touchDispatcher().touchBegan(1, scene->geometry.cellPos[0][0]);
        EXPECT_EQ(scene->pressingBlock, nullptr) << c.why << ": no pick-up";
        Director::instance().touchDispatcher().touchEnded(1, scene->geometry.cellPos[0][0]);
        scene->backPressed();
        EXPECT_FALSE(scene->lastStepUsed) << c.why << ": no undo";
        c.set(false);
    }
    EXPECT_FALSE(scene->isBusy());
    scene->backPressed();
    EXPECT_TRUE(scene->lastStepUsed) << "at rest the undo is taken";
}

// A touch closes the pause panel while blocks are still on their way, but not during an
// effect (an explosion, a push still to come, a continue).
TEST_F(TurnTest, ATouchClosesThePausePanelUnlessAnEffectPlays) {
    storeBoard({"22033300"});
    start();
    stopTurnDriver();
    frames(30);
    const struct {
        const char* why;
        std::function<void(bool)> set;
        bool closes;
    } cases[] = {
        {"at rest", [](bool) {}, true},
        {"a block on its way", [this](bool on) { scene->blocks.front()->isMoving = on; }, true},
        {"an explosion's glow", [this](bool on) { scene->isBreakingActionRunning = on; }, false},
        {"a row pushed a moment later", [this](bool on) { scene->addingRow = on; }, false},
    };
    for (const auto& c : cases) {
        scene->isPaused = true;
        c.set(true);
        Director::instance().touchDispatcher().touchBegan(1, scene->geometry.cellPos[0][0]);
        Director::instance().touchDispatcher().touchEnded(1, scene->geometry.cellPos[0][0]);
        EXPECT_EQ(scene->isPaused, !c.closes) << c.why;
        EXPECT_EQ(scene->pressingBlock, nullptr) << c.why;
        c.set(false);
    }
}
