// Host bridge: each call is logged where the host expects it, recorded for tools, and
// forwarded; callbacks are queued to the main thread before they touch the game.
#include "Classes/HostBridge.h"

#include <cstdlib>
#include <cstring>

#include "Classes/GameScene.h"
#include "Classes/NetLogTool.h"
#include "engine/director.h"
#include "engine/log.h"

namespace {
// Passes game requests out to a replaceable Host and brings the host's ad events back in. Outgoing
// calls are recorded before the host is looked up, so they are recorded even with no host set; in
// that case text queries give an empty string, readiness queries give false and commands do
// nothing. Incoming events are posted to the main thread, where they reach the current scene or
// NetLogTool. The host and the recorder live in function-local statics, created on first use.
std::shared_ptr<Host>& hostSlot() {
    static std::shared_ptr<Host> host;
    return host;
}
std::function<void(const std::string&)>& recorder() {
    static std::function<void(const std::string&)> r;
    return r;
}
void record(const std::string& call) {
    // The recorder is optional; with none set, recording does nothing.
    if (recorder()) recorder()(call);
}
// Returns malloc memory that the caller must release with free, or null if the allocation fails.
// maxChars leaves out the terminator, so a limit of 99 needs at most 100 bytes.
char* ownedCopy(const std::string& text, size_t maxChars) {
    const std::string cut = text.substr(0, maxChars);
    char* out = static_cast<char*>(std::malloc(cut.size() + 1));
    if (out) std::memcpy(out, cut.c_str(), cut.size() + 1);
    return out;
}
void onMainThread(std::function<void()> fn) { engine::Director::instance().postToMainThread(std::move(fn)); }
}  // namespace

void setHost(std::shared_ptr<Host> host) { hostSlot() = std::move(host); }
Host* currentHost() { return hostSlot().get(); }
std::shared_ptr<Host> installedHost() { return hostSlot(); }
void setHostCallRecorder(std::function<void(const std::string&)> r) { recorder() = std::move(r); }

// Build settings (cmake/settings.cmake).
const char* gameStorePage() { return TESSARY_STORE_PAGE; }
const char* gameWebAddress() { return TESSARY_WEB_URL; }

std::string shareLine(int score, const std::string& address, const std::string& replayCode) {
    std::string line = "I scored " + std::to_string(score) + " in Tessary";
    const std::string page = address.substr(0, address.find('#'));
    if (replayCode.empty() || page.empty()) return line;
    return line + ": " + page + "#replay=" + replayCode;
}

extern "C" {

char* getDeviceId() {
    record("getDeviceId");
    // An empty text still gives an allocated, terminated string, so the caller frees it in the
    // same way.
    return ownedCopy(currentHost() ? currentHost()->getDeviceID() : std::string(), 99);
}

char* getIdfa() {
    record("getIdfa");
    return ownedCopy(currentHost() ? currentHost()->getIdfa() : std::string(), 99);
}

const char* getAppVersionId() {
    record("getAppVersionId");
    // Shared by all calls: the text is cut to 49 characters, the next call overwrites it, and the
    // caller must not free it.
    static char buffer[50];
    const std::string v = currentHost() ? currentHost()->getAppVersionName() : std::string();
    std::snprintf(buffer, sizeof buffer, "%s", v.c_str());
    return buffer;
}

void share(int score, const char* replayCode) {
    record("share " + std::to_string(score));
    if (currentHost()) currentHost()->share(score, replayCode ? replayCode : "");
}

void reportHighScoreToGameCenter(int score) {
    record("reportHighScoreToGameCenter " + std::to_string(score));
    if (currentHost()) currentHost()->submitScoreToLeaderBoard(score);
}

void showLeaderBoard() {
    record("showLeaderBoard");
    if (currentHost()) currentHost()->showLeaderBoard();
}

// This and the next two queries ask the host the same question; only the recorded name tells them
// apart.
bool isLoadingAdReady() {
    record("isLoadingAdReady");
    return currentHost() && currentHost()->isInterstitialReady();
}

bool isBackgroundAdReady() {
    record("isBackgroundAdReady");
    return currentHost() && currentHost()->isInterstitialReady();
}

bool isGameOverAdReady() {
    record("isGameOverAdReady");
    return currentHost() && currentHost()->isInterstitialReady();
}

bool isRewardedReady() {
    record("isRewardedReady");
    return currentHost() && currentHost()->isRewardedReady();
}

void loadAllAds() {
    engine::log("=== c++ loadAllAds");
    record("loadAllAds");
    if (currentHost()) currentHost()->loadAllAds();
}

void showBanner() {
    record("showBanner");
    if (currentHost()) currentHost()->showBanner();
}

void showLoadingAd() {
    engine::log("=== c++ showLoadingAd");
    record("showLoadingAd");
    if (currentHost()) currentHost()->showLoadingAd();
}

void showGameOverAd() {
    engine::log("=== c++ showGameOverAd");
    record("showGameOverAd");
    if (currentHost()) currentHost()->showGameOverAd();
}

void showBackgroundAd() {
    engine::log("=== c++ showBackgroundAd");
    record("showBackgroundAd");
    if (currentHost()) currentHost()->showBackgroundAd();
}

void showRewarded() {
    engine::log("=== c++ showRewarded");
    record("showRewarded");
    if (currentHost()) currentHost()->showRewarded();
}

void logUmengEvent(const char* event) {
    // A null event becomes an empty name, since building a std::string from null is undefined.
    const std::string name = event ? event : "";
    record("logUmengEvent " + name);
    if (currentHost()) currentHost()->logUmengEvent(name);
}

const char* getRateContent() {
    record("getRateContent");
    // Static so that the returned pointer outlives the call; it holds until the next call assigns
    // new text.
    static std::string text;
    text = currentHost() ? currentHost()->getText("rateText") : std::string();
    return text.c_str();
}

void reloadAds() {
    engine::log("=== c++ reloadAds");
    record("reloadAds");
}

void rate() {
    record("rate");
    if (currentHost()) currentHost()->rate();
}

void interstitialLoaded() {}
void interstitialClosed() {
    onMainThread([] {
        // Tested when the task runs, not when the event arrives, because the scene may have
        // changed while the task was queued.
        if (pGameScene) pGameScene->interstitialClosed();
    });
}

void interstitialShowed() {
    onMainThread([] { NetLogTool::getInstance()->interstitialShowed(); });
}

void interstitialClicked() {
    onMainThread([] { NetLogTool::getInstance()->interstitialClicked(); });
}

void rewardedShowed() {
    onMainThread([] { NetLogTool::getInstance()->rewardedShowed(); });
}

void rewardedClicked() {
    onMainThread([] { NetLogTool::getInstance()->rewardedClicked(); });
}

void rewardedClosed(bool earned) {
    // earned is captured by value, because this function may return before the task runs.
    onMainThread([earned] {
        if (pGameScene) pGameScene->rewardedClosed(earned);
    });
}

}  // extern "C"
