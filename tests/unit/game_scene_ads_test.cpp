// The loading-ad window frame by frame: which check starts the ad break, when the host is
// asked, and the fallback to a background ad once 11 seconds have passed.
#include "Classes/GameApp.h"
#include "engine/wall_clock.h"
#include "game_scene_fixture.h"

using namespace engine;

class AdsTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        clock = std::make_shared<ManualWallClock>(1'800'000'000);
        setWallClock(clock);
    }
    void TearDown() override {
        setWallClock(nullptr);
        GameSceneTest::TearDown();
    }
    size_t count(const std::string& call) const { return static_cast<size_t>(std::count(hostCalls.begin(), hostCalls.end(), call)); }
    bool adBreakPlaying() const {
        const auto& log = scene->adBreakTimeline->getPlayLog();
        return !log.empty() && log.back() == "201-275";
    }
    std::shared_ptr<ManualWallClock> clock;
};

TEST_F(AdsTest, AReadyLoadingAdStartsItsBreakAtTheFirstCheckAndIsAskedForOneSecondLater) {
    start();
    EXPECT_EQ(GameApp::getInstance()->firstPlayTime, 1'800'000'000);
    EXPECT_EQ(count("showBanner"), 2u) << "at set-up and at entry";
    frames(11);
    EXPECT_FALSE(adBreakPlaying());
    EXPECT_EQ(count("isLoadingAdReady"), 0u);
    frames(1);  // 0.2 s
    EXPECT_TRUE(adBreakPlaying());
    EXPECT_EQ(scene->adKind, AdKind::Loading);
    EXPECT_TRUE(GameApp::getInstance()->loadingAdDone);
    EXPECT_FALSE(scene->isScheduled("showLoadingAd"));
    frames(59);
    EXPECT_EQ(count("showLoadingAd"), 0u);
    frames(1);  // 1.0 s after the break began
    EXPECT_EQ(count("showLoadingAd"), 1u);
    frames(600);
    EXPECT_EQ(count("isLoadingAdReady"), 1u) << "one loading-ad decision per process";
}

TEST_F(AdsTest, WithNoneReadyTheFirstCheckAtElevenSecondsTriesOneBackgroundAd) {
    host->interstitialReady = false;
    start();
    // Checks every 0.2 s (12 frames); the clock moves a second every 60 frames.
    int checks = 0;
    for (int k = 1; k <= 60; ++k) {
        if (k % 5 == 0) clock->advance(1);  // the second ends with this interval's frames
        frames(12);
        ++checks;
        if (count("isBackgroundAdReady") > 0) break;
    }
    EXPECT_EQ(checks, 55) << "the first check at 11 s: after the 55th interval";
    EXPECT_EQ(count("isLoadingAdReady"), 54u);
    EXPECT_EQ(count("isBackgroundAdReady"), 1u);
    EXPECT_FALSE(adBreakPlaying()) << "not ready: no break";
    host->interstitialReady = true;
    frames(600);
    EXPECT_EQ(count("isBackgroundAdReady"), 1u);
    EXPECT_EQ(count("isLoadingAdReady"), 54u);
}

TEST_F(AdsTest, InTheTutorialThereIsNoBannerAndNoLoadingAdCheck) {
    store->setBool(rules::keys::tutorialFinished, false);
    start();
    frames(12 * 60);
    EXPECT_EQ(count("showBanner"), 0u);
    EXPECT_EQ(count("isLoadingAdReady"), 0u);
    EXPECT_FALSE(scene->isScheduled("showLoadingAd"));
}
