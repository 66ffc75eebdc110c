// The real play scene, with its layouts and art, as a frame draws it: the draw list's cost
// (built and batched) and the draw calls it makes, at rest, on a full board, in a clearing
// wave and with each popup up. Goals: 0.2 ms, 30 calls.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "Classes/GameContent.h"
#include "Classes/GameEngine.h"
#include "Classes/GameIdentity.h"
#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "Classes/rules/settings_keys.h"
#include "engine/backends/gl_offscreen.h"
#include "engine/backends/gles2_renderer.h"
#include "engine/content/file_utils.h"
#include "engine/content/texture_cache.h"
#include "engine/director.h"
#include "engine/draw_list.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/recording_services.h"
#include "engine/render/batching.h"
#include "engine/render/viewport_fit.h"
#include "engine/settings_store.h"
#include "host/ScriptedHost.h"

#include <GLES2/gl2.h>

using namespace engine;

namespace {

// Saved rows from the bottom, one digit a cell: the width of the block it belongs to.
using Rows = std::vector<std::string>;
// A busy board: eight rows, none full.
const Rows kBusyBoard = {"22033322", "11011111", "33301110", "44440110", "22022011", "11100333", "03330022", "10101010"};

struct RealScene {
    std::string folder;
    Ref<GameScene> scene;
    explicit RealScene(const std::function<void(GameScene&)>& bringUp, const Rows& rows = kBusyBoard) {
        Director::instance().reset();
        Services::instance().reset();
        setLogSink([](const std::string&) {});
        FileUtils::instance().setRoot(TESSARY_SOURCE_DIR);
        TextureCache::instance().setDecodeOnFirstUse(true);  // the list needs textures, not pixels
        if (!SpriteFrameCache::instance().find("cube_1_1.png")) {
            GameContent::loadAtlases();
            GameContent::loadCrackAnimations();
            GameEngine::getInstance()->loadNeiTui();
        }
        char pattern[] = "/tmp/tessary-bench-XXXXXX";
        folder = mkdtemp(pattern);
        auto store = std::make_shared<SettingsStore>(folder, GameIdentity::kAppName);
        store->setBool(rules::keys::tutorialFinished, true);
        store->setBool(rules::keys::hasOpen, true);
        store->setBool(rules::keys::hasShowedRewarded, true);
        store->setInt(rules::keys::roundCount, 10);
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                store->setInt(rules::savedataKey(static_cast<int>(r), static_cast<int>(c)), rows[r][c] - '0');
        Services::instance().setSettings(store);
        setHost(std::make_shared<ScriptedHost>());
        seedRandom(1);
        scene = GameScene::create();
        if (!scene->setUpScene() || !scene->rootNode || scene->blocks.empty()) {
            scene.reset();  // no content: the benchmark says so instead of measuring nothing
            return;
        }
        Director::instance().runWithScene(scene.get());
        frames(70);
        bringUp(*scene);
    }
    ~RealScene() {
        scene.reset();
        Director::instance().reset();
        Services::instance().reset();
        setHost(nullptr);
        setLogSink(nullptr);
        std::filesystem::remove_all(folder);
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) Director::instance().step(1.0 / 60);
    }
};

// The frame's CPU side of drawing: the list walked from the scene and split into draw calls.
void measure(benchmark::State& state, const std::function<void(GameScene&)>& bringUp, const Rows& rows = kBusyBoard) {
    RealScene real(bringUp, rows);
    if (!real.scene) {
        state.SkipWithError("the play scene's content is missing");
        return;
    }
    DrawList list;
    DrawPlan plan;
    for (auto _ : state) {
        list.clear();
        buildDrawList(real.scene.get(), list);
        plan = planDrawCalls(list);
        benchmark::DoNotOptimize(plan.runs.data());
    }
    state.counters["quads"] = static_cast<double>(list.size());
    state.counters["draw_calls"] = static_cast<double>(plan.runs.size());
}

void BM_SceneAtRest(benchmark::State& state) {
    measure(state, [](GameScene&) {});
}
// Nine rows, none full: one more push ends the game.
void BM_SceneFullBoard(benchmark::State& state) {
    Rows rows = kBusyBoard;
    rows.push_back("04444022");
    measure(state, [](GameScene&) {}, rows);
}
// Two full rows cleared at once, a third of a second in: flashes, combo banner, points. The
// rows are laid after the warm-up frames, which would already have cleared a saved full row.
void BM_SceneClearingWave(benchmark::State& state) {
    measure(state, [](GameScene& s) {
        Rows rows(kBusyBoard.begin(), kBusyBoard.end() - 2);
        rows.insert(rows.begin(), {"11111111", "22224444"});
        for (auto& b : s.blocks) b->removeFromParent();
        s.blocks.clear();
        s.map = {};
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c) s.map[r][c] = rows[r][c] - '0';
        s.initBlock();
        if (s.checkElimination() != 2) std::abort();  // the benchmark would measure a quiet board
        RealScene::frames(20);
    });
}
void BM_ScenePaused(benchmark::State& state) {
    measure(state, [](GameScene& s) {
        s.isPaused = true;
        s.mainTimeline->play(60, 90, false);
        RealScene::frames(40);
    });
}
// The first game over offers a continue once with its own popup; later ones count down.
void BM_SceneContinueOfferFirstTime(benchmark::State& state) {
    measure(state, [](GameScene& s) {
        s.hasShowedRewarded = false;
        s.gameOver();
        RealScene::frames(60);
    });
}
void BM_SceneContinueOfferCountdown(benchmark::State& state) {
    measure(state, [](GameScene& s) {
        s.gameOver();
        RealScene::frames(60);
    });
}
// The card that announces an interstitial, before the host shows it.
void BM_SceneAdBreak(benchmark::State& state) {
    measure(state, [](GameScene& s) {
        s.showBackgroundAd2();
        RealScene::frames(40);
    });
}
// A third best score asks for a rating instead of the result.
void BM_SceneRatingRequest(benchmark::State& state) {
    measure(state, [](GameScene& s) {
        Services::instance().settings().setInt(rules::keys::highScoreCount, 2);
        s.score = s.highScore;
        s.gameState = Over;
        s.realOver(true);
        RealScene::frames(120);
    });
}
void BM_SceneResult(benchmark::State& state) {
    measure(state, [](GameScene& s) {
        s.gameState = Over;
        s.realOver(true);
        RealScene::frames(60 * 7);
    });
}

