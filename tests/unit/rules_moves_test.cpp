// The move functions on the grid: lift, place, fit, fall distance, settle, full rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/rules/moves.h"

namespace {

using rules::BlockCells;
using rules::CellIndex;
using rules::Grid;
using rules::kNoCell;

// Rows given top first, as they read on screen; the last string is row 0.
Grid gridOf(const std::vector<std::string>& topFirst) {
    Grid g{};
    const int n = static_cast<int>(topFirst.size());
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < rules::kCols; ++c) g[n - 1 - i][c] = topFirst[i][c] - '0';
    return g;
}

TEST(RulesMoves, SpanCellsCoverLeftmostColumnOnwardAndStopAtTheEdge) {
    struct Case {
        int row, col, width;
        std::vector<CellIndex> want;
    };
    const Case cases[] = {
        {0, 0, 1, {{0, 0}}},
        {3, 5, 3, {{5, 3}, {6, 3}, {7, 3}}},
        {2, 6, 3, {{6, 2}, {7, 2}, kNoCell}},
        {-1, 2, 2, {kNoCell, kNoCell}},
        {9, 4, 4, {{4, 9}, {5, 9}, {6, 9}, {7, 9}}},
    };
    for (const Case& tc : cases) {
        const BlockCells got = rules::spanCells(tc.row, tc.col, tc.width);
        ASSERT_EQ(got.count, tc.want.size()) << tc.row << "," << tc.col;
        for (size_t i = 0; i < got.count; ++i) EXPECT_EQ(got.cell[i], tc.want[i]) << tc.row << "," << tc.col << " #" << i;
    }
}

TEST(RulesMoves, ShiftedMovesEveryCellAndDropsCellsThatLeaveTheBoard) {
    struct Case {
        int col, width, dx;
        std::vector<int> wantCols;  // -1: off the board
    };
    const Case cases[] = {
        {0, 2, 3, {3, 4}},  {5, 3, -5, {0, 1, 2}}, {5, 3, 1, {6, 7, -1}},
        {0, 1, -1, {-1}},   {1, 4, -2, {-1, 0, 1, 2}}, {0, 4, 7, {7, -1, -1, -1}},
    };
    for (const Case& tc : cases) {
        const BlockCells got = rules::shifted(rules::spanCells(4, tc.col, tc.width), tc.dx);
        ASSERT_EQ(got.count, tc.wantCols.size());
        for (size_t i = 0; i < got.count; ++i) {
            const CellIndex want = tc.wantCols[i] < 0 ? kNoCell : CellIndex{tc.wantCols[i], 4};
            EXPECT_EQ(got.cell[i], want) << tc.col << "+" << tc.dx << " #" << i;
        }
    }
    // A cell already off the board stays off, whatever the shift.
    BlockCells off;
    off.push(kNoCell);
    EXPECT_EQ(rules::shifted(off, 1).cell[0], kNoCell);
}

TEST(RulesMoves, LiftAndPlaceTouchOnlyTheBlocksCellsOnTheBoard) {
    Grid g = gridOf({"22033300"});
    BlockCells cells = rules::spanCells(0, 3, 3);
    rules::lift(g, cells);
    EXPECT_EQ(g, gridOf({"22000000"}));
    rules::place(g, rules::spanCells(0, 6, 3), 3);  // the third cell is past the edge
    EXPECT_EQ(g, gridOf({"22000033"}));
}

TEST(RulesMoves, FitsNeedsEveryCellOnTheBoardAndEmpty) {
    const Grid g = gridOf({"10000002", "11110000"});
    struct Case {
        int row, col, width;
        bool fits;
    };
    const Case cases[] = {
        {1, 1, 3, true}, {1, 0, 1, false}, {1, 4, 4, false}, {1, 5, 2, true},
        {0, 4, 4, true}, {0, 3, 2, false}, {0, 6, 3, false}, {-1, 0, 1, false},
    };
    for (const Case& tc : cases)
        EXPECT_EQ(rules::fits(g, rules::spanCells(tc.row, tc.col, tc.width)), tc.fits) << tc.row << "," << tc.col << " w" << tc.width;
}

TEST(RulesMoves, FallDistanceStopsAboveTheFirstCoveredCellOrTheFloor) {
    // The block is not on the grid: the distance reads only the cells below it.
    const Grid g = gridOf({
        "00000000",  // row 4
        "00000000",  // row 3
        "00100000",  // row 2
        "00000000",  // row 1
        "11110000",  // row 0
    });
    struct Case {
        int row, col, width, centreRow, want;
    };
    const Case cases[] = {
        {4, 0, 2, 4, 3},  // onto row 0's cells
        {4, 1, 3, 4, 1},  // onto the cell in row 2
        {4, 5, 3, 4, 4},  // to the floor
        {4, 5, 3, 2, 2},  // never further than its centre row
        {0, 5, 1, 0, 0},  // already on the floor
        {1, 0, 4, 1, 0},  // resting on row 0
        {-1, 0, 1, -1, 0},  // entering from below
    };
    for (const Case& tc : cases)
        EXPECT_EQ(rules::fallDistance(g, rules::spanCells(tc.row, tc.col, tc.width), tc.centreRow), tc.want)
            << tc.row << "," << tc.col << " w" << tc.width;
}

TEST(RulesMoves, SettleIsOnePassInListOrder) {
    // Row 2's block over row 1's: listed bottom first, both land in one pass; listed top
    // first, the upper one stops on the lower one where it stood.
    const Grid start = gridOf({"33300000", "00000000", "00220000", "00000000"});
    const rules::SettleBlock lower{rules::spanCells(1, 2, 2), 1, 2};
    const rules::SettleBlock upper{rules::spanCells(3, 0, 3), 3, 3};

    Grid g = start;
    const rules::SettleBlock bottomFirst[] = {lower, upper};
    EXPECT_TRUE(rules::settle(g, bottomFirst, 2));
    EXPECT_EQ(g, gridOf({"33300000", "00220000"}));

    g = start;
    const rules::SettleBlock topFirst[] = {upper, lower};
    EXPECT_TRUE(rules::settle(g, topFirst, 2));
    EXPECT_EQ(g, gridOf({"33300000", "00000000", "00220000"}));

    g = gridOf({"33300000", "00220000"});
    const rules::SettleBlock atRest[] = {rules::SettleBlock{rules::spanCells(0, 2, 2), 0, 2},
                                         rules::SettleBlock{rules::spanCells(1, 0, 3), 1, 3}};
    EXPECT_FALSE(rules::settle(g, atRest, 2));
}

TEST(RulesMoves, FullRowCountCountsEveryFullRow) {
    EXPECT_EQ(rules::fullRowCount(Grid{}), 0);
    EXPECT_EQ(rules::fullRowCount(gridOf({"11111111", "22033322", "44441111"})), 2);
    EXPECT_EQ(rules::fullRowCount(gridOf({"11111110"})), 0);
}

}  // namespace
