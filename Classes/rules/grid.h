// The board grid: 10 rows of 8 cells, each cell holding the width of the block covering it (0 = empty).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace rules {

constexpr int kRows = 10;
constexpr int kCols = 8;

// One row, left to right, in the grid's encoding (also the encoding of every row pattern).
using RowPattern = std::array<int, kCols>;
// grid[row][col]; row 0 is the bottom row, column 0 the leftmost.
using Grid = std::array<RowPattern, kRows>;

// Inline: the turn asks these many times a step, mostly of rows that are empty (the top of
// the stack) or far from full, which one comparison or the first cells answer.

// Rows whose 8 cells are all 0.
inline bool rowIsEmpty(const RowPattern& row) {
    // The row's bytes as four words: a handful of instructions, no loop.
    std::uint64_t w[sizeof(RowPattern) / sizeof(std::uint64_t)];
    static_assert(sizeof(w) == sizeof(RowPattern));
    std::memcpy(w, row.data(), sizeof(w));
    return (w[0] | w[1] | w[2] | w[3]) == 0;
}
// Stack height: 1 + the highest row holding a cell > 0; 0 for an empty grid.
inline int maxRow(const Grid& grid) {
    // Scan from the top: the first occupied row found is the stack height.
    for (int r = kRows - 1; r >= 0; --r) {
        if (rowIsEmpty(grid[r])) continue;
        for (const int v : grid[r])
            if (v > 0) return r + 1;
    }
    return 0;
}
inline int emptyRowCount(const Grid& grid) {
    int n = 0;
    for (const RowPattern& row : grid) n += rowIsEmpty(row) ? 1 : 0;
    return n;
}
// emptyRowCount(grid) > 0, looked for from the top, where the empty rows are.
inline bool hasEmptyRow(const Grid& grid) {
    for (int r = kRows - 1; r >= 0; --r)
        if (rowIsEmpty(grid[r])) return true;
    return false;
}
// All 8 cells of `row` non-zero. `row` must be in 0..kRows-1.
inline bool rowIsFull(const Grid& grid, int row) {
    for (const int v : grid[row])
        if (v == 0) return false;
    return true;
}

}  // namespace rules
