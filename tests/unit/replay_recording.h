// Games played on the model with random legal moves, undos and continues, recorded as a
// replay as they go: the start at rest, every row dealt after it and every action the model
// took. For the re-play's tests and benchmark (the scene's own recorder is tested apart).
#pragma once

#include <algorithm>
#include <random>
#include <utility>
#include <variant>
#include <vector>

#include "Classes/rules/game.h"
#include "Classes/rules/game_hint.h"
#include "Classes/rules/replay.h"
#include "Classes/rules/replay_play.h"
#include "Classes/rules/row_pattern.h"

namespace rules_test {

// The game's uniform draws, from a seeded stream.
class SeededDraws : public rules::RandomSource {
public:
    explicit SeededDraws(unsigned seed) : stream_(seed) {}
    int draw(int lo, int hi) override { return std::uniform_int_distribution<int>(lo, hi)(stream_); }

private:
    std::mt19937 stream_;
};

// How a recorded game begins and how its player plays.
struct RecordedGameSetup {
    unsigned seed = 1;
    int roundCount = 10;  // games begun; 1..3 are the easy first games, 30 on may turn hard by chance
    int best = 0;         // the best before the game (1,000 and more lets the hard library in)
    int moves = 200;
    int undoPercent = 6;      // chance of an undo after a move, when one is allowed
    int continuePercent = 80; // chance of taking a continue at a game over, when one is left
    int hintPercent = 85;     // chance of playing the hint's move, when there is one (else a random one)
    int resumePercent = 0;    // chance of the app closing and starting again on the game after a move
    // Where the replay starts: at the new game's empty board, before its first rows (as a
    // ranked score needs), or at the board of its first move.
    bool fromEmptyBoard = true;
    // Without a hint, the move that leaves the lowest stack (tried on a copy) rather than a
    // random one: games that last.
    bool lookAhead = false;
};

struct RecordedGame {
    rules::Replay replay;
    rules::Game live;  // the game as it stands after the last action, at rest
};

// The start of a replay from a game at rest: looks bottom row first, left to right.
inline rules::ReplayStart replayStartOf(const rules::Game& g) {
    rules::ReplayStart s;
    s.grid = g.grid;
    std::vector<rules::GameBlock> ordered = g.blocks;
    std::sort(ordered.begin(), ordered.end(),
              [](const rules::GameBlock& a, const rules::GameBlock& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
    for (const rules::GameBlock& b : ordered) s.looks.push_back({b.colour, b.breakMark});
    s.preview = g.preview;
    s.score = g.score;
    s.best = g.best;
    s.roundCount = g.roundCount;
    s.hardMode = g.hardMode;
    s.lastPatternIndex = g.lastPatternIndex;
    s.fixedMode = g.fixedMode;
    s.fixedGroup = g.fixedGroup;
    s.fixedIndex = g.fixedIndex;
    s.fixedChance = g.fixedChance;
    s.continueCount = g.continueCount;
    return s;
}

// Every row the events dealt, as a replay keeps it: a fixed run's rows without the break
// marks the game draws for them and never shows.
inline void recordRowsDealt(const rules::Events& events, std::vector<rules::RowPattern>& rows) {
    for (const rules::Event& e : events) {
        const auto* dealt = std::get_if<rules::PreviewDealt>(&e);
        if (!dealt) continue;
        rules::RowPattern row = dealt->preview;
        if (dealt->fixed)
            for (int& cell : row)
                if (cell >= 100) cell -= 100;
        rows.push_back(row);
    }
}

// A new game on the model, its first turn, then `moves` moves (mostly the hint's, else random legal
// ones) with undos and continues mixed in, each turn settled; it stops early at a game over with no continue taken.
inline RecordedGame recordRandomGame(const RecordedGameSetup& setup) {
    SeededDraws random(setup.seed);
    std::mt19937 player(setup.seed * 7919u + 1);
    const auto chance = [&player](int percent) { return std::uniform_int_distribution<int>(0, 99)(player) < percent; };

    RecordedGame out;
    rules::Game& g = out.live;
    g.best = setup.best;
    rules::Events events;
    g.newGame(setup.roundCount, random, events);
    g.dealPreview(random, events);
    const auto settleAndRecord = [&] {
        events.clear();
        g.settle(random, events);
        recordRowsDealt(events, out.replay.rowsDealt);
    };
    if (setup.fromEmptyBoard) {
        out.replay.start = rules_test::replayStartOf(g);  // in full: rules::replayStartOf (the recorder's) is found too
        settleAndRecord();
    } else {
        g.settle(random, events);
        out.replay.start = rules_test::replayStartOf(g);  // in full: rules::replayStartOf (the recorder's) is found too
    }
    for (int m = 0; m < setup.moves;) {
        if (g.phase == rules::Phase::Over) {
            events.clear();
            if (!chance(setup.continuePercent) || !g.continueGame(events)) break;
            out.replay.actions.push_back(rules::ReplayAction::continueTaken());
            settleAndRecord();
            continue;
        }
        std::vector<std::pair<int, int>> legal;
        const auto hint = rules::findHint(g);
        const bool hinted = hint && chance(setup.hintPercent);
        if (hinted) legal.emplace_back(g.indexOf(hint->block), hint->column);
        for (size_t i = 0; i < g.blocks.size() && !hinted; ++i)
            for (int c = 0; c < rules::kCols; ++c)
                if (g.canDrop(static_cast<int>(i), c)) legal.emplace_back(static_cast<int>(i), c);
        if (legal.empty()) break;
        if (setup.lookAhead && !hinted) {
            std::vector<std::pair<int, int>> lowest;
            int best = rules::kRows + 1;
            for (const auto& [i, c] : legal) {
                rules::Game trial = g;
                rules::Events ignored;
                SeededDraws trialDraws(static_cast<unsigned>(i * 16 + c));
                trial.drop(i, c, ignored);
                trial.settle(trialDraws, ignored);
                const int height = trial.phase == rules::Phase::Over ? rules::kRows + 1 : trial.stackHeight();
                if (height < best) lowest.clear(), best = height;
                if (height == best) lowest.emplace_back(i, c);
            }
            legal = lowest;
        }
        const auto [index, column] = legal[std::uniform_int_distribution<size_t>(0, legal.size() - 1)(player)];
        const rules::GameBlock& b = g.blocks[static_cast<size_t>(index)];
        out.replay.actions.push_back(rules::ReplayAction::move(b.row, b.col, column));
        events.clear();
        g.drop(index, column, events);
        settleAndRecord();
        ++m;
        if (g.phase == rules::Phase::Playing && chance(setup.resumePercent)) {
            events.clear();
            rules::resumeAsTheSetupDoes(g, random, events);
            out.replay.actions.push_back(rules::ReplayAction::resumed());
            continue;
        }
        if (g.phase == rules::Phase::Playing && chance(setup.undoPercent)) {
            events.clear();
            if (g.undo(random, events)) {
                out.replay.actions.push_back(rules::ReplayAction::undo());
                settleAndRecord();
            }
        }
    }
    return out;
}

}  // namespace rules_test
