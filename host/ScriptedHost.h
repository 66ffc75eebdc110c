// A host stand-in for tests and the scenario runner: answers readiness and rewards as told,
// and answers each rewarded video in the next frame, on the main thread, as a real host would.
#pragma once

#include "Classes/HostBridge.h"

class ScriptedHost : public Host {
public:
    bool rewardedReady = true;
    bool interstitialReady = true;
    bool rewardEarned = true;

    std::string getDeviceID() override { return "scripted-device"; }
    std::string getIdfa() override { return "scripted-idfa"; }
    std::string getAppVersionName() override { return "1.0.0"; }
    void share(int, const std::string&) override {}
    void submitScoreToLeaderBoard(int) override {}
    void showLeaderBoard() override {}
    bool isInterstitialReady() override { return interstitialReady; }
    bool isRewardedReady() override { return rewardedReady; }
    void loadAllAds() override {}
    void showBanner() override {}
    void showLoadingAd() override {}
    void showGameOverAd() override {}
    void showBackgroundAd() override {}
    void showRewarded() override;
    void logUmengEvent(const std::string&) override {}
    std::string getText(const std::string& key) override;
    // Opens the game's store page through the platform's open-URL service.
    void rate() override;
};
