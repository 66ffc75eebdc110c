// The play scene as its layouts show it: the buttons and badges, the score label's roll-up,
// the sound switches, the pause panel, the effect pool and popups coming into reach.
#include <gtest/gtest.h>

#include "apps/common/tap_target.h"
#include "engine/content/button.h"
#include "engine/content/particle_system.h"
#include "game_scene_fixture.h"

using namespace engine;

// Presses the scene's buttons through the touch dispatcher and reads back what a player would see
// or hear: button pictures, badge texts, the score label, sounds and the ranges written to the
// timelines' play logs. Settings and boards are stored before start(), which builds the scene from
// them. Frames then have to run before most visible results are read, because timelines show and
// hide nodes only as they advance. A tap reaches only a node that findTapTarget accepts, so a
// hidden button makes tap() return false.
class PresentationTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
    }
    // A finger on the centre of the on-screen node of that name, lifted at once.
    bool tap(const std::string& name) {
        Node* node = tools::findTapTarget(scene.get(), name);
        if (!node) return false;
        auto& touches = Director::instance().touchDispatcher();
        // Finger 77 is used by no other touch in these tests, so a tap cannot be mistaken for part
        // of a drag. Both touches land on the node's centre, which makes them a press and not a
        // slide.
        touches.touchBegan(77, tools::nodeCentre(node));
        touches.touchEnded(77, tools::nodeCentre(node));
        return true;
    }
    // Which "count_N" text of a badge shows.
    static std::string shownCount(Node* badge) {
        std::string shown;
        // Adds the digit of each visible text. Two texts showing at once give "23" and none gives
        // an empty string, so either fault fails a comparison with a single digit.
        for (int n = 0; n <= 5; ++n) {
            Node* count = GameScene::findNode(badge, "count_" + std::to_string(n));
            if (count && count->isVisible()) shown += std::to_string(n);
        }
        return shown;
    }
};

// Each decimal place rolls in its own steps, and the last step of one place falls together with
// the first of the next lower one. For 1234 the first tick adds 1000 and 100 (6100), the second
// 100 and 10 (6210), the third 10 (6220), the fourth 10 and 1 (6231), and then ones follow up to
// 6234. For 35 that gives 5010, 5020, 5031. The full total shows once before the roll begins.
TEST_F(PresentationTest, TheScoreLabelRollsUpEachSequenceStepByStep) {
    struct Case {
        int points;
        std::vector<std::string> shown;  // right after addScore, then after each 0.05 s step
    };
    // From a score of 5000 (so the label's value is score - what is left to roll).
    const Case cases[] = {
        {7, {"5007", "5001", "5002", "5003", "5004", "5005", "5006", "5007"}},
        {35, {"5035", "5010", "5020", "5031", "5032", "5033", "5034", "5035"}},
        {150, {"5150", "5110", "5120", "5130", "5140", "5150", "5150", "5150"}},
        {1000, {"6000", "6000", "6000", "6000", "6000", "6000", "6000", "6000"}},
        {1234, {"6234", "6100", "6210", "6220", "6231", "6232", "6233", "6234"}},
    };
    start();
    stopTurnDriver();
    for (const Case& c : cases) {
        scene->score = 5000;
        // Far above any score reached here, so no case sets a new record.
        scene->highScore = 1000000;
        scene->scoreToRoll = 0;
        scene->addScore(c.points);
        std::vector<std::string> shown{scene->scoreLabel->getString()};
        // All the lists have eight entries. A short roll repeats its final value, which checks
        // that the label stays put once it is done.
        while (shown.size() < c.shown.size()) {
            // Three frames of 1/60 s make one 0.05 s step.
            frames(3);
            shown.push_back(scene->scoreLabel->getString());
        }
        EXPECT_EQ(shown, c.shown) << c.points << " points";
        EXPECT_EQ(scene->scoreToRoll, 0);
    }
}

