// The pattern libraries: every listed row well formed, the unlisted ones empty, the rows the
// game treats specially, and the level bands.
#include <gtest/gtest.h>

#include "Classes/rules/grid.h"
#include "Classes/rules/pattern_library.h"
#include "Classes/rules/row_pattern.h"
#include "row_digits.h"

namespace {

using rules::RowPattern;
using rules_test::digits;
using rules_test::isZero;

TEST(RulesPatternLibrary, NormalRowsAreWellFormedAndTheRestAreZero) {
    EXPECT_EQ(rules::kNormalPatternLast + 1, 56);
    EXPECT_EQ(rules::normalPatterns[0], digits("11221022"));
    for (int i = 0; i < rules::kLibraryRows; ++i) {
        if (i <= rules::kNormalPatternLast) {
            EXPECT_TRUE(rules::isWellFormedRow(rules::normalPatterns[i])) << "normal row " << i;
            EXPECT_FALSE(isZero(rules::normalPatterns[i])) << "normal row " << i;
        } else {
            EXPECT_TRUE(isZero(rules::normalPatterns[i])) << "normal row " << i;
        }
    }
}

TEST(RulesPatternLibrary, HardRowsAreWellFormedAndTheRestAreZero) {
    EXPECT_EQ(rules::kHardPatternLast + 1, 54);
    EXPECT_EQ(rules::hardPatterns[0], digits("44441333"));
    for (int i = 0; i < rules::kLibraryRows; ++i) {
        if (i <= rules::kHardPatternLast) {
            EXPECT_TRUE(rules::isWellFormedRow(rules::hardPatterns[i])) << "hard row " << i;
            EXPECT_FALSE(isZero(rules::hardPatterns[i])) << "hard row " << i;
        } else {
            EXPECT_TRUE(isZero(rules::hardPatterns[i])) << "hard row " << i;
        }
    }
}

// Repetition avoidance compares contents, so these indices count as the same pattern.
TEST(RulesPatternLibrary, EqualContentNormalRows) {
    const RowPattern expected = digits("22033322");
    for (int i : {14, 19, 26, 44}) EXPECT_EQ(rules::normalPatterns[i], expected) << i;
    EXPECT_EQ(rules::normalPatterns[20], rules::normalPatterns[55]);
}

// The one library row that arrives already complete and clears on the next wave.
TEST(RulesPatternLibrary, HardRowZeroIsAFullRow) {
    rules::Grid g{};
    g[0] = rules::hardPatterns[0];
    EXPECT_TRUE(rules::rowIsFull(g, 0));
    for (int i = 1; i <= rules::kHardPatternLast; ++i) {
        g[0] = rules::hardPatterns[i];
        EXPECT_FALSE(rules::rowIsFull(g, 0)) << "hard row " << i;
    }
    for (int i = 0; i <= rules::kNormalPatternLast; ++i) {
        g[0] = rules::normalPatterns[i];
        EXPECT_FALSE(rules::rowIsFull(g, 0)) << "normal row " << i;
    }
}

TEST(RulesPatternLibrary, LevelBands) {
    EXPECT_EQ(rules::normalBandForLevel(1), (rules::Band{0, 14}));
    EXPECT_EQ(rules::normalBandForLevel(2), (rules::Band{15, 24}));
    EXPECT_EQ(rules::normalBandForLevel(3), (rules::Band{25, 38}));
    EXPECT_EQ(rules::normalBandForLevel(4), (rules::Band{39, 55}));
    // Out-of-range levels stay inside the listed rows.
    EXPECT_EQ(rules::normalBandForLevel(0), rules::normalBandForLevel(1));
    EXPECT_EQ(rules::normalBandForLevel(5), rules::normalBandForLevel(4));
}

}  // namespace
