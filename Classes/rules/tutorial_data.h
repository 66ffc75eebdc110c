// The first-run tutorial's fixed start board and its preview rows.
#pragma once

#include <array>

#include "Classes/rules/grid.h"

namespace rules {

constexpr int kTutorialRowCount = 20;
// Only the first 8 tutorial rows are ever served; the rest are zero.
constexpr int kTutorialServedRows = 8;

extern const Grid tutorialStartBoard;
extern const std::array<RowPattern, kTutorialRowCount> tutorialRows;

}  // namespace rules
