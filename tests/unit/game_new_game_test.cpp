// A new game started while the old one is still ending, or after a hint: nothing of the old
// game stays pending or on screen. And the best score across the tutorial.
#include "Classes/GameApp.h"
#include "apps/common/in_view.h"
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

// A game ends for good and "Play again" starts the next; that game's popups are each cut short
// by the pause panel's restart. The first game's card, parked off screen after its exit, must
// never come back into view.
TEST_F(NewGameTest, ARestartNeverShowsAnEarlierGamesCard) {
    struct Case {
        const char* popup;
        bool videoReady;     // the second game is offered a continue
        bool firstOffer;     // the first-time offer instead of the countdown
        int framesAfterEnd;  // how long the second game's end has run at the restart
    };
    const Case cases[] = {
        {"the countdown offer", true, false, 30},
        {"the first-time offer", true, true, 30},
        {"the result on its way in", false, false, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popup);
        store->setBool(rules::keys::hasShowedRewarded, true);
        start();
        stopTurnDriver();
        frames(61);
        host->rewardedReady = false;
        scene->gameOver();
        frames(60 * 5 + 60);  // the card has come in
        ASSERT_TRUE(tapOnScreen("Button_play"));
        frames(60);  // and left
        ASSERT_EQ(tools::quadsInView(scene->resultLayer), 0) << "the first card has left";

        host->rewardedReady = c.videoReady;
        scene->hasShowedRewarded = !c.firstOffer;
        scene->gameOver();
        frames(c.framesAfterEnd);
        ASSERT_TRUE(tapOnScreen("Button_head_pause"));
        frames(1);
        ASSERT_TRUE(tapOnScreen("Button_15"));
        for (int f = 0; f < 60; ++f) {
            frames(1);
            ASSERT_EQ(tools::quadsInView(scene->resultLayer), 0) << "a card in view " << f + 1 << " frames after the restart";
        }
        scene->removeFromParent();
        Director::instance().reset();
        scene.reset();
    }
}

// "Play again" over this game's own card still plays that card's exit.
TEST_F(NewGameTest, PlayAgainTakesThisGamesCardAway) {
    start();
    stopTurnDriver();
    frames(61);
    host->rewardedReady = false;
    scene->gameOver();
    frames(60 * 5 + 60);
    ASSERT_GT(tools::quadsInView(scene->resultLayer), 0) << "the card is in";
    ASSERT_TRUE(tapOnScreen("Button_play"));
    frames(2);
    EXPECT_EQ(scene->resultTimeline->getEndFrame(), 300) << "its exit plays";
    frames(60);
    EXPECT_EQ(tools::quadsInView(scene->resultLayer), 0);
}

// The music is started by a new game only when it is not playing and its switch is on: a
// playing track is never cut back to its first note.
TEST_F(NewGameTest, ANewGameStartsTheMusicOnlyWhenItIsNotPlaying) {
    struct Case {
        const char* when;
        bool musicOn;
        bool endFirst;   // the game ended (which stops the music) before the restart
        bool rating;     // that end showed the rating request (which keeps the music)
        bool played;     // the restart starts the track
    };
    const Case cases[] = {
        {"mid-game, music playing", true, false, false, false},
        {"after a game end", true, true, false, true},
        {"after the rating request's end", true, true, true, false},
        {"with the music switched off", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        store->setBool(rules::keys::isMuteMusic, !c.musicOn);
        store->setInt(rules::keys::highScoreCount, c.rating ? 2 : 0);
        audio->stopMusic(true);  // as a fresh process has it
        start();
        stopTurnDriver();
        frames(61);
        ASSERT_EQ(audio->isMusicPlaying(), c.musicOn);
        if (c.endFirst) {
            host->rewardedReady = false;
            scene->score = scene->highScore = c.rating ? 500 : 0;
            if (!c.rating) scene->highScore = 900;
            scene->gameOver();
            frames(10);
        }
        audio->takeMusic();
        scene->restart();
        const auto music = audio->takeMusic();
        EXPECT_EQ(std::count(music.begin(), music.end(), "play res/sound/background.mp3"), c.played ? 1 : 0)
            << ::testing::PrintToString(music);
        EXPECT_EQ(audio->isMusicPlaying(), c.musicOn);
        scene->removeFromParent();
        Director::instance().reset();
        scene.reset();
    }
}

// The danger warning belongs to the board it warned about: a new game stops it at once.
TEST_F(NewGameTest, ANewGameStopsTheDangerWarning) {
    start();
    stopTurnDriver();
    frames(61);
    ASSERT_NE(scene->warningTimeline, nullptr);
    Node* warning = GameScene::findNode(scene->rootNode, "Node_warning");
    ASSERT_NE(warning, nullptr);
    scene->warningTimeline->play(0, 240, false);
    frames(40);
    ASSERT_GT(tools::quadsInView(warning), 0) << "the warning shows";
    scene->restart();
    frames(1);
    EXPECT_FALSE(scene->warningTimeline->isPlaying());
    EXPECT_EQ(tools::quadsInView(warning), 0) << "nothing of it over the new board";
    frames(60 * 4);
    EXPECT_EQ(tools::quadsInView(warning), 0);
}
