// Cell geometry and the point-to-cell lookup, including its edge tie-break.
#include <gtest/gtest.h>

#include <cmath>

#include "Classes/rules/board_geometry.h"

namespace {

using engine::Vec2;
using rules::BoardGeometry;
using rules::CellIndex;

// Board centres: the portrait layout's, off-centre fractional ones, and one straddling zero.
const Vec2 kCenters[] = {{360.0f, 640.0f}, {361.5f, 702.25f}, {0.0f, 0.0f}, {123.456f, 987.654f}, {-40.0f, 10.0f}};

// The expected offsets follow from 82.08-unit cells on a board of 8 columns and 10 rows: the first
// centre lies 3.5 cells (287.28) left of the board's centre and 4.5 cells (369.36) below it.
TEST(RulesGeometry, CellCentresAndRectangles) {
    for (const Vec2 c : kCenters) {
        const BoardGeometry g = BoardGeometry::fromCenter(c);
        EXPECT_NEAR(g.cellPos[0][0].x, c.x - 287.28f, 1e-3);
        EXPECT_NEAR(g.cellPos[0][0].y, c.y - 369.36f, 1e-3);
        EXPECT_NEAR(g.cellPos[9][7].x, c.x + 287.28f, 1e-3);
        EXPECT_NEAR(g.cellPos[9][7].y, c.y + 369.36f, 1e-3);
        for (int r = 0; r < rules::kRows; ++r) {
            for (int col = 0; col < rules::kCols; ++col) {
                EXPECT_NEAR(g.cellPos[r][col].x, c.x - 287.28 + 82.08 * col, 1e-3);
                EXPECT_NEAR(g.cellPos[r][col].y, c.y - 369.36 + 82.08 * r, 1e-3);
                const engine::Rect& rect = g.cellRect[r][col];
                EXPECT_NEAR(rect.origin.x, g.cellPos[r][col].x - 41.04, 1e-3);
                EXPECT_NEAR(rect.origin.y, g.cellPos[r][col].y - 41.04, 1e-3);
                EXPECT_EQ(rect.size, engine::Size(rules::kCellSize, rules::kCellSize));
                // The arrays are indexed row first, but CellIndex takes the column first; swapping
                // them would still compile.
                EXPECT_EQ(g.cellAt(g.cellPos[r][col]), (CellIndex{col, r}));
            }
        }
        EXPECT_EQ(g.boardRect.origin, g.cellRect[0][0].origin);
        EXPECT_EQ(g.boardRect.size, engine::Size(656.64f, 820.80f));
    }
}

// The rule itself, at points given in cells from the board's lower-left corner.
TEST(RulesGeometry, CellLookupRule) {
    // The near-edge cases enclose the lookup's tolerance: 0.00005 of a cell (about 0.004 units)
    // still counts as on the edge, 0.0002 (about 0.016 units) does not. NaN and infinity must be
    // turned away before any conversion to int, which C++ leaves undefined for them.
    const struct {
        const char* what;
        double x, y;  // in cells from the corner
        CellIndex cell;
    } cases[] = {
        {"inside a cell", 0.5, 0.5, {0, 0}},
        {"the corner", 0.0, 0.0, {0, 0}},
        {"a shared column edge goes right", 3.0, 1.5, {3, 1}},
        {"a shared row edge goes up", 6.5, 4.0, {6, 4}},
        {"a corner of four cells", 3.0, 2.0, {3, 2}},
        {"the far corner stays on the board", 8.0, 10.0, {7, 9}},
        {"a hair short of an edge counts as on it", 2.99995, 4.5, {3, 4}},
        {"more than a hair short stays left", 2.9998, 4.5, {2, 4}},
        {"a hair left of the board is its first column", -0.00005, 0.5, {0, 0}},
        {"a hair right of the board is its last column", 8.00005, 0.5, {7, 0}},
        {"a hair above the board is its top row", 0.5, 10.00005, {0, 9}},
        {"left of the board", -0.0002, 0.5, rules::kNoCell},
        {"right of the board", 8.0002, 0.5, rules::kNoCell},
        {"below the board", 0.5, -0.0002, rules::kNoCell},
        {"above the board", 0.5, 10.0002, rules::kNoCell},
        {"not a number", std::nan(""), 0.5, rules::kNoCell},
        {"infinitely far", 0.5, HUGE_VAL, rules::kNoCell},
    };
    // Rounding differs with the board's position, so the whole table runs at each centre.
    for (const Vec2 c : kCenters) {
        const BoardGeometry g = BoardGeometry::fromCenter(c);
        const Vec2 corner = g.boardRect.origin;
        for (const auto& tc : cases) {
            // Worked out in double and narrowed once, so float rounding stays far smaller than the
            // offsets under test.
            const Vec2 p{static_cast<float>(corner.x + tc.x * rules::kCellSizeExact),
                         static_cast<float>(corner.y + tc.y * rules::kCellSizeExact)};
            EXPECT_EQ(g.cellAt(p), tc.cell) << tc.what << " (board centre " << c.x << "," << c.y << ")";
        }
    }
}

TEST(RulesGeometry, EdgesOfTheRealBoard) {
    for (const Vec2 c : kCenters) {
        const BoardGeometry g = BoardGeometry::fromCenter(c);
        // Four columns lie on either side of the centre, so column 4's left edge is the midline.
        const float edge34 = g.cellRect[5][4].minX();
        const float edge23 = g.cellRect[3][0].minY();
        EXPECT_NEAR(edge34, c.x, 1e-3);  // the board's vertical midline
        EXPECT_EQ(g.cellAt({edge34, g.cellPos[5][0].y}), (CellIndex{4, 5}));
        EXPECT_EQ(g.cellAt({g.cellPos[0][6].x, edge23}), (CellIndex{6, 3}));
        // On both edges at once, the point goes right and up together.
        EXPECT_EQ(g.cellAt({edge34, edge23}), (CellIndex{4, 3}));
    }
    const BoardGeometry g = BoardGeometry::fromCenter({360.0f, 640.0f});
    // At the layout's centre the two neighbouring squares really share the point.
    const Vec2 onEdge{g.cellRect[5][4].minX(), g.cellPos[5][0].y};
    // The left square contains this point too, so a search that took the first square containing
    // it would answer column 3 instead of 4.
    ASSERT_TRUE(g.cellRect[5][3].containsPoint(onEdge));
    EXPECT_EQ(g.cellAt(onEdge), (CellIndex{4, 5}));
}

TEST(RulesGeometry, OutsideTheBoardIsNoCell) {
    for (const Vec2 c : kCenters) {
        const BoardGeometry g = BoardGeometry::fromCenter(c);
        const engine::Rect& b = g.boardRect;
        // 0.01 units is about 0.00012 of a cell, just beyond what the lookup forgives at an edge.
        const float midX = c.x, midY = c.y, off = 0.01f;
        for (const Vec2 p : {Vec2{b.minX() - off, midY}, Vec2{b.maxX() + off, midY}, Vec2{midX, b.minY() - off},
                             Vec2{midX, b.maxY() + off}, Vec2{b.minX() - 500, b.minY() - 500}}) {
            EXPECT_EQ(g.cellAt(p), rules::kNoCell) << p.x << "," << p.y;
        }
        EXPECT_EQ(g.cellAt(b.origin), (CellIndex{0, 0}));
    }
}

TEST(RulesGeometry, WidthTwoBlockCentreLiesOnTheEdge) {
    const BoardGeometry g = BoardGeometry::fromCenter({360.0f, 640.0f});
    // The arguments are row, leftmost column and width. Columns 3 and 4 are covered, so the centre
    // is 318.96 + 41.04 = 360, their shared edge, and the lookup gives the right-hand column.
    const Vec2 centre = g.blockCenter(5, 3, 2);
    EXPECT_NEAR(centre.x, g.cellPos[5][3].x + 41.04, 1e-3);
    EXPECT_EQ(centre.y, g.cellPos[5][3].y);
    EXPECT_EQ(centre.x, g.cellRect[5][4].minX());
    EXPECT_EQ(g.cellAt(centre), (CellIndex{4, 5}));
}

// Gravity and explosions read a block's row from its centre; an even-width centre sits on an
// edge, so it must never fall into a rounding gap between two float squares.
TEST(RulesGeometry, EveryBlockCentreFindsItsRow) {
    for (const Vec2 c : kCenters) {
        const BoardGeometry g = BoardGeometry::fromCenter(c);
        for (int r = 0; r < rules::kRows; ++r) {
            for (int w = 1; w <= 4; ++w) {
                // Stops where the block would pass the right edge: width 4 starts at column 4 at
                // the latest.
                for (int col = 0; col + w <= rules::kCols; ++col) {
                    // Whole-number division matches the tie-break: from column 2, width 2 gives
                    // column 3 through the shared edge, and width 3 gives column 3 as its true
                    // middle.
                    EXPECT_EQ(g.cellAt(g.blockCenter(r, col, w)), (CellIndex{col + w / 2, r}))
                        << "centre " << c.x << "," << c.y << " row " << r << " col " << col << " width " << w;
                }
            }
        }
    }
}

TEST(RulesGeometry, EnteringBlockSitsOneRowBelowTheBoard) {
    const BoardGeometry g = BoardGeometry::fromCenter({360.0f, 640.0f});
    // Row -1 is carried on below the board, not clamped to row 0: y is 270.64 - 82.08 = 188.56,
    // under the board's lower edge at 229.6. Code that looks up an entering block's cell therefore
    // has to handle kNoCell.
    const Vec2 p = g.blockCenter(-1, 2, 3);
    EXPECT_NEAR(p.x, g.cellPos[0][3].x, 1e-3);
    EXPECT_NEAR(p.y, g.cellPos[0][3].y - 82.08, 1e-3);
    EXPECT_EQ(g.cellAt(p), rules::kNoCell);
}

}  // namespace
