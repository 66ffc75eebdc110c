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
    // An existing view is kept, so a repeated launch does not create a second one.
    if (!director.hasView()) director.createView("Tessary");
    director.setDisplayStats(false);
    director.setFrameInterval(1.0 / 60);
    View& view = director.view();
    view.setFrameSize(framePixels);
    const PolicyChoice choice = choosePortraitPolicy(framePixels, Size(kDesignWidth, kDesignHeight));
    view.setDesignResolution(choice.designSize, choice.policy);
    director.setContentScaleFactor(1.0f);
    FileUtils::instance().addSearchPath("res/csb");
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

// Puts the fields back to their initial values; the director and any running scene are left alone.
void GameApp::reset() {
    loadingAdDone = false;
    firstPlayTime = -1;
    backgroundTime = 0;
    inBackground = false;
    launchError_.clear();
}

void GameApp::applicationDidEnterBackground() {
    Director::instance().pause();
    inBackground = true;
    backgroundTime = wallClock().nowSeconds();
    // Leaving the app ends every touch: a block held half a cell over goes back, no move.
    Director::instance().touchDispatcher().cancelAll();
    // Must come before saveGame, so that the save sees the held block back in its pick-up cells.
    if (pGameScene) pGameScene->cancelDrag();
    if (pGameScene) pGameScene->saveGame();
    // Flushed last, so that whatever saveGame put into the settings is included.
    Services::instance().settings().flush();
}

void GameApp::applicationWillEnterForeground() {
    Director::instance().resume();
    // Left at 100, back at 111 shows the ad; back at 110 does not. The inBackground test matters
    // when no departure was recorded: backgroundTime would still be 0 and the absence would look
    // enormous.
    if (inBackground && wallClock().nowSeconds() - backgroundTime >= 11 && pGameScene) pGameScene->showBackgroundAd();
    inBackground = false;
}
