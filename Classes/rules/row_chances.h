// The row generator's numbers: when the hard library is chosen, when a fixed run may begin,
// how often a preview row is drawn for a lower level and a cell turns into a break block.
#pragma once

#include "Classes/rules/fixed_rows.h"

namespace rules {

// Block colours are numbered 1..kBlockColours.
constexpr int kBlockColours = 5;

// The first games draw only the normal library, with this chance in 100 of a fixed run.
constexpr int kFirstRoundsOfEasyRows = 3;
constexpr int kFixedChanceFirstRounds = 30;
// Later games start with this chance in 100 of a fixed run at each preview row.
constexpr int kFixedChanceNewGame = 10;
// From this many games on, the hard library is also chosen by chance, this many in 100.
constexpr int kRoundsBeforeHardByChance = 30;
constexpr int kHardByChancePercent = 30;
// The hard library is chosen once the best is at least this and the score this part of it.
constexpr int kHardBestFloor = 1000;
constexpr double kHardScoreShare = 0.7;
// Reaching the best in the normal library chooses again with this chance in 100.
constexpr int kRechooseOnBestPercent = 49;
// A preview row's first draw (of 0..1000) at or below this draws its row for a lower level.
constexpr int kLowerLevelDraw = 99;
// A cell's draw (of 0..100) at or below this makes its block a break block.
constexpr int kBreakDraw = 3;
// A fixed run ends when this many of its rows have been taken; the last one taken is
// replaced at once by a library row, so a run shows kFixedServedRows rows.
constexpr int kFixedRunEnd = kFixedServedRows + 1;

}  // namespace rules
