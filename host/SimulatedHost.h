// What the desktop's and the web's hosts both show over the game: simulated ads (a full-screen
// card plainly titled as a simulated ad, with the sibling games' promotion art, a countdown, a
// close button and a click area), a banner strip, the local leaderboard's list, a toast, and
// analytics to the log. Where the leaderboard and the device id are kept, and how a line is
// shared, is each host's own (DesktopHost, WebHost).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Classes/HostBridge.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "engine/render/renderer.h"

namespace engine {
class TextLabel;
class Sprite;
class Panel;
}  // namespace engine

// When an ad kind says it is ready: always, never, or yes and no in turn (one answer per
// question, starting with yes).
enum class AdReadiness { Always, Never, Alternate };
bool parseAdReadiness(const std::string& text, AdReadiness& out);

struct LeaderboardEntry {
    int score = 0;
    std::string date;  // YYYY-MM-DD, local time
    bool operator==(const LeaderboardEntry&) const = default;
};

class SimulatedHost : public Host {
public:
    struct Options {
        std::string version;
        AdReadiness interstitials = AdReadiness::Always;
        AdReadiness rewarded = AdReadiness::Always;
        double interstitialSeconds = 3;  // before an interstitial may be closed
        double rewardedSeconds = 5;      // before a rewarded video has earned its reward
        // Sees each report made to the game, as an ad network makes it: "interstitial shown",
        // "interstitial clicked", "interstitial closed", "rewarded shown", "rewarded clicked",
        // "rewarded closed earned", "rewarded closed unearned".
        std::function<void(const std::string&)> reportObserver;
    };
    // `leaderboardTitle` heads the list ("Best scores on this computer"); `logName` starts
    // each of the host's log lines.
    SimulatedHost(Options options, std::string leaderboardTitle, std::string logName);
    ~SimulatedHost() override;

    // --- Host ---------------------------------------------------------------------------
    std::string getDeviceID() override {
        loadKept();
        return deviceId_;
    }
    std::string getIdfa() override { return {}; }  // there is no advertising id here
    std::string getAppVersionName() override { return settings_.version; }
    void submitScoreToLeaderBoard(int score) override;
    void showLeaderBoard() override;
    bool isInterstitialReady() override { return answer(settings_.interstitials, interstitialTurn_); }
    bool isRewardedReady() override { return answer(settings_.rewarded, rewardedTurn_); }
    void loadAllAds() override;
    void showBanner() override;
    void showLoadingAd() override { showInterstitial("loading"); }
    void showGameOverAd() override { showInterstitial("game over"); }
    void showBackgroundAd() override { showInterstitial("background"); }
    void showRewarded() override;
    void logUmengEvent(const std::string& event) override;
    std::string getText(const std::string& key) override;
    void rate() override;

    // --- the platform side ----------------------------------------------------------------
    // The app calls these: time for the countdowns and the toast, and the pointer, in
    // design coordinates; true when the overlay took the pointer (the game then sees none).
    void update(double seconds);
    bool pointerDown(engine::Vec2 design);
    bool pointerUp(engine::Vec2 design);
    // Drawn over the game, in design coordinates of the visible area.
    engine::Node* overlay() { return overlay_.get(); }
    // Lays the overlay out for the visible area (at start and when it changes).
    void layOut(engine::Vec2 origin, engine::Size visible);
    bool isBannerShown() const { return bannerShown_; }
    // The banner strip's own little scene, drawn in the strip below the game.
    engine::Node* banner() { return banner_.get(); }
    static constexpr float kBannerWidth = 720, kBannerHeight = 90;
    // The game's viewport and the banner strip's below it in a target of the given pixels:
    // the two fitted as one picture, so the strip never covers the game. Both windows and
    // the page lay out this way while a banner shows.
    struct BannerLayout {
        engine::Viewport game, banner;
    };
    static BannerLayout layOutWithBanner(int targetWidth, int targetHeight, engine::Rect gameArea);

