// Launch and life cycle of the app.
#include "Classes/GameApp.h"

#include "Classes/GameContent.h"
#include "Classes/LoadingScene.h"
#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "Classes/NetLogTool.h"
#include "engine/content/file_utils.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/settings_store.h"
#include "engine/wall_clock.h"

using namespace engine;

// Takes the app from launch to its first scene and through each trip to the background. Launch
// prepares the view, services and ads, then runs the loading scene, or the error scene if that
// cannot be set up. Going to the background records the time and saves the game; coming back
// compares that time with the clock to decide on an ad.
GameApp* GameApp::getInstance() {
    static GameApp* app = new GameApp();  // lives for the process
    return app;
}

void GameApp::initGLContextAttrs() {
    SurfaceAttributes a;
    a.red = a.green = a.blue = a.alpha = 8;
    a.depth = 24;
    a.stencil = 8;
    a.multisampling = 0;
    Director::instance().setSurfaceAttributes(a);
}

bool GameApp::applicationDidFinishLaunching(Size framePixels) {
    GameContent::useGameLook();
    Director& director = Director::instance();
    if (!director.hasView()) director.createView("Tessary");
    director.setDisplayStats(false);
    director.setFrameInterval(1.0 / 60);
    View& view = director.view();
    view.setFrameSize(framePixels);
    const PolicyChoice choice = choosePortraitPolicy(framePixels, Size(kDesignWidth, kDesignHeight));
    view.setDesignResolution(choice.designSize, choice.policy);
    director.setContentScaleFactor(1.0f);
    FileUtils::instance().addSearchPath(kLayoutFolder);
    Services::instance().settings().setFailureListener([this](const std::string& detail) { saveFailed(detail); });
    NetLogTool::getInstance()->init();
    loadAllAds();
    Ref<LoadingScene> loading = LoadingScene::create();
    if (!loading->setUpScene()) {
        failLaunch(loading->missing());
        return false;
    }
    director.runWithScene(loading.get());
    return true;
}

void GameApp::failLaunch(const std::string& line) {
    launchError_ = line;
    log("GameApp: the game cannot start: %s", line.c_str());
    Ref<LaunchErrorScene> error = LaunchErrorScene::create(line);
    Director::instance().runWithScene(error.get());
}

void GameApp::reset() {
    loadingAdDone = false;
    firstPlayTime = -1;
    backgroundTime = 0;
    firstPlayMonotonic = 0;
    backgroundMonotonic = 0;
    inBackground = false;
    launchError_.clear();
    saveNoticeShown_ = false;
    pendingSaveFailure_.clear();
}

std::string GameApp::saveFailureNotice(const std::string& detail) { return "Progress can't be saved: " + detail; }

void GameApp::saveFailed(const std::string& detail) {
    if (saveNoticeShown_) return;
    // Before the play scene is on screen (the first launch's writes) the notice waits for it.
    if (!pGameScene || !pGameScene->isRunning()) {
        if (pendingSaveFailure_.empty()) pendingSaveFailure_ = detail;
        return;
    }
    saveNoticeShown_ = true;
    pendingSaveFailure_.clear();
    log("GameApp: told the player \"%s\" (once a run)", saveFailureNotice(detail).c_str());
    pGameScene->showAlertText(saveFailureNotice(detail));
}

void GameApp::showPendingSaveNotice() {
    if (pendingSaveFailure_.empty()) return;
    const std::string detail = pendingSaveFailure_;
    pendingSaveFailure_.clear();
    saveFailed(detail);
}

void GameApp::applicationDidEnterBackground() {
    Director::instance().pause();
    inBackground = true;
    backgroundTime = wallClock().nowSeconds();
    backgroundMonotonic = wallClock().monotonicSeconds();
    // Leaving the app ends every touch: a block held half a cell over goes back, no move.
    Director::instance().touchDispatcher().cancelAll();
    if (pGameScene) pGameScene->cancelDrag();
    if (pGameScene) pGameScene->saveGame();
    Services::instance().settings().flush();
}

void GameApp::applicationWillEnterForeground() {
    Director::instance().resume();
    const int64_t away = secondsBetween(backgroundMonotonic, wallClock().monotonicSeconds());
    if (inBackground && away >= 11 && pGameScene) pGameScene->showBackgroundAd();
    inBackground = false;
}
