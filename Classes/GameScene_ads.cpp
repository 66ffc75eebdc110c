// The play scene's ad rules: when each interstitial is asked for, the ad break that
// announces it, and the host request that follows.
#include "Classes/GameApp.h"
#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "Classes/rules/settings_keys.h"
#include "Classes/rules/stored_counts.h"
#include "engine/services.h"
#include "engine/settings_store.h"
#include "engine/timeline.h"
#include "engine/wall_clock.h"

using namespace engine;

namespace {
// Counts as stored, never below 0.
int readCount(const char* key) {
    return rules::storedCount(Services::instance().settings().getInt(key, 0));
}
}  // namespace

// Every time the play scene comes on screen (once per process on a phone: it is never
// replaced, but a tool may run it again).
void GameScene::onEnter() {
    Scene::onEnter();
    GameApp* app = GameApp::getInstance();
    if (app->firstPlayTime < 0) app->firstPlayTime = wallClock().nowSeconds();
    if (tutorialFinished) {
        showBanner();
        schedule([this](float) { showLoadingAd(); }, 0.2f, "showLoadingAd");
    }
    if (!isMuteMusic) Services::instance().audio().playMusic("res/sound/background.mp3", true);
}

// At most one loading interstitial per process, inside the first 11 seconds of play; when
// none was ready by then, one background interstitial is tried instead.
void GameScene::showLoadingAd() {
    GameApp* app = GameApp::getInstance();
    if (app->loadingAdDone) {
        unschedule("showLoadingAd");
        return;
    }
    if (wallClock().nowSeconds() - app->firstPlayTime >= 11) {
        unschedule("showLoadingAd");
        app->loadingAdDone = true;
        showBackgroundAd2();
        return;
    }
    const bool ready = isLoadingAdReady();
    if (!tutorialFinished || app->loadingAdDone || !ready) return;
    adKind = 1;
    app->loadingAdDone = true;
    unschedule("showLoadingAd");
    if (adBreakTimeline) adBreakTimeline->play(201, 275, false);
    scheduleOnce([](float) { ::showLoadingAd(); }, 1.0f, "showloadingad...");
}

// The host reports an interstitial closed: play goes on as it was.
void GameScene::interstitialClosed() {}

void GameScene::showGameOverAd() {
    if (!isGameOverAdReady()) return;
    if (readCount(rules::keys::gameoverCount) < 2) return;
    adKind = 2;
    ::showGameOverAd();
}

void GameScene::showBackgroundAd() {
    if (readCount(rules::keys::gameoverCount) < 3) return;
    showBackgroundAd2();
}

void GameScene::showBackgroundAd2() {
    if (!isBackgroundAdReady()) return;
    adKind = 3;
    if (adBreakTimeline) adBreakTimeline->play(201, 275, false);
    scheduleOnce([](float) { ::showBackgroundAd(); }, 1.2f, "showBackgroundAd");
}

void GameScene::adBreakPlayOver() {
    switch (adKind) {
        case 1: ::showLoadingAd(); break;
        case 2: ::showGameOverAd(); break;
        case 3: ::showBackgroundAd(); break;
        default: break;
    }
}
