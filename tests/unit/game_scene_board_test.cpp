// Sliding and gravity on the real scene: drag limits, snapping, moves versus non-moves,
// refusals, the tutorial's restriction, the ordering of blocks and the assertion reports.
#include <functional>

#include "game_scene_fixture.h"

using namespace engine;

class BoardTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        start();
        stopTurnDriver();
        takeSounds();
    }
    Block* blockAt(int r, int c) {
        for (auto& b : scene->blocks)
            if (scene->spriteCell(b.get()) == rules::CellIndex{c, r}) return b.get();
        return nullptr;
    }
    void touchDown(Vec2 p) { Director::instance().touchDispatcher().touchBegan(1, p); }
    void touchMove(float dx) {
        at.x += dx;
        Director::instance().touchDispatcher().touchMoved(1, at);
    }
    void touchUp() { Director::instance().touchDispatcher().touchEnded(1, at); }
    Vec2 at;
};

TEST_F(BoardTest, DragLimitsStopAtTheFirstObstacleOrTheEdge) {
    placeBoard({"22000100"});
    Block* b = blockAt(0, 0);
    ASSERT_NE(b, nullptr);
    touchDown(scene->geometry.cellPos[0][0]);
    EXPECT_EQ(scene->pressingBlock, b);
    EXPECT_FLOAT_EQ(scene->leftEdge, b->getPositionX());
    // The width-2 block covers columns 0 and 1, and columns 2 to 4 are free before the block in
    // column 5, which leaves three cells of travel.
    EXPECT_NEAR(scene->rightEdge, b->getPositionX() + 3 * rules::kCellSize, 1e-3);
    EXPECT_EQ(row(0), "00000100") << "the held block is out of the grid";
    touchUp();

    placeBoard({"13331000"});
    // Column 2 is the middle of the width-3 block in columns 1 to 3: a block can be taken by any
    // of these cells, not just its first. Its neighbours in columns 0 and 4 leave no travel.
    touchDown(scene->geometry.cellPos[0][2]);
    EXPECT_FLOAT_EQ(scene->leftEdge, scene->rightEdge) << "boxed in: it can be held but not moved";
    touchUp();
}

TEST_F(BoardTest, SnappingAndTheMoveRule) {
    struct Case {
        float cells;
        int landsOn;
        bool move;
    };
    // The landing column is the nearest one, with a half going to the right: 0 + 0.5 lands on 1,
    // while 2 - 0.5 = 1.5 goes back to 2 and so is no move. A drag of 9 cells is held at the last
    // column, 7.
    const Case cases[] = {
        {0.49f, 0, false}, {0.5f, 1, true}, {-0.5f, 2, false}, {2.6f, 3, true}, {9.0f, 7, true}, {1.4f, 1, true},
    };
    for (const Case& c : cases) {
        // A leftward drag starts from column 2 so that it has room and the edge does not decide
        // the result.
        const int start = c.cells < 0 ? 2 : 0;
        placeBoard({c.cells < 0 ? "00100000" : "10000000"});
        // An earlier case that was a move leaves both flags set, which would make a later non-move
        // look like a move.
        scene->addRowPending = false;
        scene->hasLastStep = false;
        takeSounds();
        drag(0, start, c.cells);
        EXPECT_NE(blockAt(0, c.landsOn), nullptr) << c.cells;
        EXPECT_EQ(scene->map[0][static_cast<size_t>(c.landsOn)], 1) << c.cells;
        EXPECT_EQ(scene->addRowPending, c.move) << c.cells;
        EXPECT_EQ(scene->hasLastStep, c.move) << c.cells;
        const auto sounds = takeSounds();
        // A release on the starting column still gives one sound; a real move adds a second.
        EXPECT_EQ(sounds.size(), c.move ? 2u : 1u) << c.cells;
        EXPECT_EQ(scene->pressingBlock, nullptr);
    }
}

