// Score roll-up: each step runs the six band tests once, in turn.
#include <gtest/gtest.h>

#include <vector>

#include "Classes/rules/score_roll.h"

namespace {

// Collects what is left after each step, without the start value. The limit of 100 entries ends
// the loop if a step stops shrinking the value, so the comparison fails and the test does not
// hang.
std::vector<int> rollSequence(int start) {
    std::vector<int> seq;
    int r = start;
    while (r > 0 && seq.size() < 100) {
        r = rules::rollUpStep(r);
        seq.push_back(r);
    }
    return seq;
}

TEST(RulesScoreRoll, SequencesUntilZero) {
    struct Case {
        int start;
        std::vector<int> steps;
    };
    // A smaller band acts in the same step only once the rest has dropped into it: 35 loses 10 and
    // stops at 25, while 15 loses 10 and then 1, giving 4. Likewise 1234 goes to 234 and 134, then
    // stops.
    const Case cases[] = {
        {7, {6, 5, 4, 3, 2, 1, 0}},
        {35, {25, 15, 4, 3, 2, 1, 0}},
        {150, {40, 30, 20, 10, 0}},
        {1000, {0}},
        {1234, {134, 24, 14, 3, 2, 1, 0}},
        {250000, {150000, 40000, 30000, 20000, 10000, 0}},  // only one 100000 per step
    };
    for (const Case& tc : cases) EXPECT_EQ(rollSequence(tc.start), tc.steps) << tc.start;
}

TEST(RulesScoreRoll, PowersOfTenFinishInOneStep) {
    for (int p : {1, 10, 100, 1000, 10000, 100000}) EXPECT_EQ(rules::rollUpStep(p), 0) << p;
    // One call passes through all six bands: 11111, 1111, 111, 11, 1, 0.
    EXPECT_EQ(rules::rollUpStep(111111), 0);
}

TEST(RulesScoreRoll, NothingToRollIsLeftAlone) {
    EXPECT_EQ(rules::rollUpStep(0), 0);
    EXPECT_EQ(rules::rollUpStep(-5), -5);
}

TEST(RulesScoreRoll, LabelCountsUpAfterAddingThirtyFive) {
    const int score = 135;  // 100 + 35, shown at once by addScore
    std::vector<int> shown;
    // The label shows the score minus what is left to roll, so the rests 25, 15 and 4 appear as
    // 110, 120 and 131.
    for (int r = 35; r > 0;) {
        r = rules::rollUpStep(r);
        shown.push_back(score - r);
    }
    EXPECT_EQ(shown, (std::vector<int>{110, 120, 131, 132, 133, 134, 135}));
}

}  // namespace