// A whole frame as the window makes it, offscreen on the software GL driver: the engine's
// step, the draw list, drawing and waiting for the GPU. Goal: a quarter of 16.7 ms.
void frameOffscreen(benchmark::State& state, const std::function<void(GameScene&)>& bringUp) {
    std::string error;
    auto gl = OffscreenGl::create(720, 1280, GameIdentity::kOffscreenWindowTitle, error);
    if (!gl) {
        state.SkipWithError(error.c_str());
        return;
    }
    gl->bind();
    auto renderer = Gles2Renderer::create(error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        RealScene real(bringUp);
        if (!real.scene) {
            state.SkipWithError("the play scene's content is missing");
            return;
        }
        const View& view = Director::instance().view();
        const Viewport viewport = fitViewport(720, 1280, Rect(view.getVisibleOrigin(), view.getVisibleSize()));
        DrawList list;
        auto frame = [&] {
            Director::instance().step(1.0 / 60);
            list.clear();
            buildDrawList(real.scene.get(), list);
            renderer->clearTarget(720, 1280);
            renderer->render(list, viewport);
            glFinish();
        };
        frame();  // pictures decode and upload on their first frame
        for (auto _ : state) frame();
        state.counters["draw_calls"] = static_cast<double>(renderer->drawCallsLastFrame());
    }
    gl->bind();
    renderer.reset();
}

void BM_FrameOffscreenAtRest(benchmark::State& state) {
    frameOffscreen(state, [](GameScene&) {});
}
void BM_FrameOffscreenResult(benchmark::State& state) {
    frameOffscreen(state, [](GameScene& s) {
        s.gameState = Over;
        s.realOver(true);
        RealScene::frames(60 * 7);
    });
}

// One touch event on the board of the real scene (a tap on an empty cell: began and ended).
// Goal: 2 µs an event.
void BM_TouchEvent(benchmark::State& state) {
    RealScene real([](GameScene&) {});
    if (!real.scene) {
        state.SkipWithError("the play scene's content is missing");
        return;
    }
    TouchDispatcher& touches = Director::instance().touchDispatcher();
    const Vec2 empty = real.scene->geometry.cellPos[9][7];
    int sinceFrame = 0;
    for (auto _ : state) {
        touches.touchBegan(1, empty);
        touches.touchEnded(1, empty);
        // Frames come between touches in play; they also tidy the idle hint's timer that
        // each touch restarts.
        if (++sinceFrame == 32) {
            state.PauseTiming();
            RealScene::frames(1);
            sinceFrame = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(2 * state.iterations());
}

BENCHMARK(BM_TouchEvent)->Unit(benchmark::kMicrosecond);

// A touch-down as play has it: the tree changed since the last touch (blocks and effects come
// and go), so no order of listeners kept from before still holds. Each touch-down alone is
// timed; the change and the touch's end are not.
void BM_TouchDownAfterTreeChange(benchmark::State& state) {
    RealScene real([](GameScene&) {});
    if (!real.scene) {
        state.SkipWithError("the play scene's content is missing");
        return;
    }
    TouchDispatcher& touches = Director::instance().touchDispatcher();
    const Vec2 empty = real.scene->geometry.cellPos[9][7];
    // A spark beside the board, then gone, as effects are; and a z-order change.
    Ref<Node> comer = Node::create();
    Node* board = real.scene->rootNode;
    int round = 0, sinceFrame = 0;
    for (auto _ : state) {
        switch (round++ % 3) {
            case 0: board->addChild(comer.get(), 5); break;
            case 1: comer->setLocalZOrder(-1); break;
            case 2: comer->removeFromParent(); break;
        }
        const auto start = std::chrono::steady_clock::now();
        touches.touchBegan(1, empty);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        touches.touchEnded(1, empty);
        if (++sinceFrame == 32) {
            RealScene::frames(1);
            sinceFrame = 0;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["listeners"] = static_cast<double>(touches.listenerCount());
}

BENCHMARK(BM_TouchDownAfterTreeChange)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace

// Real time: the software driver draws on threads of its own.
BENCHMARK(BM_FrameOffscreenAtRest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameOffscreenResult)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SceneAtRest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneFullBoard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneClearingWave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScenePaused)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneContinueOfferFirstTime)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneContinueOfferCountdown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneAdBreak)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneRatingRequest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneResult)->Unit(benchmark::kMicrosecond);
