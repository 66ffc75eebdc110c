// The web host without a browser: the page's storage, randomness and sharing are stand-ins.
// The device id per browser, the leaderboard kept beside the settings, sharing by sheet or
// clipboard, and the ad settings read from the page's address.
#include <map>
#include <optional>

#include "engine/director.h"
#include "gtest/gtest.h"
#include "host/WebHost.h"
#include "log_capture.h"

using namespace engine;

namespace {

// One browser profile's localStorage.
struct Browser {
    std::map<std::string, std::string> storage;
    bool refusesWrites = false;
    std::vector<std::string> ids;  // what crypto.getRandomValues gives, in turn
    size_t nextId = 0;
    WebHost::ShareOutcome shareOutcome = WebHost::ShareOutcome::Copied;
    std::vector<std::string> shared;
    std::function<void(WebHost::ShareOutcome)> pendingShare;
    std::string address = "https://example.test/tessary/?ads=off#replay=OLD";

    WebHost::Options options() {
        WebHost::Options o;
        o.version = "2.0.1";
        o.page.load = [this](const std::string& key) -> std::optional<std::string> {
            const auto it = storage.find(key);
            if (it == storage.end()) return std::nullopt;
            return it->second;
        };
        o.page.store = [this](const std::string& key, const std::string& value) {
            if (refusesWrites) return false;
            storage[key] = value;
            return true;
        };
        o.page.randomId = [this] { return nextId < ids.size() ? ids[nextId++] : std::string(); };
        o.page.address = [this] { return address; };
        o.page.share = [this](const std::string& text, std::function<void(WebHost::ShareOutcome)> done) {
            shared.push_back(text);
            pendingShare = std::move(done);  // the browser answers later
        };
        return o;
    }
};

const std::string kIdA(32, 'a'), kIdB = "0123456789abcdef0123456789abcdef";

}  // namespace

class WebHostTest : public ::testing::Test {
protected:
    void SetUp() override { Director::instance().reset(); }
    void TearDown() override { Director::instance().reset(); }
    LogCapture logs;
};

TEST_F(WebHostTest, TheDeviceIdIsRandomPerBrowserKeptAndRemadeWhenDamaged) {
    Browser first, second;
    first.ids = {kIdA, kIdB};
    second.ids = {kIdB};
    const std::string a = WebHost(first.options()).getDeviceID();
    EXPECT_EQ(a, kIdA);
    EXPECT_EQ(first.storage[WebHost::kDeviceIdKey], kIdA);
    EXPECT_EQ(WebHost(first.options()).getDeviceID(), kIdA) << "kept across visits";
    EXPECT_EQ(WebHost(second.options()).getDeviceID(), kIdB) << "another browser, another id";

    struct Case {
        const char* stored;
        const char* random;
        std::string expected;
    };
    const Case cases[] = {
        {"../../etc/passwd", kIdB.c_str(), kIdB},        // damaged: remade
        {"ABCDEF0123456789ABCDEF0123456789", kIdB.c_str(), kIdB},  // not ours: remade
        {nullptr, "not hex at all", ""},                 // no usable randomness: none, and none kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        Browser b;
        if (c.stored) b.storage[WebHost::kDeviceIdKey] = c.stored;
        b.ids = {c.random};
        WebHost host(b.options());
        EXPECT_EQ(host.getDeviceID(), c.expected);
        if (!c.expected.empty()) EXPECT_EQ(b.storage[WebHost::kDeviceIdKey], c.expected);
        else EXPECT_EQ(b.storage.count(WebHost::kDeviceIdKey), c.stored ? 1u : 0u);
    }
    Browser b;
    b.ids = {kIdA};
    WebHost host(b.options());
    EXPECT_EQ(host.getIdfa(), "");
    EXPECT_EQ(host.getAppVersionName(), "2.0.1");
}

// A first visit through a replay link watches on a host of its own: the page's host, only
// made, asks localStorage nothing and keeps nothing until the game asks for what it keeps.
TEST_F(WebHostTest, AHostOnlyMadeTouchesNothingOfThePlayers) {
    Browser b;
    b.ids = {kIdA};
    int loads = 0;
    WebHost::Options o = b.options();
    o.page.load = [&loads](const std::string&) -> std::optional<std::string> {
        ++loads;
        return std::nullopt;
    };
    WebHost host(o);
    EXPECT_EQ(loads, 0);
    EXPECT_TRUE(b.storage.empty());
    EXPECT_EQ(host.getDeviceID(), kIdA);
    EXPECT_EQ(b.storage[WebHost::kDeviceIdKey], kIdA);
    EXPECT_EQ(host.getDeviceID(), kIdA) << "made once";
    EXPECT_EQ(loads, 2) << "the id and the list, each read once";
}

