// Cell geometry: computed once from the board centre, then used for every touch and marker lookup.
#include "Classes/rules/board_geometry.h"

#include <algorithm>
#include <cmath>

namespace rules {

namespace {

constexpr double kCell = kCellSizeExact;
constexpr double kHalf = kCell / 2;

// The board spans 16 half-cells across and 20 up from its lower-left corner; half-cell k is
// an edge when k is even and a cell centre when it is odd. Computing every coordinate through
// this one expression keeps equal positions bit-identical after rounding to float.
float halfCellX(double cx, int k) { return static_cast<float>(cx + (k * kHalf - 4 * kCell)); }
float halfCellY(double cy, int k) { return static_cast<float>(cy + (k * kHalf - 5 * kCell)); }

}  // namespace

BoardGeometry BoardGeometry::fromCenter(engine::Vec2 boardCenter) {
    BoardGeometry g{};
    g.center = boardCenter;
    const double cx = boardCenter.x;
    const double cy = boardCenter.y;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            g.cellPos[r][c] = {halfCellX(cx, 2 * c + 1), halfCellY(cy, 2 * r + 1)};
            g.cellRect[r][c] = engine::Rect(halfCellX(cx, 2 * c), halfCellY(cy, 2 * r), kCellSize, kCellSize);
        }
    }
    g.boardRect = engine::Rect(g.cellRect[0][0].origin, engine::Size(kBoardWidth, kBoardHeight));
    return g;
}

CellIndex BoardGeometry::cellAt(engine::Vec2 point) const {
    // The tolerance keeps float noise from drags and transforms from moving a block's marker
    // off the edge it was meant to reach.
    constexpr double kEdgeTolerance = 1e-4;
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return kNoCell;
    const double fx = (static_cast<double>(point.x) - boardRect.minX()) / kCellSize;
    const double fy = (static_cast<double>(point.y) - boardRect.minY()) / kCellSize;
    if (fx < -kEdgeTolerance || fx > kCols + kEdgeTolerance || fy < -kEdgeTolerance || fy > kRows + kEdgeTolerance)
        return kNoCell;
    const int col = std::clamp(static_cast<int>(std::floor(fx + kEdgeTolerance)), 0, kCols - 1);
    const int row = std::clamp(static_cast<int>(std::floor(fy + kEdgeTolerance)), 0, kRows - 1);
    return {col, row};
}

engine::Vec2 BoardGeometry::blockCenter(int row, int col, int width) const {
    return {halfCellX(center.x, 2 * col + width), halfCellY(center.y, 2 * row + 1)};
}

}  // namespace rules
