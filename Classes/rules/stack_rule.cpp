// Stack rule table: keeps the stack high enough once the score grows, gentler in the first games.
#include "Classes/rules/stack_rule.h"

namespace rules {

namespace {

// The highest stack height that still wants a row; 0 means no height does.
int heightThreshold(int roundCount, int score) {
    if (roundCount <= 3) {
        if (score <= 500) return 0;
        if (score <= 1000) return 3;
        if (score <= 3000) return 4;
        return 5;
    }
    return score <= 300 ? 0 : 5;
}

}  // namespace

bool stackRuleWantsRow(int roundCount, int score, int stackHeight) {
    const int threshold = heightThreshold(roundCount, score);
    return threshold > 0 && stackHeight <= threshold;
}

}  // namespace rules
