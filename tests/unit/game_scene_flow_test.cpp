// Game flow on the real scene: saving and resuming, the continue decision, continues,
// the final end of a game, rewarded-video answers and a new game.
#include "Classes/GameApp.h"
#include "Classes/GameIdentity.h"
#include "Classes/NetLogTool.h"
#include "engine/content/button.h"
#include "engine/wall_clock.h"
#include "game_scene_fixture.h"

using namespace engine;

// Brings the live scene to the moments around the end of a game and then compares the scene's
// fields with the settings store, the recorded host calls and the sounds. Stored values go in
// first, start() builds the scene from them, and the tests then call saveGame, gameOver, realOver,
// rewardedClosed or restart directly. Where the turn driver is stopped, no turn step changes the
// board between those calls and the checks. hostCalls keeps growing until a test clears it, so a
// call that an earlier step may have made is cleared before it is looked for again.
class FlowTest : public ReturningPlayerTest {
protected:
    // Ten rows of two width-1 blocks, 20 blocks in all. Six columns stay empty, so no row is
    // complete and a row can only go because a continue cleared it.
    std::vector<std::string> fullBoard() { return std::vector<std::string>(10, "11000000"); }
    // Compares whole strings: "inner_ad_show" does not match "logUmengEvent inner_ad_show", so a
    // call must be spelled here exactly as it was recorded.
    bool called(const std::string& call) const { return std::find(hostCalls.begin(), hostCalls.end(), call) != hostCalls.end(); }
    bool logged(const std::string& line) const { return std::find(logs.lines.begin(), logs.lines.end(), line) != logs.lines.end(); }
};

TEST_F(FlowTest, TheUnfinishedGameSurvivesANewProcess) {
    storeBoard({"22033322", "10000010", "33300000"});
    store->setInt(rules::keys::savedScore, 77);
    start();
    frames(120);
    // Taken from the scene after 2 s of play and not from the stored rows, because the turn driver
    // is still running and may have changed board and score.
    const rules::Grid board = scene->map;
    const int score = scene->score;
    GameApp::getInstance()->applicationDidEnterBackground();
    GameApp::getInstance()->applicationWillEnterForeground();
    // The default of -1 is no possible score, so a key that was never written fails here too.
    EXPECT_EQ(store->getInt(rules::keys::savedScore, -1), score);
    EXPECT_EQ(store->getInt(rules::keys::highScore, -1), scene->highScore);

    // A new process: a fresh store on the same folder, a fresh scene.
    scene->removeFromParent();
    Director::instance().reset();
    scene.reset();
    // A new store object knows only what the folder holds, which is what makes this a test of the
    // saved data. Services gets it before start(), so that the new scene does not go on with the
    // old object.
    store = std::make_shared<SettingsStore>(folder, GameIdentity::kAppName);
    Services::instance().setSettings(store);
    start();
    EXPECT_EQ(scene->map, board);
    EXPECT_EQ(scene->score, score);
    EXPECT_FALSE(scene->hasLastStep) << "a resumed game has no move to undo";
}

// A cell holds the width of its block, so this block is three cells of 3 in columns 0 to 2, picked
// up by its middle cell. Holding it takes it out of the grid, and a plain copy of the grid would
// lose it; saveGame has to write it back at its starting cells.
TEST_F(FlowTest, ABlockHeldWhenTheAppLeavesIsSavedWhereItWasPickedUp) {
    storeBoard({"22033322", "10000010", "33300000"});
    start();
    stopTurnDriver();
    Director::instance().touchDispatcher().touchBegan(1, scene->geometry.cellPos[2][1]);
    ASSERT_NE(scene->pressingBlock, nullptr);
    EXPECT_EQ(row(2), "00000000");
    scene->saveGame();
    for (int c = 0; c < 3; ++c) EXPECT_EQ(store->getInt(rules::savedataKey(2, c), 0), 3) << c;
}

