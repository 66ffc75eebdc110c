// Board queries over the grid used by the turn cycle and row generation.
#include "Classes/rules/grid.h"

#include <algorithm>

namespace rules {

int maxRow(const Grid& grid) {
    // Scan from the top: the first occupied row found is the stack height.
    for (int r = kRows - 1; r >= 0; --r) {
        if (std::ranges::any_of(grid[r], [](int v) { return v > 0; })) return r + 1;
    }
    return 0;
}

bool rowIsEmpty(const RowPattern& row) {
    return std::ranges::all_of(row, [](int v) { return v == 0; });
}

int emptyRowCount(const Grid& grid) {
    return static_cast<int>(std::ranges::count_if(grid, rowIsEmpty));
}

bool rowIsFull(const Grid& grid, int row) {
    return std::ranges::none_of(grid[row], [](int v) { return v == 0; });
}

}  // namespace rules
