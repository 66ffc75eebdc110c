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

void ReplayRecorder::beginGame() {
    state_ = State::WaitingForFirstMove;
    replay_ = Replay{};
    changed();
}

void ReplayRecorder::beginNewGame(const Game& emptyBoard) {
    state_ = State::Recording;
    replay_ = Replay{};
    replay_.start = replayStartOf(emptyBoard);
    changed();
}

void ReplayRecorder::stop() {
    state_ = State::Off;
    replay_ = Replay{};
    changed();
}

void ReplayRecorder::goOn(Replay replay) {
    state_ = State::Recording;
    replay_ = std::move(replay);
    changed();
}

void ReplayRecorder::moved(const Game& before, int row, int fromCol, int toCol) {
    if (state_ == State::Off) return;
    if (!turnIsOver(before)) {
        beginGame();
        return;
    }
    if (state_ == State::WaitingForFirstMove) {
        replay_ = Replay{};
        replay_.start = replayStartOf(before);
        state_ = State::Recording;
    }
    replay_.actions.push_back(ReplayAction::move(row, fromCol, toCol));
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

void ReplayRecorder::undone() {
    if (state_ != State::Recording) return;
    replay_.actions.push_back(ReplayAction::undo());
    changed();
}

void ReplayRecorder::continueTaken() {
    if (state_ != State::Recording) return;
    replay_.actions.push_back(ReplayAction::continueTaken());
    changed();
}

void ReplayRecorder::resumed() {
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