TEST_F(WebHostTest, TheLeaderboardIsKeptInLocalStorageBesideTheSettings) {
    Browser b;
    b.ids = {kIdA, kIdA};
    {
        WebHost host(b.options());
        host.submitScoreToLeaderBoard(300);
        host.logUmengEvent(SimulatedHost::kGameFinishedEvent);
        host.submitScoreToLeaderBoard(450);
        host.logUmengEvent(SimulatedHost::kGameFinishedEvent);
    }
    ASSERT_TRUE(b.storage.count(WebHost::kLeaderboardKey));
    WebHost again(b.options());
    ASSERT_EQ(again.leaderboard().size(), 2u);
    EXPECT_EQ(again.leaderboard()[0].score, 450);
    EXPECT_EQ(again.leaderboard()[1].score, 300);

    b.refusesWrites = true;  // a full or refused localStorage: the list still shows, and it says so
    again.submitScoreToLeaderBoard(500);
    EXPECT_EQ(again.leaderboard().front().score, 500);
    EXPECT_EQ(logs.count({"could not be kept"}), 1);
}

TEST_F(WebHostTest, SharingShowsTheDesktopsToastOnlyWhenTheLineWentToTheClipboard) {
    struct Case {
        WebHost::ShareOutcome outcome;
        std::string toast;
    };
    const Case cases[] = {
        {WebHost::ShareOutcome::Copied, "Copied: I scored 1234 in Tessary"},
        {WebHost::ShareOutcome::SharedBySheet, ""},  // the browser's own sheet showed it
        {WebHost::ShareOutcome::Cancelled, ""},
        {WebHost::ShareOutcome::Failed, "I scored 1234 in Tessary"},  // shown, to copy by hand
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toast);
        Browser b;
        b.ids = {kIdA};
        WebHost host(b.options());
        host.share(1234, "");
        EXPECT_EQ(b.shared, std::vector<std::string>{"I scored 1234 in Tessary"});
        EXPECT_EQ(host.toast(), "") << "nothing before the browser answers";
        ASSERT_TRUE(b.pendingShare);
        b.pendingShare(c.outcome);
        EXPECT_EQ(host.toast(), c.toast);
        host.update(3);
        EXPECT_EQ(host.toast(), "");
    }
}

TEST_F(WebHostTest, AdSettingsComeFromThePageAddressAsTheDesktopFlags) {
    struct Case {
        std::map<std::string, std::string> query;
        AdReadiness interstitials, rewarded;
        double rewardedSeconds, interstitialSeconds;
        bool problem;
    };
    const Case cases[] = {
        {{}, AdReadiness::Always, AdReadiness::Always, 5, 3, false},
        {{{"interstitial-ads", "never"}, {"rewarded-ads", "alternate"}}, AdReadiness::Never, AdReadiness::Alternate, 5, 3, false},
        {{{"ad-seconds", "2"}}, AdReadiness::Always, AdReadiness::Always, 2, 2, false},
        {{{"ad-seconds", "8"}}, AdReadiness::Always, AdReadiness::Always, 8, 3, false},
        {{{"ad-seconds", "0.1"}}, AdReadiness::Always, AdReadiness::Always, 5, 3, true},
        {{{"ad-seconds", "5s"}}, AdReadiness::Always, AdReadiness::Always, 5, 3, true},
        {{{"ad-seconds", ""}}, AdReadiness::Always, AdReadiness::Always, 5, 3, true},
        {{{"rewarded-ads", "sometimes"}}, AdReadiness::Always, AdReadiness::Always, 5, 3, true},
    };
    for (const Case& c : cases) {
        WebHost::Options o;
        std::string problems;
        WebHost::readAdSettings(
            [&](const std::string& name) -> std::optional<std::string> {
                const auto it = c.query.find(name);
                if (it == c.query.end()) return std::nullopt;
                return it->second;
            },
            o, problems);
        SCOPED_TRACE(problems);
        EXPECT_EQ(o.interstitials, c.interstitials);
        EXPECT_EQ(o.rewarded, c.rewarded);
        EXPECT_DOUBLE_EQ(o.rewardedSeconds, c.rewardedSeconds);
        EXPECT_DOUBLE_EQ(o.interstitialSeconds, c.interstitialSeconds);
        EXPECT_EQ(!problems.empty(), c.problem);
    }
}

TEST_F(WebHostTest, ARewardedVideoClosedEarlyEarnsNothing) {
    Browser b;
    b.ids = {kIdA};
    WebHost::Options o = b.options();
    std::vector<std::string> reports;
    o.reportObserver = [&](const std::string& r) { reports.push_back(r); };
    WebHost host(o);
    for (double watched : {2.0, 5.0}) {
        host.showRewarded();
        host.update(watched);
        const Rect close = host.closeButtonRect();
        const Vec2 at(close.origin.x + 5, close.origin.y + 5);
        host.pointerDown(at);
        host.pointerUp(at);
    }
    EXPECT_EQ(reports, (std::vector<std::string>{"rewarded shown", "rewarded closed unearned", "rewarded shown", "rewarded closed earned"}));
}

// A game with a replay shares the link to it on the page's own address, without the
// fragment the page was opened with (a replay watched there, say).
TEST_F(WebHostTest, SharingAReplayLinksThePagesOwnAddress) {
    Browser b;
    b.ids = {kIdA};
    WebHost host(b.options());
    host.share(1234, "JAEAAAUB");
    EXPECT_EQ(b.shared, std::vector<std::string>{"I scored 1234 in Tessary: https://example.test/tessary/?ads=off#replay=JAEAAAUB"});
}
