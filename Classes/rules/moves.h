// Moves on the grid as plain functions: a block is the list of cells its markers stand on,
// so the scene and the hint search share one set of rules and neither moves sprites to ask.
#pragma once

#include <array>
#include <cstddef>

#include "Classes/rules/board_geometry.h"
#include "Classes/rules/grid.h"

namespace rules {

// The cells under a block's markers, leftmost first; a marker off the board is kNoCell.
struct BlockCells {
    std::array<CellIndex, 4> cell{};
    std::size_t count = 0;
    void push(CellIndex c) { cell[count++] = c; }
    const CellIndex* begin() const { return cell.data(); }
    const CellIndex* end() const { return cell.data() + count; }
};

// Cells of a block of `width` whose leftmost cell is (row, col); columns past the edge are kNoCell.
BlockCells spanCells(int row, int col, int width);
// The same cells `dx` columns to the side; a cell leaving the board (or already off it) is kNoCell.
BlockCells shifted(const BlockCells& cells, int dx);

// Lift: the block's cells on the board become empty.
void lift(Grid& grid, const BlockCells& cells);
// Place: the block's cells on the board take its width.
void place(Grid& grid, const BlockCells& cells, int width);
// Every cell on the board and empty.
bool fits(const Grid& grid, const BlockCells& cells);
// Rows the block can fall: at most `centreRow` (the row of the block's centre), stopping above
// the first occupied cell or the floor; 0 when a cell is off the board or on row 0.
int fallDistance(const Grid& grid, const BlockCells& cells, int centreRow);
// Moves the block's cells on the board `rows` down (lifted first, then placed).
void fall(Grid& grid, const BlockCells& cells, int width, int rows);
// Rows whose 8 cells are all covered.
int fullRowCount(const Grid& grid);

// One block of a settle pass: its cells, the row of its centre, its width.
struct SettleBlock {
    BlockCells cells;
    int centreRow = 0;
    int width = 0;
};
// One gravity pass in list order: each block falls as far as the grid lets it at its turn.
// The blocks' cells are not updated (a block is visited once). True when any block fell.
bool settle(Grid& grid, const SettleBlock* blocks, std::size_t count);

}  // namespace rules
