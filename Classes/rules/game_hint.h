// The hint search on the model: the first move (blocks by row, each to the left then the
// right, nearest first) after which the gravity pass leaves a full row.
#pragma once

#include <optional>
#include <vector>

#include "Classes/rules/game.h"
#include "Classes/rules/moves.h"

namespace rules {

struct HintMove {
    int block = 0;   // the block's id
    int column = 0;  // where its leftmost cell goes
    int side = 0;    // -1 left, +1 right
    int distance = 0;
    bool operator==(const HintMove&) const = default;
};

// The hint for this board, none when no single move fills a row. Blocks are tried, and the
// board settled, in list order: the turn keeps the list in row order (a gravity pass orders
// it), as the search needs. The tutorial's first two steps look only at the block they
// demonstrate (the list's third, then its tenth). `scratch`, when given, holds the search's
// reading of the board, so that a caller searching often reuses its storage.
std::optional<HintMove> findHint(const Game& game, std::vector<SettleBlock>* scratch = nullptr);

}  // namespace rules
