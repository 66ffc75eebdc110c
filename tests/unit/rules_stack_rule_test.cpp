// The stack rule table at each of its boundaries.
#include <gtest/gtest.h>

#include "Classes/rules/stack_rule.h"

namespace {

TEST(RulesStackRule, Table) {
    struct Case {
        int roundCount, score, height;
        bool wants;
    };
    const Case cases[] = {
        // First three games.
        {3, 500, 0, false}, {1, 500, 1, false}, {0, 0, 0, false},
        {3, 501, 3, true},  {3, 501, 4, false}, {3, 1000, 3, true}, {3, 1000, 4, false},
        {3, 1001, 4, true}, {3, 1001, 5, false}, {3, 3000, 4, true}, {3, 3000, 5, false},
        {3, 3001, 5, true}, {3, 3001, 6, false}, {2, 100000, 5, true}, {0, 600, 0, true},
        // Later games.
        {4, 300, 0, false}, {4, 300, 5, false}, {4, 301, 5, true}, {4, 301, 6, false},
        {4, 301, 0, true},  {30, 5000, 5, true}, {30, 5000, 6, false},
        {5, 250, 4, false}, {5, 301, 4, true},
        {4, 600, 3, true},  // the first-games band 501..1000 does not apply here
    };
    for (const Case& tc : cases) {
        EXPECT_EQ(rules::stackRuleWantsRow(tc.roundCount, tc.score, tc.height), tc.wants)
            << "roundCount " << tc.roundCount << ", score " << tc.score << ", H " << tc.height;
    }
}

}  // namespace
