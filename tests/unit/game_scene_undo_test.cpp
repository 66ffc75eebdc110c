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

TEST_F(UndoTest, RestoredBlocksAreOrdinaryAndColouredByWidth) {
    placeBoard({"22033300", "10000000"});
    for (auto& b : scene->blocks)
        if (b->width == 3) b->setAsBreakBlock();
    scene->backNum = 2;
    drag(1, 0, 2);
    scene->addRowPending = false;  // keep the turn from bringing a row in
    scene->backPressed();
    EXPECT_EQ(row(0), "22033300");
    EXPECT_EQ(row(1), "10000000");
    for (auto& b : scene->blocks) {
        EXPECT_EQ(b->color, b->width);
        EXPECT_FALSE(b->isBreakBlock);
    }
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
