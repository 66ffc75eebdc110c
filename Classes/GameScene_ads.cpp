// The play scene's ad rules: when each interstitial is asked for, the ad break that
// announces it, and the host request that follows.
#include "Classes/GameApp.h"
#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "Classes/ScheduleKeys.h"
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
    // A save that failed before the scene was on screen is told in its first frame.
    if (app->hasPendingSaveNotice()) scheduleOnce([app](float) { app->showPendingSaveNotice(); }, 0, schedule_key::kSaveNotice);
    if (app->firstPlayTime < 0) {
        app->firstPlayTime = wallClock().nowSeconds();
        app->firstPlayMonotonic = wallClock().monotonicSeconds();
    }
    if (tutorialFinished) {
        showBanner();
        schedule([this](float) { showLoadingAd(); }, 0.2f, schedule_key::kLoadingAdCheck);
    }
    if (!isMuteMusic) Services::instance().audio().playMusic("res/sound/background.mp3", true);
}

// At most one loading interstitial per process, inside the first 11 seconds of play; when
// none was ready by then, one background interstitial is tried instead.
void GameScene::showLoadingAd() {
    GameApp* app = GameApp::getInstance();
    if (app->loadingAdDone) {
        unschedule(schedule_key::kLoadingAdCheck);
        return;
    }
    if (secondsBetween(app->firstPlayMonotonic, wallClock().monotonicSeconds()) >= 11) {
        unschedule(schedule_key::kLoadingAdCheck);
        app->loadingAdDone = true;
        showBackgroundAd2();
        return;
    }
    const bool ready = isLoadingAdReady();
    if (!tutorialFinished || app->loadingAdDone || !ready) return;
    adKind = AdKind::Loading;
    app->loadingAdDone = true;
    unschedule(schedule_key::kLoadingAdCheck);
    if (adBreakTimeline) adBreakTimeline->playAnimation("break", false);
    scheduleOnce([](float) { ::showLoadingAd(); }, 1.0f, schedule_key::kLoadingAd);
}

void GameScene::offerRefill(RewardPurpose purpose) {
    if (isRewardedReady()) {
        rewardPurpose = purpose;
        showRewarded();
    } else {
        showAlertText("No ad loaded");
    }
}

// The host reports an interstitial closed: play goes on as it was.
void GameScene::interstitialClosed() {}

void GameScene::showGameOverAd() {
    if (!isGameOverAdReady()) return;
    if (readCount(rules::keys::gameoverCount) < 2) return;
    adKind = AdKind::GameOver;
    ::showGameOverAd();
}

void GameScene::showBackgroundAd() {
    if (readCount(rules::keys::gameoverCount) < 3) return;
    showBackgroundAd2();
}

void GameScene::showBackgroundAd2() {
    if (!isBackgroundAdReady()) return;
    adKind = AdKind::Background;
    if (adBreakTimeline) adBreakTimeline->playAnimation("break", false);
    scheduleOnce([](float) { ::showBackgroundAd(); }, 1.2f, schedule_key::kBackgroundAd);
}

void GameScene::adBreakPlayOver() {
    switch (adKind) {
        case AdKind::Loading: ::showLoadingAd(); break;
        case AdKind::GameOver: ::showGameOverAd(); break;
        case AdKind::Background: ::showBackgroundAd(); break;
        case AdKind::None: break;
    }
}
