// The launch and the loading screen: the view it sets up, the bar and the load steps frame
// by frame, the switch to the play scene, the crack animations, the app leaving mid-load,
// and launches that cannot go on.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Classes/GameApp.h"
#include "Classes/GameIdentity.h"
#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "Classes/LoadingScene.h"
#include "Classes/NetLogTool.h"
#include "engine/content/file_utils.h"
#include "engine/content/progress_bar.h"
#include "engine/content/texture_cache.h"
#include "engine/draw_list.h"
#include "engine/director.h"
#include "engine/recording_services.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "engine/wall_clock.h"
#include "host/ScriptedHost.h"
#include "gtest/gtest.h"
#include "log_capture.h"

using namespace engine;

// Launches the app against the real content of the source tree and advances it by hand, one
// Director step per frame, checking the loading screen and the play scene that follows it.
// Settings, audio and HTTP are replaced by a temporary store and recording objects, which the
// tests read afterwards. The Director, Services, GameApp and the caches are shared by the whole
// process, so each test starts from a reset and puts them back at the end. Some tests skip the
// launch and call the loading scene's steps directly.
class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::instance().reset();
        Services::instance().reset();
        GameApp::getInstance()->reset();
        FileUtils::instance().setRoot(TESSARY_SOURCE_DIR);
        TextureCache::instance().setDecodeOnFirstUse(true);
        char pattern[] = "/tmp/tessary-launch-XXXXXX";
        folder = mkdtemp(pattern);
        store = std::make_shared<SettingsStore>(folder, GameIdentity::kAppName);
        store->setBool("tutorialFinished", true);
        audio = std::make_shared<RecordingAudio>();
        Services::instance().setSettings(store);
        Services::instance().setAudio(audio);
        Services::instance().setHttp(std::make_shared<RecordingHttp>());
        setenv("TESSARY_LOG_SERVER", "", 1);
        NetLogTool::resetInstance();
        setHost(std::make_shared<ScriptedHost>());
    }
    void TearDown() override {
        Director::instance().reset();
        setHost(nullptr);
        Services::instance().reset();
        std::filesystem::remove_all(folder);
        FileUtils::instance().setRoot("");
        TextureCache::instance().setDecodeOnFirstUse(false);
        GameApp::getInstance()->reset();
    }
    void frame() { Director::instance().step(1.0 / 60); }
    // Null as soon as another kind of scene is running, so a non-null result also tells that
    // loading has not finished.
    LoadingScene* loading() const { return dynamic_cast<LoadingScene*>(Director::instance().getRunningScene()); }

    std::string folder;
    std::shared_ptr<SettingsStore> store;
    std::shared_ptr<RecordingAudio> audio;
    LogCapture logs;
};

TEST_F(LaunchTest, ViewAndResolutionPolicyFollowTheScreenShape) {
    struct Case {
        Size pixels;
        ResolutionPolicy policy;
        Size visible;
    };
    // The design is 720 by 1280, and the side that is held depends on whether the screen is taller
    // than that shape. For 1080x2340 the width is held: the scale is 1080 / 720 = 1.5 and the
    // height 2340 / 1.5 = 1560. For 1536x2048 the height is held: the scale is 2048 / 1280 = 1.6
    // and the width 1536 / 1.6 = 960.
    const Case cases[] = {
        {{1080, 1920}, ResolutionPolicy::FixedHeight, {720, 1280}},  // exactly 16:9
        {{1080, 2340}, ResolutionPolicy::FixedWidth, {720, 1560}},
        {{1536, 2048}, ResolutionPolicy::FixedHeight, {960, 1280}},  // a tablet, wider than the design
        {{720, 1281}, ResolutionPolicy::FixedWidth, {720, 1281}},    // a hair taller: rounded up
    };
    for (const Case& c : cases) {
        // An existing view is kept by a launch, so without this reset the later rows would start
        // with the view of the row before.
        Director::instance().reset();
        ASSERT_TRUE(GameApp::getInstance()->applicationDidFinishLaunching(c.pixels));
        Director& d = Director::instance();
        EXPECT_EQ(d.view().getPolicy(), c.policy) << c.pixels.width << "x" << c.pixels.height;
        EXPECT_EQ(d.view().getVisibleSize().width, c.visible.width) << c.pixels.width << "x" << c.pixels.height;
        EXPECT_EQ(d.view().getVisibleSize().height, c.visible.height) << c.pixels.width << "x" << c.pixels.height;
        EXPECT_EQ(d.getViewName(), "Tessary");
        EXPECT_FALSE(d.isDisplayStats());
        EXPECT_EQ(d.getContentScaleFactor(), 1.0f);
        const auto& paths = FileUtils::instance().getSearchPaths();
        ASSERT_FALSE(paths.empty());
        EXPECT_EQ(paths.back(), FileUtils::join(TESSARY_SOURCE_DIR, "res/csb")) << "appended after the others, once";
        // The app is launched once per row in this test, and the folder must still be listed a
        // single time after the last one.
        EXPECT_EQ(std::count(paths.begin(), paths.end(), paths.back()), 1);
    }
}