TEST_F(FlowTest, SavingAfterTheEndClearsTheBoardAndDuringTheTutorialWritesNothing) {
    storeBoard({"22033322"});
    store->setInt(rules::keys::savedScore, 50);
    start();
    scene->gameState = Over;
    scene->saveGame();
    // Reading with -1 as the default tells a written 0 from a missing key.
    EXPECT_EQ(store->getInt(rules::savedataKey(0, 0), -1), 0);
    EXPECT_EQ(store->getInt(rules::keys::savedScore, -1), 0);

    // The first half left zeros in the store. The row is stored again so that an untouched 2 can
    // be told from a cleared cell.
    storeBoard({"22033322"});
    scene->gameState = TutorialStep2;
    scene->saveGame();
    EXPECT_EQ(store->getInt(rules::savedataKey(0, 0), -1), 2);
}

// One bad run rejects the whole board and the score with it, and the log names the run's first
// cell as row, then column. In the first case rows 0 and 1 are sound, but the lone 2 in row 2,
// column 2 lacks its second cell. In the second, 9 in column 6 is no block width. In the third,
// the width-3 block at column 0 has only two cells.
TEST_F(FlowTest, ADamagedStoredBoardIsNotBuilt) {
    struct Case {
        std::vector<std::string> board;
        const char* key;
    };
    const Case cases[] = {
        {{"22033322", "10000010", "00200000"}, "savedata22"},
        {{"22033392"}, "savedata06"},
        {{"33033322"}, "savedata00"},
    };
    for (const Case& c : cases) {
        storeBoard(c.board);
        store->setInt(rules::keys::savedScore, 90);
        // Without this, a key logged for an earlier case could satisfy the search below.
        logs.lines.clear();
        start();
        EXPECT_EQ(scene->score, 0);
        bool named = false;
        for (auto& l : logs.lines) named = named || l.find(c.key) != std::string::npos;
        EXPECT_TRUE(named) << c.key;
        // Checked before any frame runs, so the turn cycle has had no chance to bring in rows of
        // its own.
        for (int r = 0; r < 3; ++r) EXPECT_EQ(row(r), "00000000");
        EXPECT_TRUE(scene->blocks.empty());
        scene->removeFromParent();
        Director::instance().reset();
        scene.reset();
        // storeBoard writes only the rows it is given. Rows 1 and 2 of the first case would
        // otherwise still be stored under the one-row boards that follow.
        for (int r = 0; r < 10; ++r)
            for (int col = 0; col < 8; ++col) store->setInt(rules::savedataKey(r, col), 0);
    }
}

// Four ends in a row, each changing one condition: no video, the first offer, a later offer, and
// the limit on continues. The order matters, because the second step stores hasShowedRewarded and
// the third relies on it to get the ordinary offer.
TEST_F(FlowTest, TheContinueDecision) {
    start();
    stopTurnDriver();
    host->rewardedReady = false;
    scene->gameOver();
    EXPECT_TRUE(called("inner_ad_show") || called("logUmengEvent inner_ad_show")) << "no video: the game ends at once";
    EXPECT_EQ(store->getInt(rules::keys::gameoverCount, 0), 1);

    scene->restart();
    host->rewardedReady = true;
    // The first end already recorded inner_ad_show, which would break the check that an offer does
    // not end the game.
    hostCalls.clear();
    scene->gameOver();
    EXPECT_TRUE(store->getBool(rules::keys::hasShowedRewarded, false)) << "the first offer is the first-time popup";
    EXPECT_NE(GameScene::findNode(scene.get(), "countinue_first_time"), nullptr);
    EXPECT_FALSE(called("logUmengEvent inner_ad_show"));

    scene->restart();
    takeSounds();
    scene->gameOver();
    EXPECT_EQ(scene->continueTimeline->getPlayLog().back(), "0-425");
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"res/sound/continue_show.mp3"});

    // The video is still ready here, so the count alone is what ends the game.
    scene->continueCount = 3;
    hostCalls.clear();
    scene->gameOver();
    EXPECT_TRUE(called("logUmengEvent inner_ad_show")) << "after three continues the game ends";
}

