// The fixed-run table: eleven groups of six well-formed rows, served from each group's first row.
#include <gtest/gtest.h>

#include "Classes/rules/fixed_rows.h"
#include "Classes/rules/row_pattern.h"
#include "row_digits.h"

namespace {

using rules::RowPattern;
using rules_test::digits;
using rules_test::isZero;

TEST(RulesFixedRows, GroupsAreWellFormedRows) {
    for (int g = 1; g <= rules::kFixedGroupCount; ++g) {
        for (int k = 0; k < rules::kFixedGroupSize; ++k) {
            const RowPattern& row = rules::fixedRows[rules::fixedGroupFirstRow(g) + k];
            EXPECT_TRUE(rules::isWellFormedRow(row)) << "group " << g << " row " << k + 1;
            EXPECT_FALSE(isZero(row)) << "group " << g << " row " << k + 1;
        }
    }
    // Group 3 is served from 22003331 on.
    EXPECT_EQ(rules::fixedGroupFirstRow(3), 12);
    EXPECT_EQ(rules::fixedRows[12], digits("22003331"));
}

}  // namespace
