// The play scene's ad rules: when each interstitial is asked for, the ad break that
// announces it, and the host request that follows.
#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "Classes/rules/settings_keys.h"
#include "engine/services.h"
#include "engine/settings_store.h"

using namespace engine;

namespace {
int readInt(const char* key) {
    SettingsStore* s = Services::instance().settings();
    return s ? s->getInt(key, 0) : 0;
}
}  // namespace

void GameScene::showGameOverAd() {
    if (!isGameOverAdReady()) return;
    if (readInt(rules::keys::gameoverCount) < 2) return;
    adKind = 2;
    ::showGameOverAd();
}

void GameScene::showBackgroundAd() {
    if (readInt(rules::keys::gameoverCount) < 3) return;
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