TEST_F(PresentationTest, BadgesShowCountsZeroToFiveAndKeepTheirFrameOtherwise) {
    start();
    // Indexed by the count: 0 plays "32-33", 3 plays "20-30" and 5 plays "0-4".
    const char* const ranges[] = {"32-33", "10-10", "10-20", "20-30", "5-9", "0-4"};
    for (int n = 0; n <= 5; ++n) {
        scene->setBackNum(n);
        scene->setTipsNum(n);
        EXPECT_EQ(scene->backBadgeTimeline->getPlayLog().back(), ranges[n]) << n;
        EXPECT_EQ(scene->tipsBadgeTimeline->getPlayLog().back(), ranges[n]) << n;
        // The longest range is 10 frames, so 40 let the badge settle before its text is read.
        frames(40);
        EXPECT_EQ(shownCount(scene->backBadge), std::to_string(n)) << "the badge's picture for " << n;
        EXPECT_EQ(shownCount(scene->tipsBadge), std::to_string(n));
    }
    scene->setBackNum(3);
    frames(40);
    const size_t plays = scene->backBadgeTimeline->getPlayLog().size();
    // A count without a picture must start no animation: the log keeps its length and the badge
    // still shows the 3 set above.
    for (int n : {6, -1, 100}) {
        scene->setBackNum(n);
        frames(40);
        EXPECT_EQ(scene->backBadgeTimeline->getPlayLog().size(), plays) << n;
        EXPECT_EQ(shownCount(scene->backBadge), "3") << n;
    }
}

TEST_F(PresentationTest, TheSoundSwitchesInEveryCombination) {
    struct Case {
        bool musicOff, effectsOff;
    };
    for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "music " << (c.musicOff ? "off" : "on") << ", effects " << (c.effectsOff ? "off" : "on"));
        // A first launch writes its own sound defaults, which would replace the two settings under
        // test.
        store->setBool(rules::keys::hasOpen, true);
        store->setBool(rules::keys::isMuteMusic, c.musicOff);
        store->setBool(rules::keys::isMuteEffect, c.effectsOff);
        start();
        stopTurnDriver();
        using Texts = std::vector<std::string>;
        const Texts noMusic, musicStarts{"play res/sound/background.mp3"};
        EXPECT_EQ(audio->music, c.musicOff ? noMusic : musicStarts);
        EXPECT_EQ(scene->musicButton->getNormalName(), c.musicOff ? "btn_head_bgm_wo.png" : "btn_head_bgm.png");
        EXPECT_EQ(scene->effectButton->getNormalName(), c.effectsOff ? "btn_head_voice_wo.png" : "btn_head_voice.png");
        // Drops what the start of the scene recorded, so the lists below hold only the button
        // presses.
        audio->music.clear();
        takeSounds();

        ASSERT_TRUE(tap("Button_head_pause"));
        // Button_head_play can be pressed only once the pause panel has come up.
        frames(40);
        ASSERT_TRUE(tap("Button_head_play"));
        const Texts clicks{"res/sound/btn_pause.mp3", "res/sound/btn_play.mp3"};
        EXPECT_EQ(takeSounds(), c.effectsOff ? Texts{} : clicks);
        frames(40);

        // Each switch flipped twice: a click only when something is turned on; the music
        // click is not gated by the effects switch.
        ASSERT_TRUE(tap("Button_vo_without"));
        // Two flips return to the stored setting, and exactly one of them turns effects on,
        // whichever state came first. So a single click is expected in all four combinations.
        ASSERT_TRUE(tap("Button_vo_without"));
        EXPECT_EQ(takeSounds(), std::vector<std::string>{"res/sound/btn_common.mp3"});
        EXPECT_EQ(store->getBool(rules::keys::isMuteEffect, false), c.effectsOff);
        ASSERT_TRUE(tap("Button_bgm_without"));
        ASSERT_TRUE(tap("Button_bgm_without"));
        EXPECT_EQ(takeSounds(), std::vector<std::string>{"res/sound/btn_common.mp3"});
        // The first flip reverses the starting state: with music off it plays and then stops, with
        // music on it stops and then plays.
        const Texts onThenOff{"play res/sound/background.mp3", "stop"}, offThenOn{"stop", "play res/sound/background.mp3"};
        EXPECT_EQ(audio->music, c.musicOff ? onThenOff : offThenOn);
        EXPECT_EQ(store->getBool(rules::keys::isMuteMusic, false), c.musicOff);
        audio->music.clear();
        // Both the scene and the director are cleared, so the next combination builds from its own
        // stored switches.
        scene.reset();
        Director::instance().reset();
    }
}

