// Content that arrives in stages (the web): work waiting for files, and the stage list
// (apps/web/content-stages.txt) checked against what the game reads at each moment of its
// launch: the loading screen's first frame reads only the first stage, the loading screen
// holds while the play stage is on its way, and nothing of the later stage is read before
// it arrives.
#include <fnmatch.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "Classes/GameApp.h"
#include "Classes/GameEngine.h"
#include "Classes/GameIdentity.h"
#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "Classes/LoadingScene.h"
#include "Classes/NetLogTool.h"
#include "engine/content/content_stages.h"
#include "engine/content/file_utils.h"
#include "engine/content/progress_bar.h"
#include "engine/content/texture_cache.h"
#include "engine/director.h"
#include "engine/recording_services.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "host/ScriptedHost.h"
#include "gtest/gtest.h"

using namespace engine;

namespace {

class ContentStagesTest : public ::testing::Test {
protected:
    void TearDown() override { ContentStages::instance().reset(); }
    ContentStages& stages = ContentStages::instance();
};

TEST_F(ContentStagesTest, WorkRunsWhenEveryFileItWaitsForHasArrived) {
    std::vector<std::string> ran;
    stages.whenReady("a", [&] { ran.push_back("nothing pending: at once"); });
    EXPECT_EQ(ran, std::vector<std::string>{"nothing pending: at once"});
    ran.clear();

    stages.expect("play", {"p1", "p2"});
    stages.expect("later", {"l1"});
    EXPECT_TRUE(stages.isPending("p1"));
    EXPECT_FALSE(stages.isPending("x"));
    stages.whenReady("p2", [&] { ran.push_back("p2"); });
    stages.whenReady(std::vector<std::string>{"p1", "l1"}, [&] { ran.push_back("p1+l1"); });
    stages.whenReady("l1", [&] {
        ran.push_back("l1");
        stages.whenReady("p1", [&] { ran.push_back("asked for during arrival"); });
    });
    stages.whenReady("x", [&] { ran.push_back("x"); });
    EXPECT_EQ(ran, std::vector<std::string>{"x"});
    ran.clear();

    stages.arrive("later");  // p1 is still on its way: only l1's own work runs
    EXPECT_EQ(ran, (std::vector<std::string>{"l1"}));
    ran.clear();
    stages.arrive("play");  // in the order asked for, the work asked for during an arrival last
    EXPECT_EQ(ran, (std::vector<std::string>{"p2", "p1+l1", "asked for during arrival"}));
    ran.clear();
    stages.arrive("play");  // again: nothing waits
    EXPECT_TRUE(ran.empty());
    EXPECT_FALSE(stages.isPending("p1"));
}

TEST_F(ContentStagesTest, ProgressIsClampedAndWholeForAStageNotOnItsWay) {
    EXPECT_EQ(stages.progress("play"), 1.0);
    stages.expect("play", {"p"});
    EXPECT_EQ(stages.progress("play"), 0.0);
    const std::pair<double, double> cases[] = {{0.25, 0.25}, {-1, 0}, {7, 1}};
    for (auto [given, kept] : cases) {
        stages.setProgress("play", given);
        EXPECT_EQ(stages.progress("play"), kept) << given;
    }
    stages.arrive("play");
    EXPECT_EQ(stages.progress("play"), 1.0);
    stages.setProgress("play", 0.5);  // a late report of an arrived stage changes nothing
    EXPECT_EQ(stages.progress("play"), 1.0);
}

// The stage list as the web build reads it: first matching line wins, unmatched is "play".
struct StageList {
    std::vector<std::pair<std::string, std::string>> lines;  // stage, pattern