// The number of rows cleared depends on the continues already used, so the three rounds share one
// scene and run in this order. Rows go from the bottom: the first round empties rows 0 to 3 and
// leaves 2 * (10 - 4) = 12 blocks, the next two leave 14 and 16.
TEST_F(FlowTest, ContinuesClearFourThenThreeThenTwoRows) {
    start();
    stopTurnDriver();
    for (int expectedCleared : {4, 3, 2}) {
        placeBoard(fullBoard());
        scene->gameState = Over;
        scene->rewardPurpose = RewardPurpose::Continue;
        scene->rewardedClosed(true);
        EXPECT_EQ(scene->gameState, Playing);
        EXPECT_TRUE(scene->isRelifing);
        for (int r = 0; r < 10; ++r) EXPECT_EQ(row(r), r < expectedCleared ? "00000000" : "11000000") << expectedCleared << " row " << r;
        EXPECT_EQ(scene->blocks.size(), static_cast<size_t>(2 * (10 - expectedCleared)));
        // Sixty frames make 1.00 s, just short of the 1.01 s limit; the 61st reaches about 1.017
        // s.
        frames(60);
        EXPECT_TRUE(scene->isRelifing);
        frames(1);
        EXPECT_FALSE(scene->isRelifing) << "1.01 s";
    }
    EXPECT_EQ(scene->continueCount, 3);
}

// On a Mac the continue button continues at once, and a host that then reports the video as
// watched answers the same offer a second time: one continue is taken, not two.
TEST_F(FlowTest, OneContinueOfferTakesOneContinueEvenWhenAnsweredTwice) {
    store->setBool(rules::keys::hasShowedRewarded, true);
    storeBoard(fullBoard());
    harness->platform()->set(Platform::Mac);
    start();
    frames(6);
    ASSERT_EQ(scene->gameState, Over);
    frames(60);
    ASSERT_TRUE(tapOnScreen("Button_playad"));
    frames(5);  // the host's answer comes in the next frame
    EXPECT_EQ(scene->continueCount, 1);
    for (int r = 0; r < 10; ++r) EXPECT_EQ(row(r), r < 4 ? "00000000" : "11000000") << "row " << r;
}

TEST_F(FlowTest, TheFinalEndCountsReportsAndLetsTheBlocksFallAway) {
    store->setInt(rules::keys::savedScore, 40);
    store->setInt(rules::keys::highScore, 90);
    start();
    stopTurnDriver();
    placeBoard({"22033322", "10000000"});
    clock->advance(125);
    scene->realOver(true);
    EXPECT_EQ(store->getInt(rules::keys::gameoverCount, 0), 1);
    EXPECT_TRUE(called("logUmengEvent inner_ad_show"));
    EXPECT_TRUE(scene->resultLayer->isVisible());
    // Searches under resultLayer only. The cast result is used unchecked, so the name must belong
    // to a Label in that layer.
    auto text = [&](const char* name) { return dynamic_cast<Label*>(GameScene::findNode(scene->resultLayer, name))->getString(); };
    EXPECT_EQ(text("text_score"), "40");
    EXPECT_EQ(text("text_best"), "90");
    for (Sprite* s : scene->previewSprites) EXPECT_FALSE(s->isVisible());
    const auto sounds = takeSounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "res/sound/gameover.mp3"), sounds.end());

    frames(60 * 3);
    for (auto& b : scene->blocks) EXPECT_LT(b->getPositionY(), 0) << "fallen away by now";
    frames(60 * 2);  // 5 s: a third of the way through the count-up that began at 4.5 s
    // 40 / 3 is 13.3, shown as 13.
    EXPECT_EQ(text("text_score"), "13");
    // The count-up runs 1.5 s from 4.5 s, so it ends at 6 s; frame 361 is just past that.
    frames(61);
    EXPECT_EQ(text("text_score"), "40") << "the last value shown is the score itself";
    EXPECT_FALSE(called("showGameOverAd")) << "no game-over ad after the first finished game";
    EXPECT_EQ(scene->gameState, Playing) << "realOver leaves the state to its caller; gameOver set it before";
}

