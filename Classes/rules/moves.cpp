// Lift, place, fall and settle on the grid, shared by the scene and the hint search.
#include "Classes/rules/moves.h"

namespace rules {

namespace {
bool onBoard(CellIndex c) { return c.col >= 0 && c.col < kCols && c.row >= 0 && c.row < kRows; }
}  // namespace

// The cap of 4 is the room in BlockCells, whose push does no bounds check. With row 0, col 6 and
// width 3 the result is columns 6 and 7, then kNoCell.
BlockCells spanCells(int row, int col, int width) {
    BlockCells out;
    for (int i = 0; i < width && i < 4; ++i) {
        const CellIndex c{col + i, row};
        out.push(onBoard(c) ? c : kNoCell);
    }
    return out;
}

BlockCells shifted(const BlockCells& cells, int dx) {
    BlockCells out;
    for (const CellIndex c : cells) {
        const CellIndex moved{c.col + dx, c.row};
        out.push(c.col >= 0 && onBoard(moved) ? moved : kNoCell);
    }
    return out;
}

void lift(Grid& grid, const BlockCells& cells) {
    for (const CellIndex c : cells)
        if (c.col >= 0) grid[c.row][c.col] = 0;
}

void place(Grid& grid, const BlockCells& cells, int width) {
    for (const CellIndex c : cells)
        if (c.col >= 0) grid[c.row][c.col] = width;
}

// A block still on the grid would collide with its own cells, so lift it before asking.
bool fits(const Grid& grid, const BlockCells& cells) {
    for (const CellIndex c : cells)
        if (c.col < 0 || grid[c.row][c.col] > 0) return false;
    return true;
}

// Tries one row further at a time. From row 3 over a block in row 0, distances 1 and 2 pass and 3
// hits, so the result is 2.
int fallDistance(const Grid& grid, const BlockCells& cells, int centreRow) {
    for (int d = 1; d <= centreRow; ++d) {
        for (const CellIndex c : cells) {
            if (c.row <= 0 || c.row - d < 0 || grid[c.row - d][c.col] > 0) return d - 1;
        }
    }
    return centreRow < 0 ? 0 : centreRow;
}

void fall(Grid& grid, const BlockCells& cells, int width, int rows) {
    // Cell by cell, as the board always did: a block's own lower cell is never above another.
    for (const CellIndex c : cells) {
        if (c.col < 0) continue;
        grid[c.row][c.col] = 0;
        // Needs `rows` no larger than fallDistance gave, or the index drops below row 0.
        grid[c.row - rows][c.col] = width;
    }
}

int fullRowCount(const Grid& grid) {
    int full = 0;
    for (int r = 0; r < kRows; ++r) full += rowIsFull(grid, r) ? 1 : 0;
    return full;
}

// The list should run from the lowest row up. With blocks in rows 1 and 2 of the same columns over
// an empty row 0, the lower falls first and frees row 1 for the upper; in the reverse order the
// upper one stays put.
bool settle(Grid& grid, const SettleBlock* blocks, std::size_t count) {
    bool fell = false;
    for (std::size_t i = 0; i < count; ++i) {
        const SettleBlock& b = blocks[i];
        const int d = fallDistance(grid, b.cells, b.centreRow);
        if (d <= 0) continue;
        fall(grid, b.cells, b.width, d);
        fell = true;
    }
    return fell;
}

}  // namespace rules