TEST_F(PresentationTest, PauseDuringTheTutorialDoesNothingButResumeClearsThePause) {
    store->setBool(rules::keys::tutorialFinished, false);
    start();
    takeSounds();
    ASSERT_TRUE(tap("Button_head_pause"));
    EXPECT_FALSE(scene->isPaused);
    EXPECT_TRUE(takeSounds().empty());
    // The entrance is still the last range played, so the press did not open the panel.
    EXPECT_EQ(scene->mainTimeline->getPlayLog().back(), "0-60");
    // The resume button is hidden outside the pause panel; shown here to press it, it clears
    // a pause in any state and does nothing else.
    frames(61);
    Node* resume = GameScene::findNode(scene.get(), "Button_head_play");
    // Visibility and scale are both set, since either could keep the button from being found as a
    // tap target.
    resume->setVisible(true);
    resume->setScale(1);
    scene->isPaused = true;
    ASSERT_TRUE(tap("Button_head_play"));
    EXPECT_FALSE(scene->isPaused);
    // Closing the panel would have logged "90-120"; the unchanged entry shows that only the flag
    // was cleared.
    EXPECT_EQ(scene->mainTimeline->getPlayLog().back(), "0-60");
}

TEST_F(PresentationTest, ATouchOnTheBoardWhilePausedClosesThePanelAndStartsNoDrag) {
    // A block lies under the finger at row 0, column 0, so the touch would pick it up if the pause
    // did not take it first.
    storeBoard({"11000000"});
    start();
    stopTurnDriver();
    ASSERT_TRUE(tap("Button_head_pause"));
    EXPECT_TRUE(scene->isPaused);
    frames(40);
    auto& touches = Director::instance().touchDispatcher();
    touches.touchBegan(5, scene->geometry.cellPos[0][0]);
    // Checked before the finger lifts: touching down is enough to close the panel.
    EXPECT_FALSE(scene->isPaused);
    EXPECT_EQ(scene->mainTimeline->getPlayLog().back(), "90-120");
    EXPECT_EQ(scene->pressingBlock, nullptr);
    touches.touchEnded(5, scene->geometry.cellPos[0][0]);
}

TEST_F(PresentationTest, ElevenBurstsOfOneKindReuseTheFirstSystem) {
    start();
    std::vector<ParticleSystem*> used;
    for (int i = 0; i < 11; ++i) {
        // The cursor is read before addParticle moves it on, so this is the system the next burst
        // will use. Kind 3 lives in pool 2.
        used.push_back(scene->particlePool[2][static_cast<size_t>(scene->particleCursor[2])]);
        scene->addParticle(3, Vec2(100 + 10.0f * static_cast<float>(i), 300));
    }
    EXPECT_EQ(used[10], used[0]);
    // The eleventh pass has i = 10, so x is 100 + 10 * 10 = 200.
    EXPECT_EQ(used[0]->getPosition(), Vec2(200, 300)) << "moved to the eleventh burst";
    EXPECT_TRUE(used[0]->isActive());
    EXPECT_EQ(used[0]->getFile().find("p_cube_3.plist") != std::string::npos, true);
    scene->addParticle(9, Vec2(1, 1));
    // Kind 9 lives in pool 6, so a kind is not simply its pool index plus one.
    EXPECT_NE(scene->particlePool[6][0]->getFile().find("p_cube_9.plist"), std::string::npos);
    EXPECT_TRUE(scene->particlePool[6][0]->isActive());
}

