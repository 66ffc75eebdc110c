// Board queries over the grid used by the turn cycle and row generation.
#include "Classes/rules/grid.h"

#include <algorithm>

namespace rules {

namespace {
// Most rows the turn asks about are empty (the top of the stack) or far from full: an empty
// row is found by one comparison of the whole row, the rest cell by cell.
constexpr RowPattern kEmptyRow{};
}  // namespace

int maxRow(const Grid& grid) {
    // Scan from the top: the first occupied row found is the stack height.
    for (int r = kRows - 1; r >= 0; --r) {
        if (grid[r] == kEmptyRow) continue;
        if (std::any_of(grid[r].begin(), grid[r].end(), [](int v) { return v > 0; })) return r + 1;
    }
    return 0;
}

bool rowIsEmpty(const RowPattern& row) { return row == kEmptyRow; }

int emptyRowCount(const Grid& grid) {
    return static_cast<int>(std::count_if(grid.begin(), grid.end(), rowIsEmpty));
}

bool rowIsFull(const Grid& grid, int row) {
    return std::none_of(grid[row].begin(), grid[row].end(), [](int v) { return v == 0; });
}

}  // namespace rules
