// The loading screen and the order in which the game's content is loaded behind it.
#include "Classes/LoadingScene.h"

#include <algorithm>

#include "Classes/GameApp.h"
#include "Classes/GameContent.h"
#include "Classes/GameEngine.h"
#include "Classes/GameScene.h"
#include "Classes/rules/settings_keys.h"
#include "engine/content/content_stages.h"
#include "engine/content/file_utils.h"
#include "engine/content/layout_loader.h"
#include "engine/content/progress_bar.h"
#include "engine/content/sprite_sheet.h"
#include "engine/content/text_label.h"
#include "engine/content/texture_cache.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/settings_store.h"
#include "engine/timeline.h"

using namespace engine;

namespace {
// Paces the launch over frames: setUpScene builds the screen and schedules update, update moves a
// progress counter on by a fixed amount, and loadAssets turns that counter into numbered steps.
// The steps load atlases before animations and build the play scene last. Step 9 leaves either
// that scene in nextScene or a reason in missing_, and update reads these two at the end to switch
// scenes or report the failed launch. LaunchErrorScene stands apart and puts a line of text on an
// empty scene.
constexpr const char* kLayout = "res/csb/loading.csb";
constexpr const char* kMainLayout = "res/csb/MainScene.csb";

// A sound still on its way (the web fetches sounds after the play scene's content) is
// preloaded when it arrives.
void preloadEffects(std::initializer_list<const char*> paths) {
    for (const char* p : paths) {
        const std::string path = p;
        ContentStages::instance().whenReady(path, [path] { Services::instance().audio().preloadEffect(path); });
    }
}

// The first step that reads the play scene's content (its atlases); the steps before it
// only ask for sounds.
constexpr int kFirstStepOfPlayContent = 6;
// While the play scene's content is on its way, this share of the bar shows its download.
constexpr float kDownloadShareOfBar = 0.5f;
}  // namespace

bool LoadingScene::setUpScene() {
    progress = 0;
    LoadedLayout layout = LayoutLoader::load(kLayout);
    if (!layout.root) {
        missing_ = std::string("\"") + kLayout + "\" " + layout.problem;
        return false;
    }
    const View& view = Director::instance().view();
    const Vec2 origin = view.getVisibleOrigin();
    const Size visible = view.getVisibleSize();
    loadingRoot = layout.root.get();
    const Size content = loadingRoot->getContentSize();
    loadingRoot->setPosition(origin + Vec2(visible.width / 2 - content.width / 2, visible.height / 2 - content.height / 2));
    addChild(loadingRoot);
    if (layout.timeline) {
        loadingRoot->runAction(layout.timeline);
        layout.timeline->play(200, 200, false);
    }
    progressBar = dynamic_cast<ProgressBar*>(loadingRoot->getChildByName("loadingBar"));
    if (!progressBar) {
        missing_ = std::string("\"") + kLayout + "\" has no progress bar \"loadingBar\"";
        return false;
    }
    progressBar->setPercent(0);
    downloadShare_ = ContentStages::instance().isStagePending(stages::kPlay) ? kDownloadShareOfBar : 0.0f;
    GameEngine::adaptBg(loadingRoot->getChildByName("bg"));
    if (!Services::instance().settings().getBool(rules::keys::isMuteEffect, false))
        Services::instance().audio().playEffect("res/sound/loading.mp3", false, 1, 0, 1);
    // What the loading screen drew with stays referenced by its nodes; the rest goes.
    TextureCache::instance().clear();
    scheduleUpdate();
    return true;
}

void LoadingScene::update(float) {
    // The play scene's content still on its way: the loading screen holds at the last step
    // it can take without it.
    if (static_cast<int>((progress + 0.05f) * 10) >= kFirstStepOfPlayContent &&
        ContentStages::instance().isStagePending(stages::kPlay)) {
        showProgress();
        return;
    }
    progress = progress + 0.05f;
    showProgress();
    loadAssets(static_cast<int>(progress * 10));
    if (static_cast<double>(progress) > 1.05) {
        unscheduleUpdate();
        if (nextScene) {
            Director::instance().replaceScene(nextScene.get());
        } else {
            // The play scene could not be built: say so on screen rather than leave it black.
            const std::string line = missing_.empty() ? "the play scene could not be set up" : missing_;
            GameApp::getInstance()->failLaunch(line);
        }
    }
}

