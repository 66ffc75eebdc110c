// Pattern libraries, fixed-run table and tutorial rows checked against the design tables.
#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "Classes/rules/fixed_rows.h"
#include "Classes/rules/pattern_library.h"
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

// Typed independently of the data sources, as the design tables print them.
constexpr std::array<const char*, 56> kNormalRows = {
    "11221022", "10022101", "22001122", "01122221", "22022022", "12202211", "33310220", "12233301",
    "01333221", "22011333", "33302211", "12222101", "01221220", "01333220", "22033322", "22221220",
    "33301333", "33333301", "00112222", "22033322", "13330022", "22013331", "33322101", "12233310",
    "33313330", "33300122", "22033322", "44440333", "22103331", "13331220", "12203331", "02233322",
    "03333331", "22012222", "00222222", "33303331", "22333022", "33300221", "00010221", "33322001",
    "03332201", "10004444", "10444422", "03331010", "22033322", "04444333", "44440221", "02204444",
    "10013330", "22333011", "33311220", "02222333", "12233300", "03330022", "00333221", "13330022",
};
constexpr std::array<const char*, 54> kHardRows = {
    "44441333", "44440022", "00444422", "22022333", "03333331", "33333310", "22223330", "22103331",
    "02244440", "03332201", "44440221", "03331022", "33310220", "10333022", "33302200", "33322022",
    "22104444", "22033322", "33333301", "22044441", "04444022", "22044440", "22004444", "22444401",
    "22004444", "44441022", "44443330", "44440333", "44440221", "00444422", "33333300", "00224444",
    "33300022", "02212222", "22103330", "02233300", "44440011", "00220333", "22033300", "03332222",
    "00333333", "33333301", "01333022", "14444022", "33304444", "13332210", "10333333", "04444122",
    "22044440", "44440333", "22333220", "33313330", "10444422", "33303331",
};
constexpr const char* kFixedGroups[11][6] = {
    {"22333101", "00444422", "33322022", "22000220", "33302222", "22110022"},
    {"33322011", "22100333", "00044440", "33333301", "12202201", "10333101"},
    {"22003331", "33344440", "44440001", "00112222", "02222221", "11333220"},
    {"11022333", "01100221", "10333333", "44441000", "11333220", "10001220"},
    {"44441011", "00001333", "22220333", "33312210", "33322022", "11101122"},
    {"22110111", "33322110", "44442201", "00223331", "33311022", "33302222"},
    {"10111101", "33303331", "02222333", "22033310", "44440333", "33322022"},
    {"11011221", "01333220", "10224444", "22100333", "44441001", "02233322"},
    {"00112222", "11033322", "33304444", "33310022", "44441100", "33322001"},
    {"22333022", "44440333", "33304444", "00033322", "10444422", "03332201"},
    {"22033322", "33304444", "44440221", "33322000", "22333101", "33322110"},
};

TEST(RulesPatternLibrary, NormalRowsMatchTheTableAndTheRestAreZero) {
    static_assert(kNormalRows.size() == rules::kNormalPatternLast + 1);
    for (int i = 0; i < rules::kLibraryRows; ++i) {
        if (i <= rules::kNormalPatternLast) {
            EXPECT_EQ(rules::normalPatterns[i], digits(kNormalRows[i])) << "normal row " << i;
            EXPECT_TRUE(rules::isWellFormedRow(rules::normalPatterns[i])) << "normal row " << i;
            EXPECT_FALSE(isZero(rules::normalPatterns[i])) << "normal row " << i;
        } else {
            EXPECT_TRUE(isZero(rules::normalPatterns[i])) << "normal row " << i;
        }
    }
}

TEST(RulesPatternLibrary, HardRowsMatchTheTableAndTheRestAreZero) {
    static_assert(kHardRows.size() == rules::kHardPatternLast + 1);
    for (int i = 0; i < rules::kLibraryRows; ++i) {
        if (i <= rules::kHardPatternLast) {
            EXPECT_EQ(rules::hardPatterns[i], digits(kHardRows[i])) << "hard row " << i;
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

TEST(RulesFixedRows, GroupsMatchTheTable) {
    for (int g = 1; g <= rules::kFixedGroupCount; ++g) {
        for (int k = 0; k < rules::kFixedGroupSize; ++k) {
            const RowPattern& row = rules::fixedRows[rules::fixedGroupFirstRow(g) + k];
            EXPECT_EQ(row, digits(kFixedGroups[g - 1][k])) << "group " << g << " row " << k + 1;
            EXPECT_TRUE(rules::isWellFormedRow(row)) << "group " << g << " row " << k + 1;
        }
    }
    // Group 3 is served as 22003331, 33344440, 44440001, 00112222.
    EXPECT_EQ(rules::fixedGroupFirstRow(3), 12);
    EXPECT_EQ(rules::fixedRows[12], digits("22003331"));
    EXPECT_EQ(rules::fixedRows[15], digits("00112222"));
    EXPECT_EQ(rules::fixedRows[65], digits("33322110"));
}

TEST(RulesTutorialData, StartBoard) {
    rules::Grid expected{};
    expected[0] = {{2, 2, 0, 0, 0, 3, 3, 3}};
    expected[1] = {{3, 3, 3, 0, 0, 0, 0, 0}};
    EXPECT_EQ(rules::tutorialStartBoard, expected);
    for (const auto& row : rules::tutorialStartBoard) EXPECT_TRUE(rules::isWellFormedRow(row));
    EXPECT_EQ(rules::maxRow(rules::tutorialStartBoard), 2);
}

TEST(RulesTutorialData, PreviewRows) {
    constexpr const char* kServed[8] = {"22002222", "33300333", "00224444", "44442200",
                                        "44440333", "33304444", "22033322", "10033322"};
    for (int i = 0; i < rules::kTutorialRowCount; ++i) {
        const RowPattern& row = rules::tutorialRows[i];
        EXPECT_TRUE(rules::isWellFormedRow(row)) << i;
        if (i < rules::kTutorialServedRows) {
            EXPECT_EQ(row, digits(kServed[i])) << i;
        } else {
            EXPECT_TRUE(isZero(row)) << i;
        }
    }
}

}  // namespace
