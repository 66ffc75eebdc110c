// A new game started while the old one is still ending, or after a hint: nothing of the old
// game stays pending or on screen. And the best score across the tutorial.
#include "Classes/GameApp.h"
#include "engine/wall_clock.h"
#include "game_scene_fixture.h"

using namespace engine;

class NewGameTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        store->setBool(rules::keys::hasOpen, true);
        store->setBool(rules::keys::hasShowedRewarded, true);
        store->setInt(rules::keys::gameoverCount, 5);  // old enough for game-over ads
    }
    size_t calls(const std::string& call) const { return static_cast<size_t>(std::count(hostCalls.begin(), hostCalls.end(), call)); }
    bool sounded(const std::vector<std::string>& sounds, const std::string& path) const {
        return std::find(sounds.begin(), sounds.end(), path) != sounds.end();
    }
};

// The pause panel's restart at moments of a game end; seconds later nothing of the ended
// game arrives over the new one.
TEST_F(NewGameTest, ARestartDuringAGameEndCancelsWhatWasStillToCome) {
    struct Case {
        const char* moment;
        bool videoReady;   // a continue is offered (countdown) or the game ends at once
        int framesAfterEnd;
    };
    const Case cases[] = {
        {"during the countdown", true, 60},
        {"right after a final end", false, 10},
        {"just before the head bar leaves", false, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        start();
        stopTurnDriver();
        frames(61);
        host->rewardedReady = c.videoReady;
        scene->score = scene->highScore = 500;  // a record game: the record sound is due too
        scene->gameOver();
        frames(c.framesAfterEnd);
        ASSERT_TRUE(tapOnScreen("Button_head_pause"));
        frames(1);
        hostCalls.clear();
        takeSounds();
        const int ends = store->getInt(rules::keys::gameoverCount, 0);
        ASSERT_TRUE(tapOnScreen("Button_15"));
        EXPECT_EQ(scene->gameState, Playing);
        frames(60 * 10);
        const auto sounds = takeSounds();
        EXPECT_FALSE(sounded(sounds, "res/sound/time_count.mp3")) << "no countdown ticks";
        EXPECT_FALSE(sounded(sounds, "res/sound/score.mp3")) << "no count-up";
        EXPECT_FALSE(sounded(sounds, "res/sound/gameover_high_score.mp3"));
        EXPECT_EQ(calls("isGameOverAdReady"), 0u) << "no game-over ad check";
        EXPECT_EQ(store->getInt(rules::keys::gameoverCount, 0), ends) << "the countdown did not end the new game";
        EXPECT_FALSE(scene->resultLayer->isVisible() && scene->resultTimeline->getCurrentFrame() > 0 &&
                     scene->resultTimeline->getCurrentFrame() < 270)
            << "no result card over the new board";
        EXPECT_EQ(scene->continueTimeline->getCurrentFrame(), 0) << "the countdown popup is closed";
        EXPECT_FALSE(scene->isScheduled("flushOverScore"));
        EXPECT_TRUE(tools::findTapTarget(scene.get(), "Button_head_pause")) << "the head bar is back";
        EXPECT_EQ(scene->gameState, Playing);
        scene->removeFromParent();
        Director::instance().reset();
        scene.reset();
    }
}

TEST_F(NewGameTest, AContinueVideoThatClosesAfterARestartGrantsNothing) {
    start();
    stopTurnDriver();
    scene->gameOver();
    scene->rewardPurpose = RewardPurpose::Continue;
    scene->restart();
    placeBoard({"22033322", "10000000"});
    scene->rewardedClosed(true);
    EXPECT_EQ(scene->continueCount, 0);
    EXPECT_EQ(row(0), "22033322") << "no rows cleared on the new board";
}

TEST_F(NewGameTest, ANewGameOrAnUndoTakesAShownHintDown) {
    for (const char* how : {"restart", "undo"}) {
        SCOPED_TRACE(how);
        store->setInt(rules::keys::itemTip, 3);
        store->setInt(rules::keys::itemReturn, 3);
        start();
        stopTurnDriver();
        placeBoard({"22033322", "10000000"});
        scene->hasLastStep = true;
        scene->undoMap = scene->map;
        scene->tipsPressed();
        ASSERT_TRUE(scene->hintShown);
        ASSERT_TRUE(scene->hintArrow->isVisible());
        if (std::string(how) == "restart")
            scene->restart();
        else
            scene->backPressed();
        EXPECT_FALSE(scene->hintShown);
        EXPECT_FALSE(scene->hintArrow->isVisible());
        EXPECT_FALSE(scene->hintTarget->isVisible());
        // The hint button works on the new board at once.
        placeBoard({"22033322", "10000000"});
        const int tips = scene->tipsNum;
        scene->tipsPressed();
        EXPECT_TRUE(scene->hintArrow->isVisible());
        EXPECT_EQ(scene->tipsNum, tips - 1);
        scene->removeFromParent();
        Director::instance().reset();
        scene.reset();
    }
}

TEST_F(NewGameTest, TheStoredBestNeverGoesDownAcrossTheTutorial) {
    store->setInt(rules::keys::highScore, 500);
    store->setBool(rules::keys::tutorialFinished, false);
    start();
    EXPECT_EQ(scene->highScore, 0) << "the tutorial shows zeros";
    EXPECT_EQ(scene->bestLabel->getString(), "0");
    // Every write of the best during and after the tutorial keeps the stored 500.
    scene->gameState = Playing;
    scene->score = 96;
    scene->highScore = 96;
    scene->saveGame();
    EXPECT_EQ(store->getInt(rules::keys::highScore, 0), 500);
    scene->gameOver();
    EXPECT_EQ(store->getInt(rules::keys::highScore, 0), 500);

    // Leaving the tutorial brings the real best back on screen and in play.
    scene->restart();
    scene->tutorialFinished = false;
    scene->highScore = 0;
    scene->changeGameState(Playing);
    EXPECT_EQ(scene->highScore, 500);
    EXPECT_EQ(scene->bestLabel->getString(), "500");
    // A higher score still becomes the best.
    scene->highScore = 700;
    scene->saveGame();
    EXPECT_EQ(store->getInt(rules::keys::highScore, 0), 700);
}
