// The tutorial's start board and the preview rows it serves.
#include <gtest/gtest.h>

#include "Classes/rules/grid.h"
#include "Classes/rules/row_pattern.h"
#include "row_digits.h"
#include "Classes/rules/tutorial_data.h"

namespace {

using rules::RowPattern;
using rules_test::digits;
using rules_test::isZero;

TEST(RulesTutorialData, StartBoard) {
    EXPECT_EQ(rules::tutorialStartBoard[0], digits("22000333"));
    for (const auto& row : rules::tutorialStartBoard) EXPECT_TRUE(rules::isWellFormedRow(row));
    EXPECT_EQ(rules::maxRow(rules::tutorialStartBoard), 2);
}

TEST(RulesTutorialData, PreviewRows) {
    EXPECT_EQ(rules::tutorialRows[0], digits("22002222"));
    for (int i = 0; i < rules::kTutorialRowCount; ++i) {
        const RowPattern& row = rules::tutorialRows[i];
        EXPECT_TRUE(rules::isWellFormedRow(row)) << i;
        // One comparison checks both directions: the rows below kTutorialServedRows must hold
        // blocks and those from there on must be empty. The check above cannot tell them apart,
        // because an all-zero row is well formed too.
        EXPECT_EQ(isZero(row), i >= rules::kTutorialServedRows) << i;
    }
}

}  // namespace
