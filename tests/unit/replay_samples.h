// Replays shaped like the game's own, for the replay code's tests and benchmark: rows dealt
// from the game's row tables with colours and break marks drawn as the game draws them.
#pragma once

#include <random>

#include "Classes/rules/fixed_rows.h"
#include "Classes/rules/pattern_library.h"
#include "Classes/rules/preview_cell.h"
#include "Classes/rules/replay.h"
#include "Classes/rules/row_pattern.h"

namespace rules_test {

// A row of the given widths, every block one colour (with or without break marks).
inline rules::RowPattern colouredRow(const rules::RowPattern& widths, int colour, bool breakMarks = false) {
    rules::RowPattern row{};
    for (size_t c = 0; c < row.size(); ++c) row[c] = rules::encodePreviewCell(widths[c], colour, breakMarks);
    return row;
}

// A board one move from clearing its bottom row, in the first level of the normal library:
// the 1-block at row 1, column 1 slides left and falls into the gap; the wave clears row 0
// and the blocks above fall after it. Six rows high, so that the stack rule wants no row.
// Its one action is that move; it has no dealt rows yet.
//   rows 3-5  0 0 0 0 1 0 0 0
//   row 2     0 0 0 0 2 2 0 0
//   row 1     0 1 0 0 4 4 4 4
//   row 0     0 1 2 2 3 3 3 1
inline rules::Replay oneMoveFromAClearingWave() {
    rules::Replay r;
    rules::ReplayStart& s = r.start;
    s.grid[0] = {0, 1, 2, 2, 3, 3, 3, 1};
    s.grid[1] = {0, 1, 0, 0, 4, 4, 4, 4};
    s.grid[2] = {0, 0, 0, 0, 2, 2, 0, 0};
    for (size_t row = 3; row < 6; ++row) s.grid[row] = {0, 0, 0, 0, 1, 0, 0, 0};
    s.looks.assign(10, {2, false});
    s.preview = colouredRow(rules::normalPatterns[1], 3);
    s.roundCount = 10;
    s.lastPatternIndex = 1;
    r.actions = {rules::ReplayAction::move(1, 1, 0)};
    return r;
}

// A uniform draw in [lo, hi], as the game's randomInt.
inline int draw(std::mt19937& random, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }

// A row the game could deal: a normal, hard or fixed row, each cell coloured 1..5 and marked
// as a break cell when a draw in [0, 100] is at most 3.
inline rules::RowPattern dealtRow(std::mt19937& random) {
    const int source = draw(random, 0, 9);
    rules::RowPattern row = source < 6   ? rules::normalPatterns[static_cast<size_t>(draw(random, 0, 55))]
                            : source < 9 ? rules::hardPatterns[static_cast<size_t>(draw(random, 0, 53))]
                                         : rules::fixedRows[static_cast<size_t>(draw(random, 0, 65))];
    for (int& cell : row) {
        if (cell == 0) continue;
        const int a = draw(random, 0, 100);
        cell = rules::encodePreviewCell(cell, draw(random, 1, 5), a <= 3);
    }
    return row;
}

// A game of `moves` moves with a row dealt after each and one more every ten (a combo's),
// an undo after every 67th move and a continue after every 97th, from a board whose four
// bottom rows are library rows.
inline rules::Replay sampleGame(unsigned seed, int moves) {
    std::mt19937 random(seed);
    rules::Replay r;
    rules::ReplayStart& s = r.start;
    for (int row = 0; row < 4; ++row) {
        s.grid[static_cast<size_t>(row)] = rules::normalPatterns[static_cast<size_t>(draw(random, 0, 55))];
        for (size_t k = 0; k < rules::decodeRow(s.grid[static_cast<size_t>(row)]).size(); ++k)
            s.looks.push_back({draw(random, 1, 5), draw(random, 0, 100) <= 3});
    }
    s.preview = dealtRow(random);
    s.score = 1234;
    s.best = 5678;
    s.roundCount = 42;
    s.lastPatternIndex = 17;
    s.fixedChance = 10;
    for (int i = 0; i < moves; ++i) {
        const int from = draw(random, 0, rules::kCols - 1);
        int to = draw(random, 0, rules::kCols - 2);
        if (to >= from) ++to;
        r.actions.push_back(rules::ReplayAction::move(draw(random, 0, rules::kRows - 1), from, to));
        r.rowsDealt.push_back(dealtRow(random));
        if (i % 10 == 9) r.rowsDealt.push_back(dealtRow(random));  // a combo's extra row
        if (i % 67 == 66) r.actions.push_back(rules::ReplayAction::undo());
        if (i % 97 == 96) r.actions.push_back(rules::ReplayAction::continueTaken());
    }
    return r;
}

}  // namespace rules_test
