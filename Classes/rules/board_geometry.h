// Cell geometry tying grid cells to scene positions, and the point-to-cell lookup.
#pragma once

#include <array>

#include "Classes/rules/grid.h"
#include "engine/math.h"

namespace rules {

constexpr float kCellSize = 82.08f;  // 114 * 0.72
constexpr float kHalfCell = 41.04f;
constexpr float kBoardWidth = 656.64f;   // 8 cells
constexpr float kBoardHeight = 820.80f;  // 10 cells

struct CellIndex {
    int col;
    int row;
    bool operator==(const CellIndex&) const = default;
};
inline constexpr CellIndex kNoCell{-1, -1};

struct BoardGeometry {
    engine::Vec2 center;  // scene position of "board_center"
    std::array<std::array<engine::Vec2, kCols>, kRows> cellPos;   // [row][col] cell centres
    std::array<std::array<engine::Rect, kCols>, kRows> cellRect;  // [row][col] squares of side kCellSize
    engine::Rect boardRect;

    // Positions are computed in double from the centre and stored as float. Every centre and
    // edge is taken from the same half-cell grid, so an even-width block's centre (blockCenter)
    // is bit-identical to the left edge of the cell right of its middle.
    static BoardGeometry fromCenter(engine::Vec2 boardCenter);

    // getMapPosition: rows 0..9, columns 0..7, edges inclusive, later hits replace earlier ones,
    // so a point on a shared edge maps to the higher column / row. kNoCell when nothing contains it.
    CellIndex cellAt(engine::Vec2 point) const;

    // Centre of a block of `width` whose leftmost cell is (row, col): cellPos[row][col] +
    // ((width - 1) * 41.04, 0). Row -1 (a block entering from below) is allowed.
    engine::Vec2 blockCenter(int row, int col, int width) const;
};

}  // namespace rules
