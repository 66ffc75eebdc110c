// A play scene set up on recording services and a fresh data folder, under virtual time.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Classes/GameApp.h"
#include "Classes/GameContent.h"
#include "Classes/GameEngine.h"
#include "Classes/GameIdentity.h"
#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "Classes/ScheduleKeys.h"
#include "Classes/rules/settings_keys.h"
#include "apps/common/drag_path.h"
#include "apps/common/headless_harness.h"
#include "apps/common/tap_target.h"
#include "engine/content/file_utils.h"
#include "engine/content/texture_cache.h"
#include "engine/director.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "log_capture.h"

class GameSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        tools::HeadlessHarness::Options options;
        options.temporaryName = "tessary-scene";
        options.hostCallRecorder = [this](const std::string& c) { hostCalls.push_back(c); };
        harness.emplace(std::move(options));
        ASSERT_TRUE(harness->ready()) << harness->error();
        folder = harness->dataDir();
        store = harness->settings();
        audio = harness->audio();
        host = harness->host();
        GameApp::getInstance()->reset();  // each test is a process of its own
        GameContent::useGameLook();  // as the launch sets it
        // The game's own content, loaded as the app loads it (again after a test that cleared it).
        if (!engine::SpriteFrameCache::instance().find("cube_1_1.png")) {
            GameContent::loadAtlases();
            GameContent::loadCrackAnimations();
            GameEngine::getInstance()->loadNeiTui();
        }
        engine::seedRandom(20261223);
        store->setInt(rules::keys::roundCount, 4);
        store->setBool(rules::keys::tutorialFinished, true);
    }
    void TearDown() override {
        scene.reset();
        store.reset();
        harness.reset();
    }
    // Stored board rows, bottom first, before start().
    // The stored board is exactly these rows, bottom first: the rows above are stored empty
    // (the game saves at every rest, so an earlier start in the same test may have left some).
    void storeBoard(const std::vector<std::string>& rows) {
        engine::SettingsStore::Batch batch(*store);
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 8; ++c)
                store->setInt(rules::savedataKey(r, c), static_cast<size_t>(r) < rows.size() ? rows[static_cast<size_t>(r)][static_cast<size_t>(c)] - '0' : 0);
    }
    void start() {
        scene = GameScene::create();
        ASSERT_TRUE(scene->setUpScene());
        engine::Director::instance().runWithScene(scene.get());
    }
    // Takes the turn driver out, for tests that call the rules one by one.
    void stopTurnDriver() { scene->unschedule(schedule_key::kTurnDriver); }
    // Replaces the board: grid and blocks, bottom row first.
    void placeBoard(const std::vector<std::string>& rows) {
        for (auto& b : scene->blocks) b->removeFromParent();
        scene->blocks.clear();
        scene->map = {};
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 8; ++c) scene->map[r][static_cast<size_t>(c)] = rows[r][static_cast<size_t>(c)] - '0';
        scene->initBlock();
    }
    // A break mark given to a block of the model, and drawn by its sprite.
    void markBreakBlock(Block* block) {
        const int index = scene->model.indexOf(block->id);
        ASSERT_GE(index, 0);
        scene->model.blocks[static_cast<size_t>(index)].breakMark = true;
        block->setAsBreakBlock();
    }
    std::string row(int r) const {
        std::string s;
        for (int v : scene->map[static_cast<size_t>(r)]) s += static_cast<char>('0' + v);
        return s;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine::Director::instance().step(1.0 / 60);
    }
    std::vector<std::string> takeSounds() { return audio->takeEffects(); }
    // Finger 1 down on cell (r, c) and along `cells` cells sideways, as the bot and the
    // runner drag; returns where the finger is.
    engine::Vec2 slideFinger(int r, int c, double cells) {
        auto& touches = engine::Director::instance().touchDispatcher();
        const engine::Vec2 from = scene->geometry.cellPos[static_cast<size_t>(r)][static_cast<size_t>(c)];
        touches.touchBegan(1, from);
        const std::vector<engine::Vec2> path = tools::quarterCellDrag(from, cells);
        for (const engine::Vec2 at : path) touches.touchMoved(1, at);
        return path.back();
    }
    // The same, then up.
    void drag(int r, int c, double cells) {
        engine::Director::instance().touchDispatcher().touchEnded(1, slideFinger(r, c, cells));
    }
    // A finger of its own down and up on the on-screen node of that name; false when none is.
    bool tapOnScreen(const std::string& name, int finger = 77) {
        engine::Node* node = tools::findTapTarget(scene.get(), name);
        if (!node) return false;
        auto& touches = engine::Director::instance().touchDispatcher();
        touches.touchBegan(finger, tools::nodeCentre(node));
        touches.touchEnded(finger, tools::nodeCentre(node));
        return true;
    }

    std::optional<tools::HeadlessHarness> harness;
    std::string folder;
    std::shared_ptr<engine::SettingsStore> store;
    std::shared_ptr<engine::RecordingAudio> audio;
    std::shared_ptr<ScriptedHost> host;
    std::vector<std::string> hostCalls;
    LogCapture logs;
    engine::Ref<GameScene> scene;
};

// A returning player (first launch already done) under a manual wall clock.
class ReturningPlayerTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        clock = std::make_shared<engine::ManualWallClock>(1'800'000'000);
        engine::setWallClock(clock);
        store->setBool(rules::keys::hasOpen, true);
    }
    std::shared_ptr<engine::ManualWallClock> clock;  // the harness puts the system clock back
};