TEST_F(LaunchTest, AViewThePlatformMadeIsKept) {
    // Made before the launch, as a platform would do it; the launch then must not put its own
    // "Tessary" view in its place.
    Director::instance().createView("desktop window");
    ASSERT_TRUE(GameApp::getInstance()->applicationDidFinishLaunching(Size(720, 1280)));
    EXPECT_EQ(Director::instance().getViewName(), "desktop window");
}

TEST_F(LaunchTest, TheBarMovesEveryFrameAndEachStepRunsOnceOnItsFrame) {
    std::vector<std::string> calls;
    setHostCallRecorder([&](const std::string& c) { calls.push_back(c); });
    ASSERT_TRUE(GameApp::getInstance()->applicationDidFinishLaunching(Size(720, 1280)));
    setHostCallRecorder(nullptr);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "loadAllAds"), 1);
    LoadingScene* scene = loading();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->progressBar->getPercent(), 0);
    EXPECT_EQ(TextureCache::instance().size(), 0u) << "the texture cache is emptied before the first step";
    EXPECT_EQ(audio->effects, std::vector<std::string>{"res/sound/loading.mp3"});
    Ref<LoadingScene> keep = scene;
    std::vector<std::pair<int, int>> steps;  // frame, step
    int frameNumber = 0;
    scene->stepObserver = [&](int step) { steps.emplace_back(frameNumber, step); };
    for (frameNumber = 1; frameNumber <= 21; ++frameNumber) {
        frame();
        EXPECT_NEAR(keep->progressBar->getPercent(), std::min(100, 5 * frameNumber), 1e-3) << "frame " << frameNumber;
        if (frameNumber < 21) {
            EXPECT_EQ(Director::instance().getRunningScene(), keep.get()) << "frame " << frameNumber;
        }
        EXPECT_EQ(pGameScene != nullptr, frameNumber >= 18) << "the play scene is built on frame 18 (step 9)";
        // Named as upcoming from then until it runs, so a window can get its pictures ready.
        EXPECT_EQ(Director::instance().getUpcomingScene(), frameNumber >= 18 && frameNumber < 21 ? pGameScene : nullptr)
            << "frame " << frameNumber;
    }
    // The bar itself stops at 100; what it was asked for on the last frame is 105 %.
    EXPECT_NEAR(keep->progress * 100, 105, 1e-3);
    std::vector<std::pair<int, int>> expected;
    for (int s = 1; s <= 10; ++s) expected.emplace_back(2 * s, s);
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(std::count(logs.lines.begin(), logs.lines.end(), "loadAssets i =0"), 0);
    EXPECT_EQ(std::count(logs.lines.begin(), logs.lines.end(), "loadAssets i =9"), 1);
    ASSERT_NE(pGameScene, nullptr);
    EXPECT_EQ(Director::instance().getRunningScene(), pGameScene) << "frame 21 switches to the play scene";
    EXPECT_EQ(keep->nextScene.get(), pGameScene);
}

