// Costs of the board rules on a full 80-cell board: a gravity pass, a clearing wave, a push,
// and a turn from release to rest under the virtual clock, its logic alone and with its frames.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <unistd.h>

#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "engine/content/file_utils.h"
#include "engine/director.h"
#include "engine/file_replace.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/recording_services.h"
#include "engine/settings_store.h"

using namespace engine;

namespace {

struct Bench {
    Ref<GameScene> scene;
    Bench() {
        Director::instance().reset();
        Services::instance().reset();
        setLogSink([](const std::string&) {});
        // The sources' art wherever it runs from: missing pictures make frames cost more.
        FileUtils::instance().setRoot(TESSARY_SOURCE_DIR);
        // A turn that comes to rest saves the game: the store builds the file's whole text as
        // the game's does, and its writer keeps the text instead of writing it, since the
        // synced write of the file is the disk's time, not the game's logic's.
        char folder[] = "/tmp/tessary-board-bench-XXXXXX";
        if (::mkdtemp(folder) != nullptr) folder_ = folder;
        auto store = std::make_shared<SettingsStore>(
            folder_, "tessary", SettingsStore::readFile, [this](const std::string&, const std::string& text) {
                ++fileWrites;
                fileBytes = text.size();
                return FileReplaceResult{};
            });
        store->setInt("roundCount", 10);
        Services::instance().setSettings(store);
        seedRandom(1);
        scene = GameScene::create();
        ready = scene->setUpScene() && scene->rootNode;
        Director::instance().runWithScene(scene.get());
        scene->unschedule("stepTurn");
    }
    // False, with the benchmark failed, when the play scene's content is missing.
    bool ready = false;
    bool usable(benchmark::State& state) const {
        if (!ready) state.SkipWithError("the play scene's content is missing");
        return ready;
    }
    ~Bench() {
        scene.reset();
        Director::instance().reset();
        Services::instance().reset();
        setLogSink(nullptr);
        if (!folder_.empty()) ::rmdir(folder_.c_str());  // nothing was written into it
    }
    std::string folder_;
    int64_t fileWrites = 0;  // file texts the store built and would have written
    size_t fileBytes = 0;    // the size of the last one
    // Eight rows one cell short of full and a single block above the gap: its move starts a
    // turn of falls, waves and pushes.
    void turnBoard() {
        fill("22033322", 8);
        scene->map[8] = {1, 0, 0, 0, 0, 0, 0, 0};
        scene->blocks.clear();
        for (auto& n : std::vector<Ref<Node>>(scene->gameRoot->getChildren()))
            if (dynamic_cast<Block*>(n.get())) n->removeFromParent();
        scene->initBlock();
        scene->gameState = Playing;
    }
    // Every cell covered, no row full: width-1 blocks with column 7 empty.
    void fill(const char* row, int rows = 10) {
        // Also the blocks of earlier rounds still fading out: no frames run between rounds.
        for (auto& n : std::vector<Ref<Node>>(scene->gameRoot->getChildren()))
            if (dynamic_cast<Block*>(n.get())) n->removeFromParent();
        scene->blocks.clear();
        scene->map = {};
        Director::instance().step(1.0 / 60);  // lets the engine drop what the last round removed
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 8; ++c) scene->map[static_cast<size_t>(r)][static_cast<size_t>(c)] = row[c] - '0';
        scene->initBlock();
    }
};

}  // namespace

static void BM_GravityPassFullBoard(benchmark::State& state) {
    Bench b;
    if (!b.usable(state)) return;
    b.fill("11111111");
    for (auto _ : state) benchmark::DoNotOptimize(b.scene->check());
}
BENCHMARK(BM_GravityPassFullBoard)->Unit(benchmark::kMicrosecond);

static void BM_ClearingWaveFullBoard(benchmark::State& state) {
    Bench b;
    if (!b.usable(state)) return;
    for (auto _ : state) {
        state.PauseTiming();
        b.fill("11111111");
        state.ResumeTiming();
        benchmark::DoNotOptimize(b.scene->checkElimination());
    }
}
BENCHMARK(BM_ClearingWaveFullBoard)->Unit(benchmark::kMicrosecond);

static void BM_PushRow(benchmark::State& state) {
    Bench b;
    if (!b.usable(state)) return;
    for (auto _ : state) {
        state.PauseTiming();
        b.fill("11111110", 9);
        state.ResumeTiming();
        b.scene->addPreDataToBoard();
    }
}
BENCHMARK(BM_PushRow)->Unit(benchmark::kMicrosecond);