    enum class Card { None, Interstitial, Rewarded, Leaderboard };
    Card card() const { return card_; }
    bool mayClose() const;
    // The open ad was clicked; a rewarded video has run long enough for its reward.
    bool wasClicked() const { return clicked_; }
    bool hasEarned() const { return card_ == Card::Rewarded && cardSeconds_ >= settings_.rewardedSeconds; }
    const std::vector<LeaderboardEntry>& leaderboard() {
        loadKept();
        return board_;
    }
    const std::string& toast() const { return toastText_; }
    // What the card's countdown says now ("Reward in 3 s"); empty without a card.
    std::string countdown() const;
    // Where the close button, the click area, the title and the toast are (design
    // coordinates), for tests.
    engine::Rect closeButtonRect() const;
    engine::Rect clickAreaRect() const;
    engine::Rect titleRect() const;
    engine::Rect toastRect() const;
    // The promotion art's scale on the card: never above 1, so it is never blurred.
    float artScale() const;

    static std::vector<LeaderboardEntry> readLeaderboard(const std::string& text);
    static std::string writeLeaderboard(const std::vector<LeaderboardEntry>& entries);
    // Adds a score, keeps the ten best (the newer first among equals), no score twice.
    static void addScore(std::vector<LeaderboardEntry>& entries, LeaderboardEntry entry);
    static constexpr size_t kLeaderboardSize = 10;
    // The analytics event the game sends when a game has finished for good (no continue).
    static constexpr const char* kGameFinishedEvent = "inner_ad_show";

protected:
    // What a host keeps on the device, read (and the id made and kept) the first time the
    // game asks for either: a host that is only made touches nothing, so a watched replay,
    // which plays on a host of its own, leaves a first visitor's device as it was.
    virtual std::string keptDeviceId() = 0;
    virtual std::vector<LeaderboardEntry> keptLeaderboard() = 0;
    void loadKept();
    // Each host keeps the list where it keeps things; called after every change.
    virtual void saveLeaderboard() = 0;
    void showToast(const std::string& text);
    void note(const std::string& what) const;
    static std::string today();

    Options settings_;
    std::string deviceId_;
    std::vector<LeaderboardEntry> board_;
    bool keptLoaded_ = false;

private:
    static bool answer(AdReadiness mode, bool& turn);
    void report(const std::string& what);
    void showInterstitial(const std::string& moment);
    void openCard(Card kind, const std::string& subtitle);
    void closeCard();
    void refreshCard();

    std::string leaderboardTitle_, logName_;
    bool interstitialTurn_ = true, rewardedTurn_ = true;
    bool bannerShown_ = false;
    Card card_ = Card::None;
    double cardSeconds_ = 0;
    bool clicked_ = false;
    bool pressedOnCard_ = false;
    int artSlot_ = 0;
    // The entry this game put on the board, until the game has finished: the game reports its
    // best at every game over, a continued game again, and that is one game, one entry.
    int unfinishedGameEntry_ = 0;
    std::string toastText_;
    double toastSeconds_ = 0;
    engine::Vec2 origin_;
    engine::Size visible_{720, 1280};

    engine::Ref<engine::Node> overlay_;
    engine::Ref<engine::Node> banner_;
    engine::Panel* cardPanel_ = nullptr;
    engine::TextLabel* cardTitle_ = nullptr;
    engine::TextLabel* cardSubtitle_ = nullptr;
    engine::TextLabel* cardCountdown_ = nullptr;
    engine::TextLabel* cardHint_ = nullptr;
    engine::Panel* artTile_ = nullptr;
    engine::Sprite* cardArt_ = nullptr;
    engine::Panel* closeButton_ = nullptr;
    engine::TextLabel* closeLabel_ = nullptr;
    engine::TextLabel* boardText_ = nullptr;
    engine::Panel* toastPanel_ = nullptr;
    engine::TextLabel* toastLabel_ = nullptr;
};