void LoadingScene::showProgress() {
    if (!progressBar) return;
    if (downloadShare_ == 0) {
        progressBar->setPercent(progress * 100);
        return;
    }
    const float frames = std::min(progress / 1.05f, 1.0f);
    const auto download = static_cast<float>(ContentStages::instance().progress(stages::kPlay));
    progressBar->setPercent(100 * ((1 - downloadShare_) * frames + downloadShare_ * download));
}

void LoadingScene::loadAssets(int step) {
    if (lastStep >= step) return;
    lastStep = step;
    log("loadAssets i =%d", step);
    if (stepObserver) stepObserver(step);
    AudioService& audio = Services::instance().audio();
    switch (step) {
        case 1:
            preloadEffects({"res/sound/block_drop.mp3", "res/sound/block_eliminate.mp3", "res/sound/block_eliminate_1.mp3",
                            "res/sound/block_eliminate_2.mp3", "res/sound/block_eliminate_3.mp3"});
            break;
        case 3:
            preloadEffects({"res/sound/btn_restart.mp3", "res/sound/btn_return.mp3", "res/sound/btn_sound.mp3",
                            "res/sound/btn_tips.mp3", "res/sound/button.mp3"});
            break;
        case 4:
            preloadEffects({"res/sound/gameover_high_score.mp3", "res/sound/gameover.mp3", "res/sound/good_2.mp3",
                            "res/sound/good_3.mp3"});
            break;
        case 5:
            preloadEffects({"res/sound/good_4.mp3", "res/sound/good_5.mp3", "res/sound/good_6.mp3", "res/sound/pick_up.mp3"});
            break;
        case 6:
            preloadEffects({"res/sound/reach_highscore.mp3", "res/sound/time_count.mp3", "res/sound/btn_item_click.mp3",
                            "res/sound/btn_play_over.mp3"});
            audio.preloadMusic("res/sound/background.mp3");
            for (const char* atlas : {"res/csb/crack.plist", "res/csb/cube.plist", "res/csb/main.plist", "res/csb/popup.plist",
                                      "res/csb/res.plist"})
                loadSpriteFrames(atlas);
            break;
        case 7:
            // The promotions' art may come after the play scene (the web's last stage).
            ContentStages::instance().whenReady(GameEngine::getInstance()->neiTuiFiles(), [] { GameEngine::getInstance()->loadNeiTui(); });
            break;
        case 8:
            loadAnimation();
            break;
        case 9: {
            Ref<GameScene> scene = GameScene::create();
            if (!scene->setUpScene()) {
                missing_ = "the play scene could not be set up";
                if (pGameScene == scene.get()) pGameScene = nullptr;
                break;
            }
            if (!scene->rootNode || !scene->rootNode->getChildByName("Panel_shade")) {
                // Without its main layout the play scene has no board to play on.
                missing_ = std::string("\"") + kMainLayout + "\" " +
                           (scene->mainLayoutProblem.empty() ? "has no node \"Panel_shade\"" : scene->mainLayoutProblem);
                if (pGameScene == scene.get()) pGameScene = nullptr;
                break;
            }
            nextScene = scene;
            // The window gets its pictures ready during the loading screen's last frames.
            Director::instance().setUpcomingScene(scene.get());
            break;
        }
        default:
            break;
    }
}

void LoadingScene::loadAnimation() { GameContent::loadCrackAnimations(); }

void LoadingScene::decodePicturesAhead() {
    // The layout names its pictures relative to the folder the launch adds to the search
    // paths; the paths are as they were afterwards, for the launch to add it in its turn.
    FileUtils& files = FileUtils::instance();
    const std::vector<std::string> searchPaths = files.getSearchPaths();
    files.addSearchPath(GameApp::kLayoutFolder);
    // The nodes go at once; the cache keeps the textures, which setUpScene finds there.
    LayoutLoader::load(kLayout);
    files.setSearchPaths(searchPaths);
    TextureCache::instance().forEach([](Texture& texture) { texture.decodeAhead(); });
}

Ref<LaunchErrorScene> LaunchErrorScene::create(const std::string& line) {
    auto scene = make<LaunchErrorScene>();
    scene->line_ = line;
    const View& view = Director::instance().view();
    const Vec2 origin = view.getVisibleOrigin();
    const Size visible = view.getVisibleSize();
    auto text = TextLabel::create("Tessary cannot start: " + line, {}, 26);
    text->setDimensions(Size(visible.width - 60, 0));
    text->setAlignment(TextAlignment::Center);
    text->setPosition(origin + Vec2(visible.width / 2, visible.height / 2));
    scene->addChild(text.get());
    return scene;
}
