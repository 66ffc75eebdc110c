// The fixed-run table: 11 hand-made groups of 6 rows fed to the preview during a fixed run.
#pragma once

#include <array>

#include "Classes/rules/grid.h"

namespace rules {

constexpr int kFixedGroupCount = 11;
constexpr int kFixedGroupSize = 6;
// A run serves the first four rows of its group; the last two are never shown.
constexpr int kFixedServedRows = 4;

// Group g (1..11) is rows 6*(g-1) .. 6*(g-1)+5.
extern const std::array<RowPattern, kFixedGroupCount * kFixedGroupSize> fixedRows;

constexpr int fixedGroupFirstRow(int group) { return kFixedGroupSize * (group - 1); }

}  // namespace rules
