// The host bridge: calls reach the installed host and are recorded by name; answers from
// the host reach the game on the main thread, at the next frame.
#include <cstdlib>

#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "engine/director.h"
#include "host/ScriptedHost.h"
#include "gtest/gtest.h"
#include "log_capture.h"

namespace {
// Calls the bridge functions with a scripted host installed and checks what comes out of them:
// return values, the strings handed to the call recorder, and the captured log lines. The fixture
// holds the recorder's list and the log capture, and resets the Director before and after each
// test so that no queued answer crosses over. The rewarded video test steps the Director by hand,
// because the host's answer waits there until a frame runs.
class LongNameHost : public ScriptedHost {
public:
    std::string getDeviceID() override { return std::string(150, 'd'); }
    std::string getAppVersionName() override { return std::string(80, 'v'); }
};
}  // namespace

class HostBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::instance().reset();
        // The recorder writes into this fixture's vector, so TearDown has to unset it before the
        // fixture is destroyed.
        setHostCallRecorder([this](const std::string& c) { calls.push_back(c); });
    }
    void TearDown() override {
        setHost(nullptr);
        setHostCallRecorder(nullptr);
        engine::Director::instance().reset();
    }
    std::vector<std::string> calls;
    LogCapture logs;
};

TEST_F(HostBridgeTest, CallsAreForwardedLoggedAndRecorded) {
    auto host = std::make_shared<ScriptedHost>();
    setHost(host);
    host->rewardedReady = false;
    EXPECT_FALSE(isRewardedReady());
    EXPECT_TRUE(isGameOverAdReady());
    host->interstitialReady = false;
    EXPECT_FALSE(isLoadingAdReady());
    logUmengEvent("inner_ad_show");
    reportHighScoreToGameCenter(321);
    showGameOverAd();
    loadAllAds();
    EXPECT_EQ(calls, (std::vector<std::string>{"isRewardedReady", "isGameOverAdReady", "isLoadingAdReady", "logUmengEvent inner_ad_show",
                                               "reportHighScoreToGameCenter 321", "showGameOverAd", "loadAllAds"}));
    EXPECT_EQ(logs.lines, (std::vector<std::string>{"=== c++ showGameOverAd", "=== c++ loadAllAds"}));
    EXPECT_STREQ(getRateContent(), "Tell others what you think with a rating in the store.");
}

TEST_F(HostBridgeTest, TextsAreCutToTheirLimitsAndOwnedCopiesAreFreeable) {
    setHost(std::make_shared<LongNameHost>());
    char* id = getDeviceId();
    ASSERT_NE(id, nullptr);
    // The host offers 150 characters and 99 come back; the version name's 80 are cut to 49 in the
    // same way.
    EXPECT_EQ(std::string(id).size(), 99u);
    std::free(id);
    EXPECT_EQ(std::string(getAppVersionId()).size(), 49u);
}

TEST_F(HostBridgeTest, WithoutAHostEverythingAnswersNo) {
    setHost(nullptr);
    EXPECT_FALSE(isRewardedReady());
    char* id = getDeviceId();
    // Even without a host the result is a string of its own, which the caller frees like any
    // other.
    EXPECT_STREQ(id, "");
    std::free(id);
    showRewarded();  // nothing to call, nothing breaks
}

TEST_F(HostBridgeTest, ARewardedVideoIsAnsweredInTheNextFrameOnTheMainThread) {
    auto host = std::make_shared<ScriptedHost>();
    setHost(host);
    auto scene = GameScene::create();
    // The global is a raw pointer; the local `scene` keeps the object alive while the frame below
    // delivers the answer to it.
    pGameScene = scene.get();
    showRewarded();
    EXPECT_EQ(logs.lines, std::vector<std::string>{"=== c++ showRewarded"});
    engine::Director::instance().step(1.0 / 60);
    ASSERT_EQ(logs.lines.size(), 3u);
    EXPECT_EQ(logs.lines[1], "NetLogTool::rewardedShowed()...");
    EXPECT_EQ(logs.lines[2], "===: GameScene::rewardedClosed true 奖励玩家钱");
    pGameScene = nullptr;
    // A callback that arrives when there is no scene is dropped.
    rewardedClosed(false);
    engine::Director::instance().step(1.0 / 60);
    EXPECT_EQ(logs.lines.size(), 3u);
}

// What Share gives, by what there is to link to.
TEST(ShareLineTest, LinksTheReplayOnTheAddressWithoutItsFragment) {
    const struct {
        const char* address;
        const char* code;
        const char* line;
    } cases[] = {
        {"https://tessary.test/", "AbC-_9", "I scored 120 in Tessary: https://tessary.test/#replay=AbC-_9"},
        {"https://tessary.test/play?x=1#replay=OLD", "New", "I scored 120 in Tessary: https://tessary.test/play?x=1#replay=New"},
        {"https://tessary.test/#", "New", "I scored 120 in Tessary: https://tessary.test/#replay=New"},
        {"https://tessary.test/", "", "I scored 120 in Tessary"},  // no replay (no move yet)
        {"", "AbC", "I scored 120 in Tessary"},                     // nowhere to link to
        {"#only", "AbC", "I scored 120 in Tessary"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " " + c.code);
        EXPECT_EQ(shareLine(120, c.address, c.code), c.line);
    }
}
