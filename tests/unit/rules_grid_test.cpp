// Board queries: stack height, empty rows, full rows.
#include <gtest/gtest.h>

#include "Classes/rules/grid.h"

namespace {

using rules::Grid;

TEST(RulesGrid, EmptyGrid) {
    const Grid g{};
    EXPECT_EQ(rules::maxRow(g), 0);
    EXPECT_EQ(rules::emptyRowCount(g), 10);
    EXPECT_FALSE(rules::rowIsFull(g, 0));
}

// Height is the highest occupied row's index plus one, whatever the column: a lone cell in row 9
// gives 10 although nine rows are empty.
TEST(RulesGrid, HeightCountsFromTheHighestOccupiedRow) {
    struct Case {
        int occupiedRow;
        int col;
    };
    for (const Case tc : {Case{0, 0}, Case{0, 7}, Case{4, 3}, Case{9, 0}, Case{9, 7}}) {
        Grid g{};
        g[tc.occupiedRow][tc.col] = 1;
        EXPECT_EQ(rules::maxRow(g), tc.occupiedRow + 1) << tc.occupiedRow;
        EXPECT_EQ(rules::emptyRowCount(g), 9);
    }
}

// Height 4 and 8 empty rows add up to 12, because the gaps under the top row count as empty too;
// neither number can be worked out from the other.
TEST(RulesGrid, UnsettledBoardHeightAndEmptyRowsNeedNotAddUpToTen) {
    Grid g{};
    g[3] = {{2, 2, 0, 0, 0, 0, 0, 0}};  // hanging over empty rows 0..2
    g[1] = {{0, 0, 0, 0, 0, 0, 0, 1}};
    EXPECT_EQ(rules::maxRow(g), 4);
    EXPECT_EQ(rules::emptyRowCount(g), 8);
}

// Any non-zero value fills a cell, and the single 0 in row 5 is enough to fail it.
TEST(RulesGrid, FullRowNeedsEveryCell) {
    Grid g{};
    g[2] = {{4, 4, 4, 4, 1, 3, 3, 3}};
    g[5] = {{4, 4, 4, 4, 0, 3, 3, 3}};
    g[9] = {{1, 1, 1, 1, 1, 1, 1, 1}};
    EXPECT_TRUE(rules::rowIsFull(g, 2));
    EXPECT_FALSE(rules::rowIsFull(g, 5));
    EXPECT_TRUE(rules::rowIsFull(g, 9));
    EXPECT_FALSE(rules::rowIsFull(g, 0));
    EXPECT_EQ(rules::maxRow(g), 10);
    EXPECT_EQ(rules::emptyRowCount(g), 7);
}

}  // namespace