TEST_F(LaunchTest, EachStepLoadsItsOwnListAndTheEmptyStepsNothing) {
    // Progress under test control: steps are called one by one on a scene that is not running.
    Ref<LoadingScene> scene = LoadingScene::create();
    struct Case {
        int step;
        std::vector<std::string> preloads;
    };
    // The rows run in this order on one scene. The second 3 therefore meets a scene that has
    // already gone past it and must load nothing. Step 9 is left out, since it builds the play
    // scene.
    const Case cases[] = {
        {0, {}},
        {1, {"res/sound/block_drop.mp3", "res/sound/block_eliminate.mp3", "res/sound/block_eliminate_1.mp3",
             "res/sound/block_eliminate_2.mp3", "res/sound/block_eliminate_3.mp3"}},
        {2, {}},
        {3, {"res/sound/btn_restart.mp3", "res/sound/btn_return.mp3", "res/sound/btn_sound.mp3", "res/sound/btn_tips.mp3",
             "res/sound/button.mp3"}},
        {4, {"res/sound/gameover_high_score.mp3", "res/sound/gameover.mp3", "res/sound/good_2.mp3", "res/sound/good_3.mp3"}},
        {5, {"res/sound/good_4.mp3", "res/sound/good_5.mp3", "res/sound/good_6.mp3", "res/sound/pick_up.mp3"}},
        {6, {"res/sound/reach_highscore.mp3", "res/sound/time_count.mp3", "res/sound/btn_item_click.mp3",
             "res/sound/btn_play_over.mp3", "res/sound/background.mp3"}},
        {3, {}},  // a step already run does not run again
        {10, {}},
        {11, {}},
    };
    for (const Case& c : cases) {
        // Emptied for each row, so that the comparison sees this step's sounds alone and a
        // repeated step shows up as an empty list.
        audio->preloaded.clear();
        const size_t frames = SpriteFrameCache::instance().size();
        scene->loadAssets(c.step);
        EXPECT_EQ(audio->preloaded, c.preloads) << "step " << c.step;
        // Step 6 is the one row allowed to change the number of sprite frames; in the others a
        // changed count means an atlas was loaded at the wrong time.
        if (c.step != 6) {
            EXPECT_EQ(SpriteFrameCache::instance().size(), frames) << "step " << c.step;
        }
        EXPECT_EQ(pGameScene, nullptr) << "step " << c.step;
    }
    EXPECT_NE(SpriteFrameCache::instance().find("cube_1_1.png"), nullptr) << "step 6 loads the block atlas";
    EXPECT_EQ(scene->lastStep, 11);
}

TEST_F(LaunchTest, TheLoadingSoundIsSilentWhenEffectsAreOff) {
    // Has to be stored before the launch, because the loading sound is started during it.
    store->setBool("isMute_effect", true);
    ASSERT_TRUE(GameApp::getInstance()->applicationDidFinishLaunching(Size(720, 1280)));
    EXPECT_TRUE(audio->effects.empty());
}

TEST_F(LaunchTest, ACrackAnimationEndsAtItsFirstMissingFrame) {
    // Frames left by an earlier test could fill the gaps this test relies on, and old animations
    // could be found in place of the new ones.
    SpriteFrameCache::instance().clear();
    AnimationCache::instance().clear();
    auto texture = make<Texture>("crack-test", 8, 8);
    // All frames share one small texture, because the animations are put together by frame name
    // and the picture does not matter here.
    auto add = [&](const char* name) { SpriteFrameCache::instance().add(make<SpriteFrame>(name, texture, Rect(0, 0, 8, 8))); };
    for (const char* name : {"crack01_1_00005.png", "crack01_1_00006.png", "crack01_1_00007.png", "crack01_1_00009.png",
                             "crack02_2_00006.png", "crack03_1_00005.png"})
        add(name);
    // Adds 47 frames, 5 to 51, one more than an animation may take. The result must be 46 frames,
    // which shows that the upper limit ends it and not a missing name.
    for (int k = 5; k <= 51; ++k) {
        char name[40];
        // Five digits with leading zeros, so 5 becomes "00005" as in the names listed above.
        std::snprintf(name, sizeof name, "crack04_2_%05d.png", k);
        add(name);
    }
    LoadingScene::loadAnimation();
    struct Case {
        const char* name;
        size_t frames;
    };
    const Case cases[] = {
        {"crack01_1", 3},   // 5, 6, 7; the gap at 8 ends it
        {"crack01_2", 0},   // none at all: stored empty
        {"crack02_2", 0},   // no frame 5
        {"crack03_1", 1},
        {"crack04_2", 46},  // 5 to 50, never past 50
    };
    for (const Case& c : cases) {
        Animation* a = AnimationCache::instance().find(c.name);
        // An animation is stored under its name even when it has no frames, so a lookup finds an
        // empty one and not null.
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_EQ(a->getFrames().size(), c.frames) << c.name;
        EXPECT_FLOAT_EQ(a->getDelayPerUnit(), 1.0f / 30);
    }
    SpriteFrameCache::instance().clear();  // the next test that needs the atlases loads them again
    AnimationCache::instance().clear();
}

