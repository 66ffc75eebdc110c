// The web host: localStorage for the leaderboard and the device id, the browser for sharing.
#include "host/WebHost.h"

#include <algorithm>
#include <cstdlib>

#include "engine/log.h"

using namespace engine;

namespace {

bool plausibleDeviceId(const std::string& id) {
    return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

WebHost::WebHost(Options options)
    : SimulatedHost(options, "Best scores in this browser", "WebHost"), options_(std::move(options)) {}

std::string WebHost::keptDeviceId() {
    // Made once per browser, kept in localStorage; anything else there is remade.
    const Page& page = options_.page;
    std::string id;
    if (page.load) id = page.load(kDeviceIdKey).value_or("");
    if (plausibleDeviceId(id)) return id;
    id = page.randomId ? page.randomId() : std::string();
    if (!plausibleDeviceId(id)) {
        // No usable randomness: an id is still needed for the records, but none is kept.
        log("WebHost: the browser gave no random id; this tab goes without one");
        return {};
    }
    if (!page.store || !page.store(kDeviceIdKey, id)) log("WebHost: the device id could not be kept; the next visit makes another");
    return id;
}

std::vector<LeaderboardEntry> WebHost::keptLeaderboard() {
    return options_.page.load ? readLeaderboard(options_.page.load(kLeaderboardKey).value_or("")) : std::vector<LeaderboardEntry>{};
}

WebHost::~WebHost() = default;

void WebHost::saveLeaderboard() {
    if (!options_.page.store || !options_.page.store(kLeaderboardKey, writeLeaderboard(board_)))
        log("WebHost: the leaderboard could not be kept in localStorage");
}

void WebHost::share(int score, const std::string& replayCode) {
    const std::string line = shareLine(score, options_.page.address ? options_.page.address() : std::string(), replayCode);
    if (!options_.page.share) {
        showToast(line);
        return;
    }
    options_.page.share(line, [this, line](ShareOutcome outcome) {
        switch (outcome) {
            case ShareOutcome::SharedBySheet: log("WebHost: share \"%s\" (the share sheet)", line.c_str()); break;
            case ShareOutcome::Copied:
                log("WebHost: share \"%s\" (copied to the clipboard)", line.c_str());
                showToast("Copied: " + line);
                break;
            case ShareOutcome::Cancelled: log("WebHost: share \"%s\" dismissed", line.c_str()); break;
            case ShareOutcome::Failed:
                log("WebHost: share \"%s\" (no share sheet or clipboard)", line.c_str());
                showToast(line);
                break;
        }
    });
}

void WebHost::readAdSettings(const std::function<std::optional<std::string>(const std::string&)>& query, Options& options,
                             std::string& problems) {
    const auto readiness = [&](const char* name, AdReadiness& out) {
        const std::optional<std::string> value = query(name);
        if (value && !parseAdReadiness(*value, out))
            problems += std::string(name) + " must be always, never or alternate, not '" + *value + "'\n";
    };
    readiness("interstitial-ads", options.interstitials);
    readiness("rewarded-ads", options.rewarded);
    if (const std::optional<std::string> value = query("ad-seconds")) {
        char* end = nullptr;
        const double seconds = std::strtod(value->c_str(), &end);
        if (value->empty() || !end || *end || !(seconds >= 0.5 && seconds <= 60)) {
            problems += "ad-seconds takes 0.5 to 60, not '" + *value + "'\n";
        } else {
            // As on the desktop: an interstitial may close after 3 s, or sooner with shorter ads.
            options.rewardedSeconds = seconds;
            options.interstitialSeconds = std::min(3.0, seconds);
        }
    }
}