// From the release of a move to rest with the frames that animate it (about 72): the turn's
// logic plus the frames' engine work, which is this less BM_TurnLogic.
static void BM_TurnWithItsFrames(benchmark::State& state) {
    Bench b;
    if (!b.usable(state)) return;
    b.scene->schedule([s = b.scene.get()](float dt) { s->stepTurn(dt); }, 0.1f, "stepTurn");
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.turnBoard();
        auto& touch = Director::instance().touchDispatcher();
        Vec2 at = b.scene->geometry.cellPos[8][0];
        state.ResumeTiming();
        touch.touchBegan(1, at);
        at.x += 2 * rules::kCellSize;
        touch.touchMoved(1, at);
        touch.touchEnded(1, at);
        int n = 0;
        do {
            Director::instance().step(1.0 / 60);
            ++n;
        } while ((b.scene->blocksIsRunningAction() || b.scene->addRowPending || b.scene->isBreakingActionRunning) && n < 600);
        frames += n;
    }
    state.counters["frames_per_turn"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TurnWithItsFrames)->Unit(benchmark::kMicrosecond);

// The same turn, timing only the game's logic: the scene's touch handlers (called directly,
// without the engine's dispatch) and every turn step (falls, waves, pushes), not the frames
// that animate them in between.
static void BM_TurnLogic(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Bench b;
    if (!b.usable(state)) return;
    Clock::duration logic{}, touches{};
    const int64_t writesBefore = b.fileWrites;
    b.scene->schedule(
        [s = b.scene.get(), &logic](float dt) {
            const auto t0 = Clock::now();
            s->stepTurn(dt);
            logic += Clock::now() - t0;
        },
        0.1f, "stepTurn");
    for (auto _ : state) {
        b.turnBoard();
        const Vec2 at = b.scene->geometry.cellPos[8][0];
        Touch touch{1, at, at, at};
        logic = {};
        const auto t0 = Clock::now();
        b.scene->onTouchBegan(touch);
        touch.location.x += 2 * rules::kCellSize;
        b.scene->onTouchMoved(touch);
        b.scene->onTouchEnded(touch);
        touches += Clock::now() - t0;
        logic += Clock::now() - t0;
        int n = 0;
        do {
            Director::instance().step(1.0 / 60);
            ++n;
        } while ((b.scene->blocksIsRunningAction() || b.scene->addRowPending || b.scene->isBreakingActionRunning) && n < 600);
        state.SetIterationTime(std::chrono::duration<double>(logic).count());
    }
    state.counters["touch_us"] = benchmark::Counter(std::chrono::duration<double, std::micro>(touches).count(), benchmark::Counter::kAvgIterations);
    // A turn ends in at most one save at rest, and so one file text; a turn that ends on the
    // board saved last (the same move on the same board, the same preview) writes none.
    state.counters["saves_per_turn"] = benchmark::Counter(static_cast<double>(b.fileWrites - writesBefore), benchmark::Counter::kAvgIterations);
    state.counters["file_bytes"] = static_cast<double>(b.fileBytes);
}
BENCHMARK(BM_TurnLogic)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The save at rest alone, as each turn ends it: the saved game's image, its cells and score
// set in the store, and the whole file's text built (the writer keeps it, as above). The
// score changes every time, as a turn's does, so every save writes.
static void BM_SaveAtRest(benchmark::State& state) {
    Bench b;
    if (!b.usable(state)) return;
    b.turnBoard();
    const int64_t writesBefore = b.fileWrites;
    for (auto _ : state) {
        ++b.scene->score;
        b.scene->saveGameAtRest();
    }
    state.counters["file_bytes"] = static_cast<double>(b.fileBytes);
    if (b.fileWrites - writesBefore != static_cast<int64_t>(state.iterations()))
        state.SkipWithError("a save at rest did not write the file's text");
}
BENCHMARK(BM_SaveAtRest)->Unit(benchmark::kMicrosecond);

// The hint search on a board with no hint (rows 0-8 of 11001101): every block, side and
// distance is tried.
static void BM_HintSearchNoHint(benchmark::State& state) {
    Bench b;
    if (!b.usable(state)) return;
    b.fill("11001101", 9);
    for (auto _ : state) benchmark::DoNotOptimize(b.scene->canTipUser());
}
BENCHMARK(BM_HintSearchNoHint)->Unit(benchmark::kMicrosecond);

// A typical mid-game board: the whole-turn board, whose hint is found after a few tries.
static void BM_HintSearchTypical(benchmark::State& state) {
    Bench b;
    if (!b.usable(state)) return;
    b.fill("22033322", 8);
    b.scene->map[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    b.scene->blocks.clear();
    for (auto& n : std::vector<Ref<Node>>(b.scene->gameRoot->getChildren()))
        if (dynamic_cast<Block*>(n.get())) n->removeFromParent();
    b.scene->initBlock();
    for (auto _ : state) benchmark::DoNotOptimize(b.scene->canTipUser());
}
BENCHMARK(BM_HintSearchTypical)->Unit(benchmark::kMicrosecond);
