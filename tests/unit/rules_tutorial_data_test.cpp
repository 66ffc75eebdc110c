// The tutorial's start board and the preview rows it serves.
#include <gtest/gtest.h>

#include <string_view>

#include "Classes/rules/grid.h"
#include "Classes/rules/row_pattern.h"
#include "Classes/rules/tutorial_data.h"

namespace {

using rules::RowPattern;

RowPattern digits(std::string_view s) {
    RowPattern row{};
    for (int c = 0; c < rules::kCols; ++c) row[c] = s[c] - '0';
    return row;
}

bool isZero(const RowPattern& row) { return row == RowPattern{}; }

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
        EXPECT_EQ(isZero(row), i >= rules::kTutorialServedRows) << i;
    }
}

}  // namespace
