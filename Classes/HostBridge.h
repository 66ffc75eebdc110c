// The game's only way to the app's host side (ads, leaderboard, sharing, analytics, device
// data): plain C functions that forward to the host the app installed at start, and the
// callbacks through which the host answers. Callbacks may come from any thread; they are
// delivered to the game on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

// What a host must offer. Method names follow the host's own classes.
class Host {
public:
    virtual ~Host() = default;
    virtual std::string getDeviceID() = 0;
    virtual std::string getIdfa() = 0;
    virtual std::string getAppVersionName() = 0;
    // The score of the game that ended, with its replay code (empty when it has none).
    virtual void share(int score, const std::string& replayCode) = 0;
    virtual void submitScoreToLeaderBoard(int score) = 0;
    virtual void showLeaderBoard() = 0;
    virtual bool isInterstitialReady() = 0;
    virtual bool isRewardedReady() = 0;
    virtual void loadAllAds() = 0;
    virtual void showBanner() = 0;
    virtual void showLoadingAd() = 0;
    virtual void showGameOverAd() = 0;
    virtual void showBackgroundAd() = 0;
    virtual void showRewarded() = 0;
    virtual void logUmengEvent(const std::string& event) = 0;
    virtual std::string getText(const std::string& key) = 0;
    // Asks the player to rate the game, where the platform has no store page of its own.
    virtual void rate() = 0;
};

// The game's own store page, a setting of the build.
const char* gameStorePage();

// The app installs its host once at start; without one, every call is answered as "no"
// or empty.
void setHost(std::shared_ptr<Host> host);
Host* currentHost();
// The host installed, shared: for a caller that puts another in front of it for a while.
std::shared_ptr<Host> installedHost();
// Tools and tests may watch every bridge call, by function name and argument.
void setHostCallRecorder(std::function<void(const std::string& call)> recorder);

// What Share gives: "I scored N in Tessary: ADDRESS#replay=CODE", the address without any
// fragment of its own; without a code or an address, "I scored N in Tessary".
std::string shareLine(int score, const std::string& address, const std::string& replayCode);
// The web game's address, a build setting (cmake/settings.cmake): what the desktop links to.
const char* gameWebAddress();

extern "C" {
// Calls into the host.
char* getDeviceId();          // at most 99 characters; a new copy the caller frees with free()
char* getIdfa();              // same
const char* getAppVersionId();  // at most 49 characters, in one shared buffer
void share(int score, const char* replayCode);
void reportHighScoreToGameCenter(int score);
void showLeaderBoard();
bool isLoadingAdReady();
bool isBackgroundAdReady();
bool isGameOverAdReady();
bool isRewardedReady();
void loadAllAds();
void showBanner();
void showLoadingAd();
void showGameOverAd();
void showBackgroundAd();
void showRewarded();
void logUmengEvent(const char* event);
const char* getRateContent();  // the host's "rateText", in one shared buffer
void reloadAds();
void rate();

// Callbacks from the host (natively linked hosts call these directly).
void interstitialLoaded();
void interstitialClosed();
void interstitialShowed();
void interstitialClicked();
void rewardedShowed();
void rewardedClicked();
void rewardedClosed(bool earned);
}