// The calls in the middle have no checks of their own. They are there to run the code that looks
// up nodes and timelines while the layouts are absent, and the test passes that stretch by getting
// through it.
TEST_F(PresentationTest, WithoutItsLayoutsTheSceneStillBuildsPlaysAndSaysWhatIsMissing) {
    engine::FileUtils::instance().setRoot(folder);  // the data folder holds no content
    storeBoard({"11000000"});
    start();
    EXPECT_NE(scene->gameRoot, nullptr) << "blocks still get a parent";
    EXPECT_EQ(scene->blocks.size(), 2u);
    EXPECT_TRUE(logs.contains("res/csb/MainScene.csb"));
    EXPECT_TRUE(logs.contains("res/csb/result_an.csb"));
    // Play on: a move, the turn cycle, a game over, a restart, taps on names that are not there.
    auto& touches = Director::instance().touchDispatcher();
    touches.touchBegan(3, scene->geometry.cellPos[0][0]);
    touches.touchMoved(3, scene->geometry.cellPos[0][2]);
    touches.touchEnded(3, scene->geometry.cellPos[0][2]);
    frames(120);
    scene->addScore(10);
    scene->gameOver();
    // Ten seconds, enough to run well past the start of whatever gameOver() began.
    frames(600);
    scene->restart();
    scene->setBackNum(2);
    scene->showAlertText("still here");
    scene->rewardPurpose = RewardPurpose::UndoRefill;
    scene->rewardedClosed(true);
    frames(60);
    EXPECT_FALSE(tap("Button_head_pause"));
}

TEST_F(PresentationTest, PopupButtonsAreOutOfReachUntilTheirPopupComesUpAndReadyAFrameLater) {
    start();
    stopTurnDriver();
    frames(61);  // the entrance is over
    // Only looks the buttons up and presses nothing, so the lookups cannot change what is on
    // screen.
    for (const char* name : {"Button_playad", "Button_close", "Button_support", "Button_15", "Button_play", "Button_head_play",
                             "btn_aniad_1"})
        EXPECT_EQ(tools::findTapTarget(scene.get(), name), nullptr) << name << " can be touched while nothing shows it";
    for (const char* name : {"Button_head_pause", "Button_vo_without", "Button_bgm_without", "btn_back", "btn_tips"})
        EXPECT_NE(tools::findTapTarget(scene.get(), name), nullptr) << name;

    ASSERT_TRUE(tap("Button_head_pause"));
    frames(1);
    EXPECT_NE(tools::findTapTarget(scene.get(), "Button_15"), nullptr) << "the pause card a frame later";
    EXPECT_NE(tools::findTapTarget(scene.get(), "Button_head_play"), nullptr);
    ASSERT_TRUE(tap("Button_head_play"));
    // The closing range "90-120" takes 30 frames, so the card is gone after 40.
    frames(40);
    EXPECT_EQ(tools::findTapTarget(scene.get(), "Button_15"), nullptr) << "gone with the card";

    // Plays the offer's range directly, without gameOver(), so the timeline alone decides whether
    // the button can be reached.
    scene->continueTimeline->play(0, 425, false);
    frames(1);
    EXPECT_NE(tools::findTapTarget(scene.get(), "Button_playad"), nullptr) << "the continue offer a frame later";
    // With the frame above this makes 431, past the end of the 425-frame range.
    frames(430);
    EXPECT_EQ(tools::findTapTarget(scene.get(), "Button_playad"), nullptr) << "gone after its exit";
    scene->rateTimeline->play(0, 119, false);
    frames(1);
    EXPECT_NE(tools::findTapTarget(scene.get(), "Button_support"), nullptr);
}
