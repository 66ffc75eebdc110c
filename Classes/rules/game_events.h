// What a step of the game did, in the order it happened: everything a view needs to play it
// (which blocks move, go or come, the points of a wave, the rows a continue clears). Blocks are
// named by their id (GameBlock::id), which stays with a block for its whole life.
#pragma once

#include <array>
#include <variant>
#include <vector>

#include "Classes/rules/grid.h"

namespace rules {

// A release that moved a block sideways in its row.
struct Moved {
    int block, row, fromCol, toCol;
    bool operator==(const Moved&) const = default;
};

// One block of a gravity pass, as far as it falls.
struct BlockFell {
    int block, fromRow, toRow;
    bool operator==(const BlockFell&) const = default;
};

// Break blocks of full rows start to glow: this wave is an explosion wave.
struct BreakersLit {
    std::vector<int> blocks;
    bool operator==(const BreakersLit&) const = default;
};

// A break block of a cleared row takes the blocks right above and below it.
struct Exploded {
    int breaker = 0, row = 0;
    std::vector<int> targets;  // taken by this breaker, each once in the whole wave
    bool operator==(const Exploded&) const = default;
};

// One clearing wave: its rows bottom first, the blocks of those rows, and what it scored.
struct RowsCleared {
    std::vector<int> rows;
    std::vector<int> blocks;  // the blocks of the cleared rows (blast targets are in Exploded)
    int points = 0;
    int combo = 0;       // the wave's place in its chain since the pick-up, 1 for the first
    int soundLevel = 0;  // rows cleared since the pick-up, at most 6: the clearing sound's number
    int bonus = 0;       // the width of the blocks the explosions took
    bool explosive = false;
    bool operator==(const RowsCleared&) const = default;
};

// The score passed the best one (the new-record effect).
struct BestReached {
    int score = 0;
    bool operator==(const BestReached&) const = default;
};

// The row library was chosen again (at a new game, on reaching the best).
struct LibraryChosen {
    bool hard = false;
    bool operator==(const LibraryChosen&) const = default;
};

// A fixed run begins: the preview serves rows of this group next.
struct FixedRunStarted {
    int group = 0;
    bool operator==(const FixedRunStarted&) const = default;
};

// The preview row came in from below: every block one row up, new blocks in row 0.
struct RowPushed {
    std::vector<int> entered;
    bool danger = false;  // one empty row left
    bool operator==(const RowPushed&) const = default;
};

// A new preview row was dealt.
struct PreviewDealt {
    RowPattern preview{};
    bool fixed = false;
    bool operator==(const PreviewDealt&) const = default;
};

// No empty row is left at rest.
struct GameOver {
    bool continueAllowed = false;  // the rules allow another continue (the view asks for a video)
    bool operator==(const GameOver&) const = default;
};

// The end is final: no continue is taken (none is left, none is offered, or the player
// declined it). The game's last score.
struct GameEnded {
    int score = 0;
    bool operator==(const GameEnded&) const = default;
};

// A continue: the bottom rows are cleared and play goes on.
struct Continued {
    int rows = 0;
    std::vector<int> removed;
    bool operator==(const Continued&) const = default;
};

// The board before the last move is back.
struct Undone {
    bool operator==(const Undone&) const = default;
};

// Play began again on an empty board.
struct NewGameStarted {
    int roundCount = 0;
    bool operator==(const NewGameStarted&) const = default;
};

using Event = std::variant<Moved, BlockFell, BreakersLit, Exploded, RowsCleared, BestReached, LibraryChosen, FixedRunStarted,
                           RowPushed, PreviewDealt, GameOver, GameEnded, Continued, Undone, NewGameStarted>;
// Appended to by each operation; a caller may reuse one list across turns.
using Events = std::vector<Event>;

}  // namespace rules
