// Settings key spellings, saved-board key naming and the first-open day number.
#include <gtest/gtest.h>

#include <ctime>
#include <set>
#include <string>

#include "Classes/rules/settings_keys.h"

namespace {

using rules::SettingKind;

// Position counts as well as spelling and kind, because entry i here is compared with entry i of
// the real table.
TEST(RulesSettings, KeySpellingsAndKinds) {
    struct Expected {
        const char* name;
        SettingKind kind;
    };
    const Expected expected[] = {
        {"hasOpen", SettingKind::Flag},         {"item_return", SettingKind::Integer},
        {"item_tip", SettingKind::Integer},     {"isMute_music", SettingKind::Flag},
        {"isMute_effect", SettingKind::Flag},   {"highScore", SettingKind::Integer},
        {"savedScore", SettingKind::Integer},   {"tutorialFinished", SettingKind::Flag},
        {"firstOpenDay", SettingKind::Integer}, {"hasShowedRewarded", SettingKind::Flag},
        {"roundCount", SettingKind::Integer},   {"gameoverCount", SettingKind::Integer},
        {"highScoreCount", SettingKind::Integer}, {"subVersion", SettingKind::Integer},
    };
    // This has to stop the test on a mismatch, since the loop below indexes both tables with the
    // same i.
    ASSERT_EQ(rules::kSettingKeys.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(std::string(rules::kSettingKeys[i].name), expected[i].name);
        EXPECT_EQ(rules::kSettingKeys[i].kind, expected[i].kind) << expected[i].name;
    }
    EXPECT_STREQ(rules::keys::savedataPrefix, "savedata");
}

// The row digit comes before the column digit: row 3, column 5 is "savedata35".
TEST(RulesSettings, SavedBoardKeys) {
    EXPECT_EQ(rules::savedataKey(0, 0), "savedata00");
    EXPECT_EQ(rules::savedataKey(0, 7), "savedata07");
    EXPECT_EQ(rules::savedataKey(9, 0), "savedata90");
    EXPECT_EQ(rules::savedataKey(9, 7), "savedata97");
    EXPECT_EQ(rules::savedataKey(3, 5), "savedata35");
    // A set drops duplicates, so a size of 80 proves that the 10 by 8 cells have distinct keys.
    std::set<std::string> all;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 8; ++c) all.insert(rules::savedataKey(r, c));
    EXPECT_EQ(all.size(), 80u);
}

// Years count from 1900 and months from 0 in std::tm. Noon keeps the date clear of clock changes
// around midnight, and tm_isdst = -1 lets mktime find out whether summer time applies.
std::tm localNoon(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    std::mktime(&t);  // fills tm_yday
    return t;
}

TEST(RulesSettings, FirstOpenDayNumber) {
    // The arguments are the tm_year and tm_yday values: 120 * 365 + 0 = 43800.
    EXPECT_EQ(rules::firstOpenDayNumber(120, 0), 43800);  // 1 January 2020
    const std::tm newYearsEve = localNoon(2020, 12, 31);
    // tm_yday starts at 0, so 365 is the 366th day, which exists because 2020 is a leap year.
    ASSERT_EQ(newYearsEve.tm_yday, 365);
    const std::tm newYear = localNoon(2021, 1, 1);
    // Every year counts as 365 days, so the last day of a leap year shares its number with the
    // next New Year: 120 * 365 + 365 = 121 * 365 = 44165.
    EXPECT_EQ(rules::firstOpenDayNumber(newYearsEve), rules::firstOpenDayNumber(newYear));
    EXPECT_EQ(rules::firstOpenDayNumber(newYear), 121 * 365);
    // January and February 2021 have 31 + 28 = 59 days, so 1 March has tm_yday 59.
    EXPECT_EQ(rules::firstOpenDayNumber(localNoon(2021, 3, 1)), 121 * 365 + 59);
}

}  // namespace