    static StageList read(const std::string& path) {
        StageList list;
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string stage, pattern;
            if (!(words >> stage) || stage[0] == '#') continue;
            words >> pattern;
            list.lines.emplace_back(stage, pattern);
        }
        return list;
    }
    std::string stageOf(const std::string& file) const {
        for (const auto& [stage, pattern] : lines)
            if (fnmatch(pattern.c_str(), file.c_str(), FNM_PATHNAME) == 0) return stage;
        return stages::kPlay;
    }
    std::vector<std::string> filesOf(const std::string& stage, const std::vector<std::string>& all) const {
        std::vector<std::string> out;
        for (const std::string& f : all)
            if (stageOf(f) == stage) out.push_back(f);
        return out;
    }
};

std::vector<std::string> contentFiles() {
    std::vector<std::string> files;
    const std::filesystem::path root(TESSARY_SOURCE_DIR);
    for (const auto& e : std::filesystem::recursive_directory_iterator(root / "res"))
        if (e.is_regular_file()) files.push_back(std::filesystem::relative(e.path(), root).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

Node* findByName(Node* node, const std::string& name) {
    if (node->getName() == name) return node;
    for (const auto& child : node->getChildren())
        if (Node* found = findByName(child.get(), name)) return found;
    return nullptr;
}

class StagedLaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::instance().reset();
        Services::instance().reset();
        GameApp::getInstance()->reset();
        ContentStages::instance().reset();
        SpriteFrameCache::instance().clear();
        AnimationCache::instance().clear();
        FileUtils::instance().setRoot(TESSARY_SOURCE_DIR);
        TextureCache::instance().setDecodeOnFirstUse(true);
        char pattern[] = "/tmp/tessary-stages-XXXXXX";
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
        const std::string root = std::string(TESSARY_SOURCE_DIR) + "/";
        FileUtils::instance().setReadObserver([this, root](const std::string& path) {
            reads.push_back(path.rfind(root, 0) == 0 ? path.substr(root.size()) : path);
        });
        list = StageList::read(std::string(TESSARY_SOURCE_DIR) + "/apps/web/content-stages.txt");
        all = contentFiles();
    }
    void TearDown() override {
        FileUtils::instance().setReadObserver(nullptr);
        Director::instance().reset();
        setHost(nullptr);
        Services::instance().reset();
        ContentStages::instance().reset();
        SpriteFrameCache::instance().clear();
        AnimationCache::instance().clear();
        std::filesystem::remove_all(folder);
        FileUtils::instance().setRoot("");
        TextureCache::instance().setDecodeOnFirstUse(false);
        GameApp::getInstance()->reset();
    }
    void frame() { Director::instance().step(1.0 / 60); }
    // Every file read and every sound preloaded since the last call, each once. Sounds played
    // are not among them: the web's audio drops a sound still on its way rather than wait.
    std::set<std::string> takeOpened() {
        std::set<std::string> opened(reads.begin(), reads.end());
        opened.insert(audio->preloaded.begin(), audio->preloaded.end());
        reads.clear();
        audio->effects.clear();
        audio->preloaded.clear();
        return opened;
    }
    void expectAllIn(const std::set<std::string>& opened, const std::set<std::string>& allowed, const char* when) {
        for (const std::string& f : opened)
            EXPECT_TRUE(allowed.count(list.stageOf(f))) << f << " is read " << when << " but is in the stage \"" << list.stageOf(f)
                                                        << "\" (apps/web/content-stages.txt)";
    }

    std::string folder;
    std::shared_ptr<SettingsStore> store;
    std::shared_ptr<RecordingAudio> audio;
    std::vector<std::string> reads;
    StageList list;
    std::vector<std::string> all;
};

TEST_F(StagedLaunchTest, EveryLineOfTheListNamesContentAndEveryStageIsKnown) {
    const std::set<std::string> known = {"first", "play", "later", "stream", "none"};
    for (const auto& [stage, pattern] : list.lines) {
        EXPECT_TRUE(known.count(stage)) << stage;
        const bool matches = std::any_of(all.begin(), all.end(),
                                         [&](const std::string& f) { return fnmatch(pattern.c_str(), f.c_str(), FNM_PATHNAME) == 0; });
        EXPECT_TRUE(matches) << pattern << " matches no file of res/";
    }
    EXPECT_FALSE(list.filesOf("first", all).empty());
}

