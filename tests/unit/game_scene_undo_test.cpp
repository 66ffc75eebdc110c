// Undo on the real scene: what comes back, what stays, and the order of the refusals.
#include "game_scene_fixture.h"

using namespace engine;

class UndoTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        store->setBool(rules::keys::hasOpen, true);
        start();
        stopTurnDriver();
    }
    std::vector<std::string> alerts;
};

// The board before the move comes back as it was: each block in its place with its own
// colour and its break mark (none of them the colour its width would give), bottom row
// first, left to right.
TEST_F(UndoTest, RestoredBlocksKeepTheirColoursAndBreakMarks) {
    placeBoard({"22033300", "10000000"});
    const struct {
        int row, col, colour;
        bool breakMark;
    } before[] = {{0, 0, 5, false}, {0, 3, 1, true}, {1, 0, 4, false}};
    // Each look given to the model's block and drawn by its sprite.
    for (const auto& look : before)
        for (auto& b : scene->blocks)
            if (b->row == look.row && b->col == look.col) {
                rules::GameBlock& m = scene->model.blocks[static_cast<size_t>(scene->model.indexOf(b->id))];
                m.colour = look.colour;
                m.breakMark = look.breakMark;
                b->color = look.colour;
                b->setSpriteFrame(Block::pictureName(b->width, look.colour));
                if (look.breakMark) b->setAsBreakBlock();
            }
    scene->backNum = 2;
    drag(1, 0, 2);
    scene->addRowPending = false;  // keep the turn from bringing a row in
    scene->backPressed();
    EXPECT_EQ(row(0), "22033300");
    EXPECT_EQ(row(1), "10000000");
    ASSERT_EQ(scene->blocks.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const Block& b = *scene->blocks[i];
        SCOPED_TRACE("block " + std::to_string(i));
        EXPECT_EQ(b.row, before[i].row);
        EXPECT_EQ(b.col, before[i].col);
        EXPECT_EQ(b.color, before[i].colour);
        EXPECT_EQ(b.isBreakBlock, before[i].breakMark);
        EXPECT_EQ(b.getSpriteFrameName(), Block::pictureName(b.width, before[i].breakMark ? 9 : before[i].colour));
    }
    EXPECT_TRUE(scene->lastStepUsed);
    EXPECT_EQ(scene->backNum, 1);
    EXPECT_EQ(store->getInt(rules::keys::itemReturn, -1), 1);
}

TEST_F(UndoTest, RefusalsComeInTheirOrder) {
    scene->alertObserver = [this](const std::string& t) { alerts.push_back(t); };
    placeBoard({"22033300", "10000000"});
    // No item: the video is offered even though there is nothing to undo yet.
    scene->backNum = 0;
    host->rewardedReady = true;
    hostCalls.clear();
    scene->backPressed();
    EXPECT_NE(std::find(hostCalls.begin(), hostCalls.end(), "showRewarded"), hostCalls.end());
    EXPECT_EQ(scene->rewardPurpose, RewardPurpose::UndoRefill);
    host->rewardedReady = false;
    scene->backPressed();
    scene->backNum = 2;
    scene->backPressed();
    drag(1, 0, 1);
    scene->addRowPending = false;
    scene->backPressed();
    scene->backPressed();
    EXPECT_EQ(alerts, (std::vector<std::string>{"No ad loaded", "No move history", "Can only take a step back"}));
    // A block dropped back on its own cells is no move: the used undo stays used.
    scene->backNum = 1;
    drag(1, 1, 0.2f);
    scene->backPressed();
    EXPECT_EQ(alerts.back(), "Can only take a step back");
    EXPECT_EQ(scene->backNum, 1);
}

TEST_F(UndoTest, IgnoredWhileTheBoardIsBusyOrPausedOrNotInPlay) {
    placeBoard({"22033300", "10000000"});
    scene->backNum = 1;
    drag(1, 0, 1);
    takeSounds();
    // The move's row is still due: busy, so silently nothing.
    scene->backPressed();
    EXPECT_TRUE(takeSounds().empty());
    scene->addRowPending = false;
    scene->isPaused = true;
    scene->backPressed();
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"res/sound/btn_item_click.mp3"}) << "paused: the click, nothing more";
    EXPECT_EQ(scene->backNum, 1);
    scene->isPaused = false;
    scene->gameState = Over;
    scene->backPressed();
    EXPECT_TRUE(takeSounds().empty());
    EXPECT_EQ(scene->backNum, 1);
}
