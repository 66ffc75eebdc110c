// The blocks a break block's explosion takes with it, chosen on the grid.
#pragma once

#include <cstddef>
#include <vector>

#include "Classes/rules/moves.h"

namespace rules {

// `blocks` are the board's blocks by their cells. Returns the blocks covering a cell right
// above or right below one of `breaker`'s cells, each once, in the order they are reached:
// the breaker's cells leftmost first, and for each cell the blocks in list order.
std::vector<std::size_t> blastTargets(const std::vector<BlockCells>& blocks, std::size_t breaker);

}  // namespace rules
