// The board grid: 10 rows of 8 cells, each cell holding the width of the block covering it (0 = empty).
#pragma once

#include <array>

namespace rules {

constexpr int kRows = 10;
constexpr int kCols = 8;

// One row, left to right, in the grid's encoding (also the encoding of every row pattern).
using RowPattern = std::array<int, kCols>;
// grid[row][col]; row 0 is the bottom row, column 0 the leftmost.
using Grid = std::array<RowPattern, kRows>;

// Stack height: 1 + the highest row holding a cell > 0; 0 for an empty grid.
int maxRow(const Grid& grid);
// Rows whose 8 cells are all 0.
int emptyRowCount(const Grid& grid);
// All 8 cells of `row` non-zero. `row` must be in 0..kRows-1.
bool rowIsFull(const Grid& grid, int row);
bool rowIsEmpty(const RowPattern& row);

}  // namespace rules
