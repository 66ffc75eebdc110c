// Which blocks an explosion takes: the neighbours above and below the break block's cells.
#include "Classes/rules/explosion.h"

#include <algorithm>

namespace rules {

namespace {
bool covers(const BlockCells& cells, CellIndex cell) {
    return std::find(cells.begin(), cells.end(), cell) != cells.end();
}
}  // namespace

std::vector<std::size_t> blastTargets(const std::vector<BlockCells>& blocks, std::size_t breaker) {
    std::vector<std::size_t> targets;
    for (const CellIndex at : blocks[breaker]) {
        if (at.col < 0) continue;
        const CellIndex up{at.col, at.row + 1};
        const CellIndex down{at.col, at.row - 1};
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            if (!covers(blocks[i], up) && !covers(blocks[i], down)) continue;
            if (std::find(targets.begin(), targets.end(), i) == targets.end()) targets.push_back(i);
        }
    }
    return targets;
}

}  // namespace rules
