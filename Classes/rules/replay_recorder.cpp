// The recorder of the game being played: a start (a new game's empty board, or the board of
// the first move), then rows and actions.
#include "Classes/rules/replay_recorder.h"

#include <algorithm>
#include <utility>

#include "Classes/rules/preview_cell.h"
#include "Classes/rules/replay_code.h"

namespace rules {

ReplayStart replayStartOf(const Game& game) {
    ReplayStart start;
    start.grid = game.grid;
    std::vector<const GameBlock*> onBoard;
    for (const GameBlock& b : game.blocks)
        if (b.row >= 0 && b.row < kRows) onBoard.push_back(&b);
    // The order a saved board's blocks are built in, whatever order the list had.
    std::sort(onBoard.begin(), onBoard.end(), [](const GameBlock* a, const GameBlock* b) {
        return a->row != b->row ? a->row < b->row : a->col < b->col;
    });
    for (const GameBlock* b : onBoard) start.looks.push_back({b->colour, b->breakMark});
    start.preview = game.preview;
    start.score = game.score;
    start.best = game.best;
    start.roundCount = game.roundCount;
    start.hardMode = game.hardMode;
    start.lastPatternIndex = game.lastPatternIndex;
    start.fixedMode = game.fixedMode;
    start.fixedGroup = game.fixedGroup;
    start.fixedIndex = game.fixedIndex;
    start.fixedChance = game.fixedChance;
    start.continueCount = game.continueCount;
    return start;
}

namespace {
// The probe's steps draw numbers only for the library choice and drift, which it throws away.
class NoDraws : public RandomSource {
public:
    int draw(int lo, int) override { return lo; }
};
}  // namespace

bool turnIsOver(const Game& game) {
    Game probe = game;
    probe.phase = Phase::Playing;  // moves are recorded in play only
    // Its deals take no row at all: a generated one would redraw until it differs from the
    // last, which fixed answers never do.
    probe.givenRows = {};
    probe.givenRows.only = true;
    NoDraws draws;
    Events events;
    return !probe.step(draws, events);
}

void ReplayRecorder::changed() { ++revision_; }

void ReplayRecorder::forgetTheTurn() {
    turnSteps_ = 0;
    pickUpInHand_ = false;
    pickUpAtRest_.reset();
}

void ReplayRecorder::beginGame() {
    forgetTheTurn();
    state_ = State::WaitingForFirstMove;
    replay_ = Replay{};
    changed();
}

void ReplayRecorder::beginNewGame(const Game& emptyBoard) {
    forgetTheTurn();
    state_ = State::Recording;
    replay_ = Replay{};
    replay_.start = replayStartOf(emptyBoard);
    changed();
}

void ReplayRecorder::stop() {
    forgetTheTurn();
    state_ = State::Off;
    replay_ = Replay{};
    changed();
}

void ReplayRecorder::goOn(Replay replay) {
    forgetTheTurn();
    state_ = State::Recording;
    replay_ = std::move(replay);
    changed();
}

void ReplayRecorder::moved(const Game& before, int row, int fromCol, int toCol) {
    // The steps of a turn count from the last action, whether or not this one is kept.
    int stepsBefore = std::exchange(turnSteps_, 0);
    pickUpAtRest_.reset();
    if (std::exchange(pickUpInHand_, false)) {
        // The move is made with the block whose pick-up was kept: the move ends the chain as
        // well, and comes where the pick-up came.
        stepsBefore = replay_.actions.back().turnSteps;
        replay_.actions.pop_back();
    }
    if (state_ == State::Off) return;
    const bool atRest = turnIsOver(before);
    if (!atRest && (state_ == State::WaitingForFirstMove || stepsBefore > kMaxTurnStepsBeforeMove)) {
        beginGame();
        return;
    }
    if (state_ == State::WaitingForFirstMove) {
        replay_ = Replay{};
        replay_.start = replayStartOf(before);
        state_ = State::Recording;
    }
    replay_.actions.push_back(atRest ? ReplayAction::move(row, fromCol, toCol) : ReplayAction::moveMidTurn(stepsBefore, row, fromCol, toCol));
    changed();
}

void ReplayRecorder::pickingUp(const Game& before, int row, int col) {
    pickUpInHand_ = false;
    if (state_ != State::Recording || (before.combo == 0 && before.soundLevel == 0)) return;
    if (turnIsOver(before)) {
        pickUpAtRest_ = ReplayAction::pickUp(row, col);
        return;
    }
    if (turnSteps_ > kMaxTurnStepsBeforeMove) {
        beginGame();
        return;
    }
    replay_.actions.push_back(ReplayAction::pickUpMidTurn(turnSteps_, row, col));
    turnSteps_ = 0;
    pickUpInHand_ = true;
    changed();
}

void ReplayRecorder::rowDealt(const RowPattern& preview, bool fixedRunRow) {
    if (state_ != State::Recording) return;  // before the first move it is part of the start
    RowPattern row = preview;
    if (fixedRunRow)
        for (int& cell : row) cell = encodePreviewCell(previewWidth(cell), previewColor(cell), false);
    replay_.rowsDealt.push_back(row);
    changed();
}

void ReplayRecorder::undone(const Game& before) {
    const int stepsBefore = std::exchange(turnSteps_, 0);
    pickUpInHand_ = false;
    const std::optional<ReplayAction> pickedUp = std::exchange(pickUpAtRest_, std::nullopt);
    if (state_ != State::Recording) return;
    if (pickedUp) replay_.actions.push_back(*pickedUp);
    if (turnIsOver(before)) {
        replay_.actions.push_back(ReplayAction::undo());
    } else if (stepsBefore <= kMaxTurnStepsBeforeMove) {
        replay_.actions.push_back(ReplayAction::undoMidTurn(stepsBefore));
    } else {
        beginGame();
        return;
    }
    changed();
}

void ReplayRecorder::continueTaken() {
    forgetTheTurn();
    if (state_ != State::Recording) return;
    replay_.actions.push_back(ReplayAction::continueTaken());
    changed();
}

void ReplayRecorder::resumed() {
    forgetTheTurn();
    if (state_ != State::Recording) return;
    replay_.actions.push_back(ReplayAction::resumed());
    changed();
}

const std::string& ReplayRecorder::code() const {
    if (codedRevision_ != revision_) {
        code_ = hasStarted() ? encodeReplayCode(replay_) : std::string();
        codedRevision_ = revision_;
    }
    return code_;
}

}  // namespace rules
