// The hint search on the model: the first move (blocks by row, each to the left then the
// right, nearest first) after which the gravity pass leaves a full row.
#pragma once

#include <optional>

#include "Classes/rules/game.h"

namespace rules {

struct HintMove {
    int block = 0;   // the block's id
    int column = 0;  // where its leftmost cell goes
    int side = 0;    // -1 left, +1 right
    int distance = 0;
    bool operator==(const HintMove&) const = default;
};

// The hint for this board, none when no single move fills a row. The tutorial's first two
// steps look only at the block they demonstrate (the list's third, then its tenth).
std::optional<HintMove> findHint(const Game& game);

}  // namespace rules
