// The replay code: decoding a 200-move game's code, the first part of a server's re-play
// of a claimed score, and writing one, as the game does at every share.
#include <benchmark/benchmark.h>

#include "Classes/rules/replay_code.h"
#include "tests/unit/replay_samples.h"

namespace {

void BM_ReplayDecode200Moves(benchmark::State& state) {
    const std::string code = rules::encodeReplayCode(rules_test::sampleGame(1, 200));
    if (code.empty() || !rules::decodeReplayCode(code).replay) {
        state.SkipWithError("the sample game has no code");
        return;
    }
    for (auto _ : state) {
        rules::ReplayDecoding d = rules::decodeReplayCode(code);
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["code_chars"] = static_cast<double>(code.size());
}
BENCHMARK(BM_ReplayDecode200Moves);

void BM_ReplayEncode200Moves(benchmark::State& state) {
    const rules::Replay replay = rules_test::sampleGame(1, 200);
    for (auto _ : state) {
        std::string code = rules::encodeReplayCode(replay);
        benchmark::DoNotOptimize(code);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReplayEncode200Moves);

}  // namespace
