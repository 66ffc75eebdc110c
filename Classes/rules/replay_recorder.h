// Keeps the replay of the game being played: where it started, the rows dealt since and what
// the player did. The scene tells it each of these at the moment it commits the thing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Classes/rules/game.h"
#include "Classes/rules/replay.h"

namespace rules {

// The start of a replay made from a game at rest: its grid, each block's look in the order a
// saved board is built (bottom row first, left to right), the preview row, the scores and the
// counters the row rules read.
ReplayStart replayStartOf(const Game& game);

// Whether the turn has no step left to run on this game: nothing would fall, clear or come
// in. A replay plays each action on a board at rest, so only such a move can be kept.
bool turnIsOver(const Game& game);

class ReplayRecorder {
public:
    // A new game, or a resumed one whose replay is not kept: the replay starts with the first
    // move, from the board as it stands then (rows brought in before it are part of that
    // start, not of the replay's dealt rows).
    void beginGame();
    // A new game, standing on its empty board before its first turn: the replay starts
    // here, and the rows that first turn brings in are its first dealt rows. A replay from
    // there holds every point of the game, so a server can rank its score.
    void beginNewGame(const Game& emptyBoard);
    // No game of the player's (the tutorial): nothing is recorded until beginGame.
    void stop();
    // A replay kept with a resumed game goes on: what comes next is added to it.
    void goOn(Replay replay);

    // A move committed: the block at (row, fromCol) released with its leftmost cell at toCol.
    // `before` is the game as it stood when the block was picked up; the first move of a
    // game takes its start from it. The scene takes a touch also between two steps of a turn
    // (a row cleared, the blocks above not yet fallen): such a move is kept with the steps
    // the turn had run (turnStepped), so a re-play makes it at the same point. Only where
    // that cannot be kept (a first move, whose start must be a board at rest, or more steps
    // than a code holds) is the replay so far dropped, and a new one starts at the next move
    // made on a board at rest.
    void moved(const Game& before, int row, int fromCol, int toCol);
    // A block taken in hand (`before`: the game as it stood, the block still in its cells).
    // Before the turn was over the pick-up ends the chain of waves that the rest of the turn
    // scores by, so where it changes that it is kept (a pick-up after N steps); a move made
    // with the same block takes its place. At rest it matters only to an undo that comes
    // before the next move (the board taken back may have waves to come): it is kept then.
    void pickingUp(const Game& before, int row, int col);
    // A step of the turn that changed something (the turn driver's step, a row pushed a
    // moment after its step): counted until the next action.
    void turnStepped() {
        ++turnSteps_;
        ++stepsInAll_;
        pickUpInHand_ = false;
        pickUpAtRest_.reset();
    }
    // The steps counted since the last action recorded (or the replay's start), and in all.
    int turnSteps() const { return turnSteps_; }
    uint64_t stepsInAll() const { return stepsInAll_; }
    // A row dealt into the preview (its cells as the preview encodes them). A fixed run's
    // row (`fixedRunRow`: the run goes on after it) enters the board without the break marks
    // the game draws for it, so it is kept without them: a replay's row is what enters.
    void rowDealt(const RowPattern& preview, bool fixedRunRow);
    // An undo taken; `before`: the game as it stood (an undo made before the turn was over is
    // kept with the steps the turn had run).
    void undone(const Game& before);
    void continueTaken();
    // The replay went on after a start on the saved game (goOn): the resume is an action of
    // its own, since it changes the round and the row generator that the rest plays by.
    void resumed();

    // Whether a game is being recorded, and whether its start has been taken yet.
    bool isRecording() const { return state_ != State::Off; }
    bool hasStarted() const { return state_ == State::Recording; }
    // The replay so far; none before the first move of a game begun with beginGame.
    const Replay* replay() const { return hasStarted() ? &replay_ : nullptr; }
    // Its code, as Share gives it: empty while there is no replay. Encoded again only when
    // something was recorded since the last call.
    const std::string& code() const;
    // Counts every change of the replay, so a saver can tell whether it has a new one.
    uint64_t revision() const { return revision_; }

private:
    enum class State { Off, WaitingForFirstMove, Recording };
    void changed();
    // A start or an action: the steps and pick-ups of the turn before it no longer count.
    void forgetTheTurn();

    State state_ = State::Off;
    Replay replay_;
    int turnSteps_ = 0;
    uint64_t stepsInAll_ = 0;
    // The last action is a pick-up of the block in hand, whose move would take its place.
    bool pickUpInHand_ = false;
    // A block picked up at rest that ended a chain, kept if an undo comes next.
    std::optional<ReplayAction> pickUpAtRest_;
    uint64_t revision_ = 0;
    mutable uint64_t codedRevision_ = UINT64_MAX;
    mutable std::string code_;
};

}  // namespace rules
