// A game as data: where it started and what happened since, enough to play it again on the
// rules. The clock, ads and hints change no board, so they are not kept.
#pragma once

#include <vector>

#include "Classes/rules/grid.h"

namespace rules {

// The layout this build writes; a code naming a later one is refused, an earlier one read.
constexpr int kReplayFormatVersion = 1;

// What a block is beyond its width: its colour (1..5) and whether it is a break block.
struct BlockLook {
    int colour = 1;
    bool breakMark = false;
    bool operator==(const BlockLook&) const = default;
};

// The state a replay starts from: always a board at rest, in play, after the tutorial, with
// no move yet to take back.
struct ReplayStart {
    // Widths, as the saved game stores them (grid.h): every row decodes into whole blocks.
    Grid grid{};
    // One per block of `grid`, bottom row first and left to right in each row: the order a
    // saved board's blocks are built in.
    std::vector<BlockLook> looks;
    // The row waiting below the board, each cell as preview_cell.h encodes it.
    RowPattern preview{};

    int score = 0;
    int best = 0;
    // What the row rules read: the games begun (this one included), the library in use,
    // the library row dealt last (a random row never repeats it), a fixed run's state and
    // the chance of starting one, and the continues this game has taken.
    int roundCount = 1;
    bool hardMode = false;
    int lastPatternIndex = 0;  // 0..kLibraryRows-1
    bool fixedMode = false;
    int fixedGroup = 1;       // 1..kFixedGroupCount
    int fixedIndex = 0;       // 0..kFixedGroupSize-1, the next row of the group
    int fixedChance = 10;     // 0..100; a new game's is 10
    int continueCount = 0;    // 0..3

    bool operator==(const ReplayStart&) const = default;
};

enum class ReplayActionKind { Move, Undo, Continue, Resume, MoveMidTurn, PickUpMidTurn, UndoMidTurn, PickUp };

// The most steps of a turn a move made before the turn was over can come after: far more
// than a turn runs (a fall, a wave or a row each), and what the code keeps for it.
constexpr int kMaxTurnStepsBeforeMove = 255;

// One thing the player did, or a resume: the app started again on the saved game, which
// counts a round and sets the row generator up afresh (replay_play.h says what it resets).
// A move names its block by its row and leftmost column before
// the move, and the leftmost column it was released on (never the same one: a block
// dropped back on its own cells is no move).
// The scene takes a touch also between two steps of a turn (a row cleared, the blocks above
// not yet fallen); such a move (MoveMidTurn) also says after how many steps of the turn it
// came: the steps that changed something since the action before it (or the start); so does
// an undo made there (UndoMidTurn). A block picked up there and put back (PickUpMidTurn: its
// row and column, toCol the same) is no move, but it ends the turn's chain of waves, which
// the points of the waves after it read; so does one picked up at rest (PickUp) before an
// undo, whose board may still have waves to come.
struct ReplayAction {
    ReplayActionKind kind = ReplayActionKind::Move;
    int row = 0;      // 0..kRows-1, for a move
    int fromCol = 0;  // 0..kCols-1, for a move
    int toCol = 0;    // 0..kCols-1, for a move
    int turnSteps = 0;  // 0..kMaxTurnStepsBeforeMove, for an action before the turn was over
    bool operator==(const ReplayAction&) const = default;

    bool isMove() const { return kind == ReplayActionKind::Move || kind == ReplayActionKind::MoveMidTurn; }
    bool isMidTurn() const {
        return kind == ReplayActionKind::MoveMidTurn || kind == ReplayActionKind::PickUpMidTurn || kind == ReplayActionKind::UndoMidTurn;
    }

    static constexpr ReplayAction move(int row, int fromCol, int toCol) {
        return {ReplayActionKind::Move, row, fromCol, toCol};
    }
    static constexpr ReplayAction moveMidTurn(int turnSteps, int row, int fromCol, int toCol) {
        return {ReplayActionKind::MoveMidTurn, row, fromCol, toCol, turnSteps};
    }
    static constexpr ReplayAction pickUpMidTurn(int turnSteps, int row, int col) {
        return {ReplayActionKind::PickUpMidTurn, row, col, col, turnSteps};
    }
    static constexpr ReplayAction pickUp(int row, int col) { return {ReplayActionKind::PickUp, row, col, col, 0}; }
    static constexpr ReplayAction undo() { return {ReplayActionKind::Undo, 0, 0, 0}; }
    static constexpr ReplayAction undoMidTurn(int turnSteps) { return {ReplayActionKind::UndoMidTurn, 0, 0, 0, turnSteps}; }
    static constexpr ReplayAction continueTaken() { return {ReplayActionKind::Continue, 0, 0, 0}; }
    static constexpr ReplayAction resumed() { return {ReplayActionKind::Resume, 0, 0, 0}; }
};

struct Replay {
    int version = kReplayFormatVersion;
    ReplayStart start;
    // Every preview row dealt after the start, in the order dealt, cells encoded as the
    // preview's. A re-play takes the next one whenever the rules deal a row.
    std::vector<RowPattern> rowsDealt;
    std::vector<ReplayAction> actions;

    bool operator==(const Replay&) const = default;
};

}  // namespace rules