// The release is the model's drop: a move is its Moved event for the sprite's block, a
// release in place is none; and the pick-up starts a new chain either way.
TEST_F(BoardTest, TheReleaseIsTheModelsDropAndThePickUpStartsAChain) {
    const struct {
        double cells;
        bool move;
    } cases[] = {{2, true}, {0.3, false}, {-1, false}};
    for (const auto& c : cases) {
        placeBoard({"22000000", "10000000"});
        Block* block = blockAt(1, 0);
        ASSERT_NE(block, nullptr);
        scene->comboCount = 3;
        scene->eliminateLevel = 4;
        const std::vector<rules::GameBlock> before = scene->model.blocks;
        drag(1, 0, c.cells);
        EXPECT_EQ(scene->comboCount, 0) << c.cells;
        EXPECT_EQ(scene->eliminateLevel, 0) << c.cells;
        const bool moved = scene->modelEvents.size() == 1 && scene->modelEvents[0] == rules::Event{rules::Moved{block->id, 1, 0, 2}};
        EXPECT_EQ(moved, c.move) << c.cells;
        EXPECT_EQ(scene->modelEvents.empty(), !c.move) << c.cells;
        if (c.move) {
            EXPECT_EQ(scene->model.undoBlocks, before) << "the board before the move, each block by its id";
        }
        EXPECT_EQ(block->col, scene->model.blocks[static_cast<size_t>(scene->model.indexOf(block->id))].col) << c.cells;
    }
}