TEST_F(LaunchTest, GoingToTheBackgroundAfterStepNineSavesTheBuiltPlayScene) {
    // Stored before the launch, so that they are there when the play scene is built; the first
    // must still read 2 after the save.
    store->setInt("savedata00", 2);
    store->setInt("savedata01", 2);
    ASSERT_TRUE(GameApp::getInstance()->applicationDidFinishLaunching(Size(720, 1280)));
    // Eighteen frames reach step 9, which builds the play scene, but the switch comes on frame 21.
    // In between, the play scene exists without being the running one, and its score has to be
    // saved all the same.
    for (int i = 0; i < 18; ++i) frame();
    ASSERT_NE(pGameScene, nullptr);
    ASSERT_NE(loading(), nullptr) << "still on the loading screen";
    pGameScene->score = 321;
    GameApp::getInstance()->applicationDidEnterBackground();
    EXPECT_EQ(store->getInt("savedScore", 0), 321);
    EXPECT_EQ(store->getInt("savedata00", 0), 2);
    GameApp::getInstance()->applicationWillEnterForeground();
    // These three complete the 21 frames: going to the background and returning neither lost nor
    // repeated any progress.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(Director::instance().getRunningScene(), pGameScene);
}

TEST_F(LaunchTest, GoingToTheBackgroundBeforeThePlaySceneExistsSavesNothing) {
    ASSERT_TRUE(GameApp::getInstance()->applicationDidFinishLaunching(Size(720, 1280)));
    // Ten frames bring the bar to 50 % and step 5, well before the play scene is built.
    for (int i = 0; i < 10; ++i) frame();
    GameApp::getInstance()->applicationDidEnterBackground();
    GameApp::getInstance()->applicationWillEnterForeground();
    // Looks for the key itself and not for a value, because a saved score of 0 would otherwise
    // pass unnoticed.
    EXPECT_EQ(store->all().count("savedScore"), 0u);
    // Ten frames ran before the interruption, so eleven more give the usual 21.
    for (int i = 0; i < 11; ++i) frame();
    EXPECT_EQ(Director::instance().getRunningScene(), pGameScene);
}

// Content that is not there: the launch shows one line saying what is missing.
TEST_F(LaunchTest, MissingLayoutsEndTheLaunchOnAnErrorScreen) {
    const std::string root = folder + "/content";
    // The folder exists but holds no layouts, so the launch already fails on the loading screen's
    // own file.
    std::filesystem::create_directories(root + "/res/csb");
    FileUtils::instance().setRoot(root);
    EXPECT_FALSE(GameApp::getInstance()->applicationDidFinishLaunching(Size(720, 1280)));
    EXPECT_NE(GameApp::getInstance()->launchError().find("res/csb/loading.csb"), std::string::npos);
    auto* error = dynamic_cast<LaunchErrorScene*>(Director::instance().getRunningScene());
    ASSERT_NE(error, nullptr);

    // The loading screen alone: it runs, and its last frame reports the play scene's layout.
    Director::instance().reset();
    // The launch is tried a second time in this test, so the app starts over along with the
    // Director and the first error is not mistaken for the second.
    GameApp::getInstance()->reset();
    // With this single layout present the launch succeeds, and the failure moves to the point
    // where the play scene is needed.
    std::filesystem::copy_file(std::string(TESSARY_SOURCE_DIR) + "/res/csb/loading.csb", root + "/res/csb/loading.csb");
    ASSERT_TRUE(GameApp::getInstance()->applicationDidFinishLaunching(Size(720, 1280)));
    for (int i = 0; i < 21; ++i) frame();
    EXPECT_EQ(pGameScene, nullptr);
    EXPECT_NE(GameApp::getInstance()->launchError().find("res/csb/MainScene.csb"), std::string::npos)
        << GameApp::getInstance()->launchError();
    // The message can be read as soon as the build has failed; the error screen is given two more
    // frames to become the running scene.
    for (int i = 0; i < 2; ++i) frame();
    EXPECT_NE(dynamic_cast<LaunchErrorScene*>(Director::instance().getRunningScene()), nullptr);
}