TEST_F(FlowTest, TheThirdRecordGameAsksForARatingInsteadOfTheAdAndSounds) {
    start();
    stopTurnDriver();
    store->setInt(rules::keys::highScoreCount, 2);
    // Five finished games are stored so that the missing ad is due to the rating request and not
    // to a low game count, as it is after a first game.
    store->setInt(rules::keys::gameoverCount, 5);
    // A score equal to the high score is what makes this a record game.
    scene->score = scene->highScore = 300;
    takeSounds();
    audio->music.clear();  // the start of the scene played it
    scene->realOver(true);
    EXPECT_EQ(store->getInt(rules::keys::highScoreCount, 0), 3);
    EXPECT_EQ(scene->rateTimeline->getPlayLog().back(), "0-119");
    EXPECT_TRUE(takeSounds().empty());
    EXPECT_TRUE(audio->music.empty()) << "the music keeps playing";
    frames(60 * 3);
    EXPECT_FALSE(called("showGameOverAd"));

    // The next record game is the fourth: the ad may come, no rating request.
    scene->restart();
    // restart() sets the score to 0, so the record has to be made again.
    scene->score = scene->highScore = 300;
    const size_t plays = scene->rateTimeline->getPlayLog().size();
    scene->realOver(true);
    frames(60 * 3);
    EXPECT_TRUE(called("showGameOverAd"));
    EXPECT_EQ(scene->rateTimeline->getPlayLog().size(), plays);
}

// An earned reward adds 3 and stops at 5: 0 becomes 3 and 1 becomes 4, while 4 would be 7 and
// becomes 5. An unearned one leaves the count alone.
TEST_F(FlowTest, RewardsRefillItemsUpToFive) {
    start();
    struct Case {
        RewardPurpose purpose;
        int before;
        bool earned;
        int after;
    };
    constexpr RewardPurpose kUndo = RewardPurpose::UndoRefill, kHint = RewardPurpose::HintRefill;
    const Case cases[] = {{kUndo, 4, true, 5}, {kUndo, 0, true, 3}, {kUndo, 2, false, 2},
                          {kHint, 1, true, 4}, {kHint, 3, true, 5}, {kHint, 0, false, 0}};
    for (const Case& c : cases) {
        // A reference to the scene's own field, so the value compared after rewardedClosed is the
        // one it left there. Setting it this way does not touch the store, which is why the store
        // is compared only for earned rewards.
        int& count = c.purpose == kUndo ? scene->backNum : scene->tipsNum;
        count = c.before;
        scene->rewardPurpose = c.purpose;
        scene->rewardedClosed(c.earned);
        EXPECT_EQ(count, c.after) << static_cast<int>(c.purpose) << " " << c.before;
        if (c.earned) {
            EXPECT_EQ(store->getInt(c.purpose == kUndo ? rules::keys::itemReturn : rules::keys::itemTip, -1), c.after);
        }
    }
    // A declined first-time continue ends the game.
    scene->gameState = Over;
    scene->rewardPurpose = RewardPurpose::FirstTimeContinue;
    hostCalls.clear();
    scene->rewardedClosed(false);
    EXPECT_TRUE(called("logUmengEvent inner_ad_show"));
}

TEST_F(FlowTest, RestartStartsANewGameInTheSameScene) {
    store->setInt(rules::keys::savedScore, 120);
    storeBoard({"22033322"});
    start();
    stopTurnDriver();
    scene->gameState = Over;
    scene->hasLastStep = true;
    scene->continueCount = 2;
    scene->fixedChance = 0;
    // Read after start(), so that only the step made by restart() is counted.
    const int rounds = store->getInt(rules::keys::roundCount, 0);
    scene->restart();
    EXPECT_EQ(scene->gameState, Playing);
    EXPECT_EQ(scene->score, 0);
    EXPECT_EQ(scene->scoreLabel->getString(), "0");
    EXPECT_TRUE(scene->blocks.empty());
    EXPECT_EQ(row(0), "00000000");
    EXPECT_FALSE(scene->hasLastStep);
    EXPECT_EQ(scene->continueCount, 0);
    EXPECT_EQ(scene->fixedChance, 10);
    EXPECT_EQ(store->getInt(rules::keys::roundCount, 0), rounds + 1);
    EXPECT_EQ(scene->resultTimeline->getPlayLog().back(), "270-300");
    // Puts back the driver that stopTurnDriver() removed, under the same name. At 0.1 s a step,
    // the 120 frames below give it about twenty turns.
    scene->schedule([s = scene.get()](float dt) { s->stepTurn(dt); }, 0.1f, "stepTurn");
    frames(120);
    EXPECT_FALSE(scene->blocks.empty()) << "the turn cycle brings in new rows";
}

