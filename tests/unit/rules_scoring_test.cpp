// Level thresholds and wave points with the combo doubling and the cap.
#include <gtest/gtest.h>

#include <climits>

#include "Classes/rules/scoring.h"

namespace {

TEST(RulesScoring, LevelBoundaries) {
    struct Case {
        int score, level;
    };
    // A score on a threshold already has the higher level: 49 is level 1 and 50 is level 2. Level
    // 4 has no upper end.
    for (const Case tc : {Case{0, 1}, Case{49, 1}, Case{50, 2}, Case{399, 2}, Case{400, 3}, Case{799, 3},
                          Case{800, 4}, Case{1000000, 4}, Case{INT_MAX, 4}}) {
        EXPECT_EQ(rules::levelForScore(tc.score), tc.level) << tc.score;
    }
}

TEST(RulesScoring, WavePoints) {
    struct Case {
        int rows, combo, level, bonus, points;
    };
    // The uncapped rows fit rows * 8, doubled for each row after the first and for each combo,
    // times the level: 2 rows, combo 2, level 3 is 32 * 4 * 3 = 384. The break bonus is added
    // before the level factor, so (8 + 6) * 4 = 56.
    const Case cases[] = {
        {1, 0, 1, 0, 8},    {2, 0, 1, 0, 32},   {3, 0, 1, 0, 96},  {4, 0, 1, 0, 256},  // first wave
        {1, 1, 1, 0, 16},                                                             // second wave
        {1, 1, 4, 0, 64},   {1, 0, 4, 0, 32},   {2, 2, 3, 0, 384},
        {4, 2, 4, 0, 2048},                                    // 4096 capped
        {4, 1, 4, 0, 2048},                                    // exactly the cap
        {3, 1, 4, 0, 768},
        {1, 0, 1, 6, 14},   {1, 0, 2, 6, 28},   {1, 0, 3, 6, 42}, {1, 0, 4, 6, 56},  // break bonus 6
        {1, 0, 1, 2040, 2048}, {1, 0, 1, 2041, 2048},
        {6, 0, 1, 0, 1536}, {10, 0, 1, 0, 2048},
    };
    for (const Case& tc : cases) {
        EXPECT_EQ(rules::wavePoints(tc.rows, tc.combo, tc.level, tc.bonus), tc.points)
            << tc.rows << " rows, combo " << tc.combo << ", level " << tc.level << ", bonus " << tc.bonus;
    }
}

TEST(RulesScoring, LongCombosStayAtTheCap) {
    // The values sit around 32, 64 and 1024, where doubling by a shift or in floating point would
    // leave its range, so the cap has to hold without computing the full product.
    for (int combo : {8, 31, 32, 63, 64, 1023, 1024, 5000, INT_MAX - 1, INT_MAX}) {
        EXPECT_EQ(rules::wavePoints(1, combo, 1, 0), 2048) << combo;
        EXPECT_EQ(rules::wavePoints(10, combo, 4, 100), 2048) << combo;
    }
    // 8 doubled seven times is 1024. One more doubling meets the cap, which is why the list above
    // starts at combo 8.
    EXPECT_EQ(rules::wavePoints(1, 7, 1, 0), 1024);
    EXPECT_EQ(rules::wavePoints(INT_MAX, 0, 4, INT_MAX), 2048);
}

TEST(RulesScoring, NoRowsNoPoints) {
    EXPECT_EQ(rules::wavePoints(0, 0, 1, 0), 0);
    // Without rows, neither a huge combo nor a bonus of 6 may earn points.
    EXPECT_EQ(rules::wavePoints(0, INT_MAX, 4, 6), 0);
}

}  // namespace