// Natively nothing is on its way; what the launch and the loading screen's first frame read
// must all be in the first stage, or the web's first frame would wait for more.
TEST_F(StagedLaunchTest, TheLoadingScreensFirstFrameReadsOnlyTheFirstStage) {
    ASSERT_TRUE(GameApp::getInstance()->applicationDidFinishLaunching(Size(720, 1280)));
    frame();
    ASSERT_NE(dynamic_cast<LoadingScene*>(Director::instance().getRunningScene()), nullptr);
    EXPECT_EQ(audio->effects, std::vector<std::string>{"res/sound/loading.mp3"})
        << "played, or dropped on the web while on its way: a sound never holds the first frame";
    const std::set<std::string> opened = takeOpened();
    EXPECT_TRUE(opened.count("res/csb/loading.csb"));
    expectAllIn(opened, {"first"}, "by the loading screen's first frame");
}

// As on the web: the play and later stages on their way from the start.
TEST_F(StagedLaunchTest, TheLoadingScreenHoldsForThePlayStageAndNothingIsReadBeforeItArrives) {
    ContentStages& stages = ContentStages::instance();
    stages.expect(stages::kPlay, list.filesOf("play", all));
    stages.expect(stages::kLater, list.filesOf("later", all));
    ASSERT_TRUE(GameApp::getInstance()->applicationDidFinishLaunching(Size(720, 1280)));
    Ref<LoadingScene> loading = dynamic_cast<LoadingScene*>(Director::instance().getRunningScene());
    ASSERT_NE(loading, nullptr);
    std::vector<int> steps;
    loading->stepObserver = [&](int step) { steps.push_back(step); };

    for (int i = 0; i < 120; ++i) frame();
    EXPECT_EQ(Director::instance().getRunningScene(), loading.get()) << "held while the play stage is on its way";
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5})) << "the steps before the play content run; the rest wait";
    expectAllIn(takeOpened(), {"first", "stream"}, "while the play stage is on its way");

    // The bar: half of it the frames, half the download.
    const float held = loading->progressBar->getPercent();
    stages.setProgress(stages::kPlay, 0.5);
    frame();
    EXPECT_NEAR(loading->progressBar->getPercent(), held + 25, 1e-3);

    stages.arrive(stages::kPlay);
    for (int i = 0; i < 40 && Director::instance().getRunningScene() == loading.get(); ++i) frame();
    ASSERT_NE(pGameScene, nullptr);
    EXPECT_EQ(Director::instance().getRunningScene(), pGameScene) << "the play scene comes up once its content is there";
    EXPECT_NEAR(loading->progressBar->getPercent(), 100, 1e-3);
    for (int i = 0; i < 120; ++i) frame();
    expectAllIn(takeOpened(), {"first", "play", "stream"}, "before the later stage arrived");
    EXPECT_EQ(AnimationCache::instance().find(GameEngine::getInstance()->neiTuiNames[0]), nullptr);

    // The later stage: what waited for it is done now.
    stages.arrive(stages::kLater);
    const std::set<std::string> opened = takeOpened();
    for (const char* f : {"res/sound/block_drop.mp3", "res/sound/btn_play_over.mp3", "res/images/aniad_ostrel_108.jpg"})
        EXPECT_TRUE(opened.count(f)) << f << " is loaded when it arrives";
    EXPECT_NE(AnimationCache::instance().find(GameEngine::getInstance()->neiTuiNames[0]), nullptr);
    Node* slot = pGameScene->resultLayer ? findByName(pGameScene->resultLayer, "aniad_1") : nullptr;
    ASSERT_NE(slot, nullptr);
    EXPECT_GT(slot->getNumberOfRunningActions(), 0u) << "the result card's promotion starts its animation";
}

}  // namespace
