// Decoding rule and well-formedness of row patterns.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "Classes/rules/row_pattern.h"
#include "row_digits.h"

namespace {

using rules::BlockSpan;
using rules::RowPattern;
using rules_test::digits;

// The row holds eight digits, one per column, and blocks holds the expected pairs of start column
// and width. In "22333101" the first two 2s give {0, 2} and the last 1 gives {7, 1}.
struct DecodeCase {
    const char* row;
    std::vector<BlockSpan> blocks;
};

// Each digit is the width of the block that covers its cell, so a run is cut into pieces of that
// width from its left end. "12202211" gives a 1 at column 0, 2s at 1 and 4, and 1s at 6 and 7.
TEST(RulesRowPattern, DecodesBlockStartsLeftToRight) {
    const DecodeCase cases[] = {
        {"22333101", {{0, 2}, {2, 3}, {5, 1}, {7, 1}}},
        {"33333301", {{0, 3}, {3, 3}, {7, 1}}},  // a run of six 3s is two blocks
        {"44444444", {{0, 4}, {4, 4}}},
        {"11111111", {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}},
        {"22222222", {{0, 2}, {2, 2}, {4, 2}, {6, 2}}},
        {"00000000", {}},
        {"00000001", {{7, 1}}},
        {"44441333", {{0, 4}, {4, 1}, {5, 3}}},
        {"12202211", {{0, 1}, {1, 2}, {4, 2}, {6, 1}, {7, 1}}},
    };
    for (const auto& tc : cases) {
        EXPECT_EQ(rules::decodeRow(digits(tc.row)), tc.blocks) << tc.row;
        EXPECT_TRUE(rules::isWellFormedRow(digits(tc.row))) << tc.row;
    }
}

// A damaged file can hold any int in a cell: a cell below 1 is a block of its own (to be
// refused), the next cell starts the next block, and nothing overflows on the way.
TEST(RulesRowPattern, DecodesCellsOfAnyIntWithoutOverflow) {
    const struct {
        const char* what;
        RowPattern row;
        std::vector<rules::BlockSpan> blocks;
        int firstMalformed;
    } cases[] = {
        {"the least int first", {{INT_MIN, 1, 0, 0, 0, 0, 0, 0}}, {{0, INT_MIN}, {1, 1}}, 0},
        {"the least int after whole blocks", {{1, 2, 2, INT_MIN, 1, 0, 0, 0}}, {{0, 1}, {1, 2}, {3, INT_MIN}, {4, 1}}, 3},
        {"the least int last", {{0, 0, 0, 0, 0, 0, 1, INT_MIN}}, {{6, 1}, {7, INT_MIN}}, 7},
        {"minus one", {{-1, 1, 0, 0, 0, 0, 0, 0}}, {{0, -1}, {1, 1}}, 0},
        {"the greatest int", {{INT_MAX, 1, 0, 0, 0, 0, 0, 0}}, {{0, INT_MAX}}, 0},
    };
    for (const auto& tc : cases) {
        EXPECT_EQ(rules::decodeRow(tc.row), tc.blocks) << tc.what;
        EXPECT_EQ(rules::firstMalformedBlock(tc.row), tc.firstMalformed) << tc.what;
    }
}

// The column is the one a damaged saved board is reported at.
TEST(RulesRowPattern, RejectsMalformedRowsAtTheirFirstBrokenBlock) {
    // The column is where the broken block starts, which can lie left of the wrong cell: {2, 7,
    // ...} reports 0, because the block at 0 needs a second 2. "14444202" passes the blocks at 0
    // and 1 and fails at 5.
    const struct {
        const char* what;
        RowPattern row;
        int col;
    } cases[] = {
        {"a width-2 block split by a gap", digits("20200000"), 0},
        {"a width-3 block with two cells", digits("33000000"), 0},
        {"odd run of 2s: the second block is short", digits("22200000"), 2},
        {"a block running off the right edge", digits("00000033"), 6},
        {"a width-3 block past the edge", digits("00000444"), 5},
        {"a width-2 block with one cell", digits("12100000"), 1},
        {"no width 5", digits("50000000"), 0},
        {"five 5s look whole but no width 5", digits("55555000"), 0},
        {"a negative first cell", {{-1, 0, 0, 0, 0, 0, 0, 0}}, 0},
        {"a negative last cell", {{1, 1, 1, 1, 1, 1, 1, -1}}, 7},
        {"a 9 in the last cell", {{0, 0, 0, 0, 0, 0, 0, 9}}, 7},
        {"a block holding another width inside it", digits("33233300"), 0},
        {"a bad value inside a block", {{2, 7, 0, 0, 0, 0, 0, 0}}, 0},
        {"whole blocks before the broken one", digits("14444202"), 5},
    };
    for (const auto& tc : cases) {
        EXPECT_FALSE(rules::isWellFormedRow(tc.row)) << tc.what;
        EXPECT_EQ(rules::firstMalformedBlock(tc.row), tc.col) << tc.what;
    }
    // A sound row gives -1, since 0 is a real column.
    EXPECT_EQ(rules::firstMalformedBlock(digits("22333101")), -1);
}

}  // namespace