TEST_F(FlowTest, TheFirstLaunchWritesItsDefaults) {
    // The base SetUp marks the player as returning, so both flags are taken back before the scene
    // is built.
    store->setBool(rules::keys::hasOpen, false);
    store->setBool(rules::keys::tutorialFinished, false);
    start();
    EXPECT_EQ(scene->backNum, 3);
    EXPECT_EQ(scene->tipsNum, 3);
    EXPECT_TRUE(scene->isMuteMusic);
    EXPECT_FALSE(scene->isMuteEffect);
    EXPECT_EQ(scene->musicButton->getNormalName(), "btn_head_bgm_wo.png");
    EXPECT_EQ(scene->effectButton->getNormalName(), "btn_head_voice.png");
    // 1 January 2027 in the manual clock's calendar is day 0 of year 127.
    EXPECT_EQ(store->getInt(rules::keys::firstOpenDay, 0), wallClock().localDate().dayOfYear + 365 * (wallClock().localDate().year - 1900));
    EXPECT_EQ(scene->gameState, Waiting);
    EXPECT_TRUE(scene->blocks.empty());
    EXPECT_FALSE(called("showBanner"));
}

TEST_F(FlowTest, AGrantedRewardShowsItsNoticeForItsFrames) {
    start();
    scene->rewardPurpose = RewardPurpose::HintRefill;
    scene->rewardedClosed(true);
    EXPECT_TRUE(scene->rewardLayer->isVisible());
    EXPECT_EQ(scene->rewardTimeline->getPlayLog().back(), "150-300");
    // The notice plays frames 150 to 300, one per step, so 150 steps bring it to its end.
    frames(150);
    EXPECT_FALSE(scene->rewardLayer->isVisible());
}

TEST_F(FlowTest, ANewGameBringsTheMusicBackUnlessItIsOff) {
    start();
    scene->isMuteMusic = false;
    audio->stopMusic(true);  // as the end of a game stops it
    audio->takeMusic();
    scene->restart();
    EXPECT_EQ(audio->takeMusic(), std::vector<std::string>{"play res/sound/background.mp3"});
    scene->isMuteMusic = true;
    audio->stopMusic(true);
    audio->takeMusic();
    scene->restart();
    EXPECT_TRUE(audio->takeMusic().empty());
}

// Durations come from the monotonic clock: the system clock set back or forward while the
// game runs changes no length, and a record's wall-clock times stay wall-clock.
TEST_F(FlowTest, ClockJumpsChangeNoDuration) {
    struct Case {
        const char* name;
        int64_t jump;  // the wall clock set by this much, on top of the time that passes
    };
    const Case cases[] = {{"set back an hour", -3600}, {"set forward an hour", 3600}, {"left alone", 0}};
    setenv("TESSARY_LOG_SERVER", "http://127.0.0.1:9", 1);  // the harness's HTTP records, sends nothing
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetLogTool::resetInstance();
        GameApp::getInstance()->reset();
        storeBoard({"22033322"});
        store->setInt(rules::keys::gameoverCount, 5);  // past the first games, which get no background ad
        start();
        stopTurnDriver();
        clock->advance(60);
        clock->set(clock->nowSeconds() + c.jump);
        clock->advance(65);
        scene->realOver(true);
        const std::vector<std::string>& urls = harness->http()->urls;
        ASSERT_FALSE(urls.empty());
        EXPECT_NE(urls.back().find("/DieLog.php?"), std::string::npos) << urls.back();
        EXPECT_NE(urls.back().find("&round_time=125"), std::string::npos) << urls.back();
        EXPECT_EQ(store->getInt(rules::savedataKey(0, 0), -1), 0) << "the ended game is stored as ended";
        EXPECT_EQ(store->getInt(rules::keys::savedScore, -1), 0);

        // Five seconds in the background, whatever the wall clock says, bring no ad.
        hostCalls.clear();
        GameApp::getInstance()->applicationDidEnterBackground();
        clock->advance(5);
        clock->set(clock->nowSeconds() + c.jump);
        GameApp::getInstance()->applicationWillEnterForeground();
        EXPECT_EQ(std::count(hostCalls.begin(), hostCalls.end(), "isBackgroundAdReady"), 0);
        scene->removeFromParent();
        Director::instance().reset();
        scene.reset();
    }
    unsetenv("TESSARY_LOG_SERVER");
    NetLogTool::resetInstance();
}
