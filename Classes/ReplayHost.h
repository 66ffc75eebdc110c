// The host a replay plays against: no ad of any kind, no leaderboard, no analytics, no rating
// and no share, whatever host the app has. The one video it "shows" is the continue a replay
// takes: it is answered at once as watched, so the continue plays as the player took it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Classes/HostBridge.h"

class ReplayHost : public Host {
public:
    // `player` answers the texts and the device's own names; `continueComesNext` says
    // whether the replay's next action is a continue (the only time a video is "ready").
    ReplayHost(std::shared_ptr<Host> player, std::function<bool()> continueComesNext);

    std::string getDeviceID() override;
    std::string getIdfa() override { return {}; }
    std::string getAppVersionName() override;
    void share(int, const std::string&) override {}
    void submitScoreToLeaderBoard(int) override {}
    void showLeaderBoard() override {}
    bool isInterstitialReady() override { return false; }
    bool isRewardedReady() override { return continueComesNext_ && continueComesNext_(); }
    void loadAllAds() override {}
    void showBanner() override {}
    void showLoadingAd() override {}
    void showGameOverAd() override {}
    void showBackgroundAd() override {}
    // Closed at once as watched to its end (on the main thread, as a host answers).
    void showRewarded() override;
    void logUmengEvent(const std::string&) override {}
    std::string getText(const std::string& key) override;
    void rate() override {}

private:
    std::shared_ptr<Host> player_;
    std::function<bool()> continueComesNext_;
};
