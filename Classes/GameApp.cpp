// Launch and life cycle of the app.
#include "Classes/GameApp.h"

#include <algorithm>

#include "Classes/GameContent.h"
#include "Classes/GameEngine.h"
#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "Classes/NetLogTool.h"
#include "Classes/rules/settings_keys.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/settings_store.h"
#include "engine/wall_clock.h"

using namespace engine;

namespace {

// Stored counters and scores only ever move by small steps, so one near the limits of an
// int (a damaged or edited file) would overflow at the next step: each is brought back
// into this range at launch, with a line naming it.
constexpr int kMaxStoredNumber = 1'000'000'000;

void boundStoredNumbers() {
    SettingsStore* store = Services::instance().settings();
    if (!store) return;
    for (const rules::SettingKey& key : rules::kSettingKeys) {
        if (key.kind != rules::SettingKind::Integer) continue;
        const int stored = store->getInt(key.name, 0);
        const int bounded = std::clamp(stored, 0, kMaxStoredNumber);
        if (bounded == stored) continue;
        log("GameApp: the stored \"%s\" (%d) is out of range; using %d", key.name, stored, bounded);
        store->setInt(key.name, bounded);
    }
}

}  // namespace

GameApp* GameApp::getInstance() {
    static GameApp* app = new GameApp();  // lives for the process
    return app;
}

bool GameApp::applicationDidFinishLaunching(Size framePixels) {
    Director& director = Director::instance();
    director.setFrameInterval(1.0 / 60);
    View& view = director.view();
    view.setFrameSize(framePixels);
    const PolicyChoice choice = choosePortraitPolicy(framePixels, Size(kDesignWidth, kDesignHeight));
    view.setDesignResolution(choice.designSize, choice.policy);

    GameContent::loadAtlases();
    GameContent::loadCrackAnimations();
    GameEngine::getInstance()->loadNeiTui();
    NetLogTool::getInstance()->init();
    loadAllAds();
    boundStoredNumbers();
    Ref<GameScene> scene = GameScene::create();
    if (!scene->setUpScene()) {
        log("GameApp: the play scene could not be set up");
        return false;
    }
    director.runWithScene(scene.get());
    return true;
}

void GameApp::applicationDidEnterBackground() {
    Director::instance().pause();
    inBackground = true;
    backgroundTime = wallClock().nowSeconds();
    // Leaving the app ends every touch: a block held half a cell over goes back, no move.
    Director::instance().touchDispatcher().cancelAll();
    if (pGameScene) pGameScene->cancelDrag();
    if (pGameScene) pGameScene->saveGame();
    if (SettingsStore* store = Services::instance().settings()) store->flush();
}

void GameApp::applicationWillEnterForeground() {
    Director::instance().resume();
    if (inBackground && wallClock().nowSeconds() - backgroundTime >= 11 && pGameScene) pGameScene->showBackgroundAd();
    inBackground = false;
}
