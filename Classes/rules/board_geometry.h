// Cell geometry tying grid cells to scene positions, and the point-to-cell lookup.
#pragma once

#include <array>

#include "Classes/rules/grid.h"
#include "engine/math.h"

namespace rules {

// The pictures are drawn at 114 units a cell and shown on the board at 0.72 of that size.
constexpr float kPictureCell = 114.0f;
constexpr double kBoardScaleExact = 0.72;  // positions are computed in double from this
constexpr float kBoardScale = static_cast<float>(kBoardScaleExact);
// One cell on the board in scene units (82.08), the same float whether computed in float or
// rounded from the double.
constexpr double kCellSizeExact = kPictureCell * kBoardScaleExact;
constexpr float kCellSize = kPictureCell * kBoardScale;
static_assert(kCellSize == static_cast<float>(kCellSizeExact));
constexpr float kHalfCell = kCellSize / 2;
constexpr float kBoardWidth = kCols * kCellSize;
// Rounded from the double: ten float cells would be one float step taller.
constexpr float kBoardHeight = static_cast<float>(kRows * kCellSizeExact);

// One row's fall takes 4/15 s, each further row 10 % more.
constexpr float kFallTime = 4.0f / 15.0f;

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

    // The cell containing a scene point (the game's getMapPosition), found arithmetically from
    // the board's corner: edges included, a point on a shared edge belongs to the higher column
    // or row, and a point within 1/10000 of a cell of an edge counts as on it. kNoCell outside
    // the board or for a point that is not finite.
    CellIndex cellAt(engine::Vec2 point) const;

    // Centre of a block of `width` whose leftmost cell is (row, col): cellPos[row][col] +
    // ((width - 1) * kHalfCell, 0). Row -1 (a block entering from below) is allowed.
    engine::Vec2 blockCenter(int row, int col, int width) const;
};

}  // namespace rules
