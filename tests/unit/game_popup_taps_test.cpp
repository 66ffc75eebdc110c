// Each popup's buttons act once per showing: taps that follow while it leaves, a frame or a
// few tenths of a second later, do nothing until the popup is shown again.
#include "game_scene_fixture.h"

using namespace engine;

class PopupTapsTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        store->setBool(rules::keys::hasOpen, true);
        urls = std::make_shared<RecordingUrlOpener>();
        Services::instance().setUrlOpener(urls);
    }
    size_t calls(const std::string& call) const { return static_cast<size_t>(std::count(hostCalls.begin(), hostCalls.end(), call)); }
    // Taps the button `times` times, `gap` frames apart, while it is on screen; the taps that
    // landed.
    // A gap of 0 puts the fingers down together and lifts them one after the other.
    int tapRepeatedly(const std::string& name, int times, int gap) {
        int landed = 0;
        if (gap == 0) {
            Node* node = tools::findTapTarget(scene.get(), name);
            if (!node) return 0;
            auto& touches = Director::instance().touchDispatcher();
            for (int i = 0; i < times; ++i) touches.touchBegan(80 + i, tools::nodeCentre(node));
            for (int i = 0; i < times; ++i) touches.touchEnded(80 + i, tools::nodeCentre(node));
            return times;
        }
        for (int i = 0; i < times; ++i) {
            if (tapOnScreen(name)) ++landed;
            frames(gap);
        }
        return landed;
    }
    std::shared_ptr<RecordingUrlOpener> urls;
};

TEST_F(PopupTapsTest, EachPopupButtonActsOncePerShowing) {
    struct Case {
        const char* popup;
        const char* button;
        int gap;                      // frames between taps
        std::function<void()> show;   // brings the popup up (the game is started)
        std::function<void()> check;  // what one tap, and one only, did
    };
    const Case cases[] = {
        {"first-time continue", "Button_close", 6,
         [this] {
             store->setBool(rules::keys::hasShowedRewarded, false);
             scene->hasShowedRewarded = false;
             scene->gameOver();
         },
         [this] {
             EXPECT_EQ(store->getInt(rules::keys::gameoverCount, 0), 1) << "one game end";
             EXPECT_EQ(calls("logUmengEvent inner_ad_show"), 1u);
         }},
        {"first-time continue", "Button_playad", 6,
         [this] {
             scene->hasShowedRewarded = false;
             scene->gameOver();
         },
         [this] {
             EXPECT_EQ(calls("showRewarded"), 1u) << "one video";
             EXPECT_EQ(scene->continueCount, 1) << "one continue";
         }},
        {"countdown", "Button_playad", 1, [this] { scene->gameOver(); },
         [this] {
             EXPECT_EQ(calls("showRewarded"), 1u);
             EXPECT_EQ(scene->continueCount, 1) << "one continue spent";
         }},
        {"countdown", "Button_close", 3, [this] { scene->gameOver(); },
         [this] {
             frames(60);
             EXPECT_EQ(store->getInt(rules::keys::gameoverCount, 0), 1) << "one game end";
         }},
        {"rating", "Button_support", 3,
         [this] {
             store->setInt(rules::keys::highScoreCount, 2);
             scene->score = scene->highScore;
             scene->realOver(true);
         },
         [this] { EXPECT_EQ(urls->urls.size(), 1u) << "one store page"; }},
        {"result", "Button_play", 3,
         [this] {
             scene->gameState = Over;
             scene->realOver(true);
             frames(60 * 6);  // the card and its play button are in
         },
         [this] { EXPECT_EQ(calls("reloadAds"), 1u) << "one new game"; }},
        // The card is gone as soon as a restart starts: only fingers already down reach it.
        {"pause panel", "Button_15", 0,
         [this] {
             ASSERT_TRUE(tapOnScreen("Button_head_pause"));
             frames(1);
         },
         [this] { EXPECT_EQ(calls("isBackgroundAdReady"), 1u) << "one restart"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.popup) + " " + c.button);
        store->setBool(rules::keys::hasShowedRewarded, true);
        store->setInt(rules::keys::gameoverCount, 0);
        start();
        stopTurnDriver();
        frames(61);
        c.show();
        frames(1);
        hostCalls.clear();
        urls->urls.clear();
        const int rounds = store->getInt(rules::keys::roundCount, 0);
        ASSERT_GE(tapRepeatedly(c.button, 3, c.gap), 2) << "the later taps must land while the popup is on screen";
        frames(2);
        c.check();
        EXPECT_LE(store->getInt(rules::keys::roundCount, 0), rounds + 1);
        scene->removeFromParent();
        Director::instance().reset();
        scene.reset();
    }
}

TEST_F(PopupTapsTest, APopupShownAgainTakesATapAgain) {
    start();
    stopTurnDriver();
    frames(61);
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        ASSERT_TRUE(tapOnScreen("Button_head_pause"));
        frames(1);
        hostCalls.clear();
        ASSERT_GE(tapRepeatedly("Button_15", 2, 0), 2);
        EXPECT_EQ(calls("isBackgroundAdReady"), 1u);
        frames(60);
    }
    // A board touch that closes the panel counts as its leaving: its buttons are dead then.
    ASSERT_TRUE(tapOnScreen("Button_head_pause"));
    frames(1);
    Director::instance().touchDispatcher().touchBegan(5, scene->geometry.cellPos[5][4]);
    Director::instance().touchDispatcher().touchEnded(5, scene->geometry.cellPos[5][4]);
    EXPECT_FALSE(scene->isPaused);
    hostCalls.clear();
    tapOnScreen("Button_15");
    EXPECT_EQ(calls("isBackgroundAdReady"), 0u);
}