TEST_F(BoardTest, AMoveKeepsTheBoardBeforeItForUndo) {
    placeBoard({"22000000", "10000000"});
    drag(1, 0, 2);
    // Nothing lies under column 2, yet the block stays in row 1, because gravity does not run with
    // the turn driver stopped.
    EXPECT_EQ(row(1), "00100000");
    EXPECT_EQ(scene->undoMap[1], (rules::RowPattern{1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(scene->lastStepUsed);
}

TEST_F(BoardTest, TouchesAreRefusedWhileTheBoardIsBusyOrTheGameIsOver) {
    placeBoard({"10000000"});
    const Vec2 cell = scene->geometry.cellPos[0][0];
    struct Case {
        const char* why;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"explosion", [&] { scene->isBreakingActionRunning = true; }},
        {"adding a row", [&] { scene->addingRow = true; }},
        {"continue clearing", [&] { scene->isRelifing = true; }},
        {"waiting", [&] { scene->gameState = Waiting; }},
        {"over", [&] { scene->gameState = Over; }},
        {"moving", [&] { scene->blocks[0]->isMoving = true; }},
    };
    for (const Case& c : cases) {
        c.set();
        touchDown(cell);
        EXPECT_EQ(scene->pressingBlock, nullptr) << c.why;
        touchUp();
        // The cases share one scene, so each state is undone before the next. Otherwise a refusal
        // could come from an earlier case's flag.
        scene->isBreakingActionRunning = scene->addingRow = scene->isRelifing = false;
        scene->gameState = Playing;
        scene->blocks[0]->isMoving = false;
    }
    // A touch while paused closes the pause panel and takes nothing.
    scene->isPaused = true;
    touchDown(cell);
    EXPECT_FALSE(scene->isPaused);
    EXPECT_EQ(scene->pressingBlock, nullptr);
    EXPECT_EQ(scene->mainTimeline->getPlayLog().back(), "90-120");
    touchUp();
}

TEST_F(BoardTest, InTheTutorialOnlyTheShownBlockMovesAndOnlyOntoItsTarget) {
    placeBoard({"22000333", "33300000"});
    // The tutorial step picks its block by list position, so the list is put in order before
    // blocks[2] is read.
    scene->orderBlocks();
    scene->gameState = TutorialStep1;
    // Step 1 allows list position 2 only.
    Block* allowed = scene->blocks[2].get();
    const Vec2 other = scene->blocks[0]->getPosition();
    touchDown(other);
    EXPECT_EQ(scene->pressingBlock, nullptr);
    touchUp();
    at = allowed->getPosition();
    touchDown(at);
    EXPECT_EQ(scene->pressingBlock, allowed);
    // One cell to the right would count as a move in normal play. Here the step must stay where it
    // is and no row may be queued.
    touchMove(rules::kCellSize);  // not onto row 1, column 3
    touchUp();
    EXPECT_EQ(scene->gameState, TutorialStep1) << "a release off the target is no step";
    EXPECT_EQ(scene->addRowPending, false);
}

TEST_F(BoardTest, GravityDropsBlocksAsFarAsAllTheirCellsAllow) {
    placeBoard({"11100000", "00000000", "00000000", "03330000", "00000000", "00000000", "10000000"});
    EXPECT_TRUE(scene->check());
    // The width-3 block stops on the two cells of row 0 under it; the width-1 block of row 6
    // comes down the empty column onto row 0 in the same pass.
    EXPECT_EQ(row(0), "11100000");
    EXPECT_EQ(row(1), "13330000");
    EXPECT_EQ(row(3), "00000000");
    EXPECT_EQ(row(6), "00000000");
    // check() writes the settled grid at once while the blocks are still travelling. These frames
    // let them arrive before the board is asked again.
    frames(40);
    EXPECT_FALSE(scene->check()) << "at rest";
}

TEST_F(BoardTest, AWideBlockOverAPartlyEmptyRowStays) {
    placeBoard({"11111111", "11011000", "00000000", "00000000", "33300000"});
    // Row 3 is empty under all three cells, row 1 holds two of them: it falls to row 2.
    scene->check();
    EXPECT_EQ(row(2), "33300000");
    frames(30);
    placeBoard({"11111111", "11011000", "33300000"});
    EXPECT_FALSE(scene->check()) << "row 1 is empty only under one of its cells";
}

TEST_F(BoardTest, StackedBlocksFallTogetherInOnePass) {
    // Each width-2 block falls two rows, from 3, 4 and 5 to 1, 2 and 3. That takes lower blocks
    // being moved first: a block in row 4 tested while row 3 was still filled would not fall at
    // all.
    placeBoard({"10000000", "00000000", "00000000", "22000000", "22000000", "22000000"});
    EXPECT_TRUE(scene->check());
    EXPECT_EQ(row(1), "22000000");
    EXPECT_EQ(row(2), "22000000");
    EXPECT_EQ(row(3), "22000000");
    EXPECT_EQ(row(4), "00000000");
}

TEST_F(BoardTest, NullBlocksAreReportedAndIgnored) {
    logs.lines.clear();
    scene->pickUpBlock(nullptr);
    scene->dropBlock(nullptr);
    ASSERT_EQ(logs.lines.size(), 4u);
    EXPECT_EQ(logs.lines[0], "Assert failed: pressingBlock must not be nullptr");
    EXPECT_NE(logs.lines[1].find("Classes/GameScene"), std::string::npos);
    EXPECT_NE(logs.lines[1].find("pickUpBlock"), std::string::npos);
    EXPECT_EQ(logs.lines[2], "Assert failed: pressingBlock must not be nullptr");
    EXPECT_NE(logs.lines[3].find("dropBlock"), std::string::npos);
}

TEST_F(BoardTest, InitBlockDrawsOneColourPerCell) {
    // One colour draw per cell, empty or not (and one velocity draw per block made): two
    // grids with as many blocks leave the generator in the same place.
    seedRandom(99);
    // Two width-4 blocks here and two width-1 blocks below both cost 8 colour draws and 2 velocity
    // draws. If only filled cells drew a colour, the second board would use 2 instead of 8 and the
    // next number would differ.
    placeBoard({"44444444"});
    const int next = randomInt(0, 1000000);
    seedRandom(99);
    placeBoard({"10000001"});
    EXPECT_EQ(randomInt(0, 1000000), next);
}
