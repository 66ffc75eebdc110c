// The stack rule: whether a board at rest is lower than the score demands, so a row is due.
#pragma once

namespace rules {

// In the first three games (roundCount <= 3): score <= 500 never, 501..1000 when H <= 3,
// 1001..3000 when H <= 4, above that when H <= 5. Later games: score <= 300 never, else H <= 5.
bool stackRuleWantsRow(int roundCount, int score, int stackHeight);

}  // namespace rules