// A layout that is there but cannot be used is named for what it is, with the parser's own
// line, not as missing: the launch error is what the window and the runner print.
TEST_F(LaunchTest, ALayoutThatDoesNotParseIsNamedWithTheParsersLine) {
    const std::string root = folder + "/content";
    const std::string source = std::string(TESSARY_SOURCE_DIR) + "/res";
    const struct {
        const char* what;
        const char* file;      // the layout replaced, under res/csb
        const char* content;   // nullptr: the file is left out
        const char* expected;  // the launch error holds this
    } cases[] = {
        {"loading.csb left out", "loading.csb", nullptr, "\"res/csb/loading.csb\" is missing"},
        {"loading.csb cut off", "loading.csb", "{\"version\": 1, \"root\": {", "\"res/csb/loading.csb\" does not parse: line 1, column"},
        {"loading.csb not an object", "loading.csb", "[1, 2]", "\"res/csb/loading.csb\" is not a layout"},
        {"MainScene.csb left out", "MainScene.csb", nullptr, "\"res/csb/MainScene.csb\" is missing"},
        {"MainScene.csb with a stray comma on line 2", "MainScene.csb", "{\"version\": 1,\n\"root\": {},}\n",
         "\"res/csb/MainScene.csb\" does not parse: line 2, column"},
        {"MainScene.csb without the board", "MainScene.csb", "{\"version\": 1, \"root\": {\"name\": \"Scene\"}}",
         "\"res/csb/MainScene.csb\" has no node \"Panel_shade\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The game's content, linked file by file, with one layout replaced or left out.
        std::filesystem::remove_all(root + "/res");
        std::filesystem::create_directories(root + "/res");
        for (const auto& entry : std::filesystem::directory_iterator(source))
            if (entry.path().filename() != "csb") std::filesystem::create_symlink(entry.path(), root + "/res/" + entry.path().filename().string());
        std::filesystem::create_directories(root + "/res/csb");
        for (const auto& entry : std::filesystem::directory_iterator(source + "/csb"))
            if (entry.path().filename() != c.file)
                std::filesystem::create_symlink(entry.path(), root + "/res/csb/" + entry.path().filename().string());
        if (c.content) std::ofstream(root + "/res/csb/" + c.file) << c.content;

        Director::instance().reset();
        GameApp::getInstance()->reset();
        FileUtils::instance().setRoot(root);
        if (GameApp::getInstance()->applicationDidFinishLaunching(Size(720, 1280)))
            for (int i = 0; i < 21 && GameApp::getInstance()->launchError().empty(); ++i) frame();
        const std::string& error = GameApp::getInstance()->launchError();
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(error.find("unreadable"), std::string::npos) << error;
    }
}

TEST_F(LaunchTest, TheLoadingScreensPicturesDecodedAheadAreTheOnesItDraws) {
    TextureCache::instance().clear();
    const std::vector<std::string> searchPaths = FileUtils::instance().getSearchPaths();
    LoadingScene::decodePicturesAhead();
    EXPECT_EQ(FileUtils::instance().getSearchPaths(), searchPaths) << "the launch adds the layout folder in its turn";
    std::map<std::string, Texture*> ahead;
    TextureCache::instance().forEach([&](Texture& t) { ahead[t.getPath()] = &t; });
    ASSERT_FALSE(ahead.empty());
    std::vector<Ref<Texture>> keep;  // the cache is emptied by the launch; nodes hold what they draw
    for (const auto& [path, texture] : ahead) keep.emplace_back(texture);

    ASSERT_TRUE(GameApp::getInstance()->applicationDidFinishLaunching(Size(720, 1280)));
    DrawList list;
    buildDrawList(Director::instance().getRunningScene(), list);
    size_t shared = 0;
    for (const Quad& q : list.quads()) {
        if (!q.texture) continue;
        const auto found = ahead.find(q.texture->getPath());
        if (found == ahead.end()) continue;
        EXPECT_EQ(q.texture, found->second) << q.texture->getPath() << " was loaded a second time";
        EXPECT_TRUE(q.texture->ensurePixels()) << q.texture->getPath();
        ++shared;
    }
    EXPECT_GT(shared, 0u) << "the background at least is drawn from a picture decoded ahead";
}
