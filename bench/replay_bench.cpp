// The replay code: decoding a 200-move game's code, the first part of a server's re-play
// of a claimed score, and writing one, as the game does at every share; and the server's
// whole verification of a claimed score: decode, re-play with every check, compare.
#include <benchmark/benchmark.h>

#include "Classes/rules/replay_code.h"
#include "Classes/rules/replay_play.h"
#include "tests/unit/replay_recording.h"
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

// A real game of 200 moves on the model from a new game's empty board: lookahead play,
// undos and continues, every row as the rules dealt it.
const rules_test::RecordedGame& twoHundredMoveGame() {
    static const rules_test::RecordedGame game = [] {
        for (unsigned seed = 1;; ++seed) {
            rules_test::RecordedGame g = rules_test::recordRandomGame({seed, 45, 0, 200, 4, 100, 85, true, true});
            int moves = 0;
            for (const rules::ReplayAction& a : g.replay.actions) moves += a.kind == rules::ReplayActionKind::Move;
            if (moves == 200) return g;
        }
    }();
    return game;
}

// What the log server does with a claimed score, on one core: decode the code and re-play
// it with the row check and the new-game start, to the final score.
void BM_ReplayVerify200Moves(benchmark::State& state) {
    const rules_test::RecordedGame& game = twoHundredMoveGame();
    const std::string code = rules::encodeReplayCode(game.replay);
    rules::ReplayChecks checks;
    checks.startsAtNewGame = true;
    const rules::ReplayDecoding first = rules::decodeReplayCode(code);
    if (!first.replay || !rules::playReplay(*first.replay, checks).ok ||
        rules::playReplay(*first.replay, checks).final.score != game.live.score) {
        state.SkipWithError("the recorded game does not verify");
        return;
    }
    for (auto _ : state) {
        const rules::ReplayDecoding d = rules::decodeReplayCode(code);
        const rules::ReplayOutcome o = rules::playReplay(*d.replay, checks);
        benchmark::DoNotOptimize(o.final.score);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["replays_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["actions"] = static_cast<double>(game.replay.actions.size());
    state.counters["rows"] = static_cast<double>(game.replay.rowsDealt.size());
}
BENCHMARK(BM_ReplayVerify200Moves);

}  // namespace
