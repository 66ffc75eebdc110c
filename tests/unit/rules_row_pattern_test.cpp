// Decoding rule and well-formedness of row patterns.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "Classes/rules/row_pattern.h"

namespace {

using rules::BlockSpan;
using rules::RowPattern;

RowPattern digits(std::string_view s) {
    RowPattern row{};
    for (int c = 0; c < rules::kCols; ++c) row[c] = s[c] - '0';
    return row;
}

struct DecodeCase {
    const char* row;
    std::vector<BlockSpan> blocks;
};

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

TEST(RulesRowPattern, RejectsMalformedRows) {
    const RowPattern bad[] = {
        digits("20200000"),          // a width-2 block split by a gap
        digits("33000000"),          // a width-3 block with two cells
        digits("22200000"),          // odd run of 2s: the second block is short
        digits("00000033"),          // a block running off the right edge
        digits("00000444"),
        digits("12100000"),          // a width-2 block with one cell
        digits("50000000"),          // no width 5
        digits("55555000"),
        {{-1, 0, 0, 0, 0, 0, 0, 0}},
        {{1, 1, 1, 1, 1, 1, 1, -1}},
        {{0, 0, 0, 0, 0, 0, 0, 9}},
        digits("33233300"),          // a block holding another width inside it
    };
    for (const auto& row : bad) {
        EXPECT_FALSE(rules::isWellFormedRow(row)) << ::testing::PrintToString(row);
    }
}

}  // namespace
