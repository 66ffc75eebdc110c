// The model's turn alone: no scene, no sprites, no frames.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

#include "Classes/rules/game.h"

namespace {

// Uniform integers from a Mersenne Twister, mapped as the engine maps them (rejection).
class TwisterDraws : public rules::RandomSource {
public:
    int draw(int lo, int hi) override {
        const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
        const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
        uint64_t x;
        do {
            x = twister();
        } while (x >= limit);
        return static_cast<int>(lo + static_cast<int64_t>(x % span));
    }
    std::mt19937 twister{1};
};

// The scene benchmark's typical turn board: rows 0-7 of 22033322 and one block on row 8
// above the gap's column but one; moved two cells right it falls eight rows, fills row 0,
// and the turn goes on with the fall of the rows above and the row that comes in.
rules::Game typicalTurnBoard() {
    rules::Game g;
    g.roundCount = 10;
    const int widths[rules::kCols] = {2, 2, 0, 3, 3, 3, 2, 2};
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < rules::kCols; ++c) g.grid[static_cast<size_t>(r)][static_cast<size_t>(c)] = widths[c];
        for (const int c : {0, 3, 6}) g.blocks.push_back({g.nextBlockId++, r, c, widths[c], 1, false, 0});
    }
    g.grid[8][0] = 1;
    g.blocks.push_back({g.nextBlockId++, 8, 0, 1, 1, false, 0});
    g.preview = {11, 11, 0, 21, 21, 0, 11, 0};
    return g;
}

// From the release to rest: the move, the fall, the wave, the fall of the rows above, the
// incoming row and its new preview row.
void BM_ModelTurn(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const rules::Game board = typicalTurnBoard();
    const int mover = static_cast<int>(board.blocks.size()) - 1;
    TwisterDraws draws;
    rules::Events events;
    rules::Game g = board;
    int64_t cleared = 0;
    for (auto _ : state) {
        g = board;  // copied into the same storage, outside the timed part
        events.clear();
        const auto t0 = Clock::now();
        g.drop(mover, 2, events);
        g.settle(draws, events);
        const auto t1 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        cleared += g.score > 0;
        benchmark::DoNotOptimize(events.data());
    }
    if (cleared != static_cast<int64_t>(state.iterations())) state.SkipWithError("the turn did not clear its row");
    state.counters["events_per_turn"] = benchmark::Counter(static_cast<double>(events.size()));
}
BENCHMARK(BM_ModelTurn)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
