// The web page's host: the simulated ads, banner, leaderboard list and toast both hosts show
// (host/SimulatedHost), with the leaderboard and a random device id kept in the browser's
// localStorage, and sharing through the Web Share API or the clipboard. It holds no browser
// code itself: the page's services come in as functions (engine/backends/web/browser_services
// in the web build, stand-ins in the tests).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "host/SimulatedHost.h"

class WebHost : public SimulatedHost {
public:
    enum class ShareOutcome { SharedBySheet, Copied, Cancelled, Failed };
    struct Page {
        std::function<std::optional<std::string>(const std::string& key)> load;
        std::function<bool(const std::string& key, const std::string& value)> store;
        // 32 random hex digits (crypto.getRandomValues); empty when the browser has none.
        std::function<std::string()> randomId;
        // Offers the text to the browser's share sheet, else the clipboard; `done` runs later.
        std::function<void(const std::string& text, std::function<void(ShareOutcome)> done)> share;
        // The page's own address (location.href), which a replay link opens.
        std::function<std::string()> address;
    };
    struct Options : SimulatedHost::Options {
        Page page;
    };
    explicit WebHost(Options options);
    ~WebHost() override;

    void share(int score, const std::string& replayCode) override;

    // Beside the settings ("tessary.settings").
    static constexpr const char* kLeaderboardKey = "tessary.leaderboard";
    static constexpr const char* kDeviceIdKey = "tessary.device-id";

    // The ad settings from the page's address, as the desktop's flags: interstitial-ads,
    // rewarded-ads (always, never, alternate) and ad-seconds (0.5 to 60). A value that does
    // not read is left at its default and named in `problems`, one line each.
    static void readAdSettings(const std::function<std::optional<std::string>(const std::string&)>& query, Options& options,
                               std::string& problems);

private:
    std::string keptDeviceId() override;
    std::vector<LeaderboardEntry> keptLeaderboard() override;
    void saveLeaderboard() override;

    Options options_;
};
