// Re-playing a replay on the model: the start built as a saved board is, then each action and
// its turn, with the replay's rows forced through the model's given rows.
#include "Classes/rules/replay_play.h"

#include <algorithm>
#include <optional>
#include <variant>
#include <tuple>

#include "Classes/rules/grid.h"
#include "Classes/rules/preview_cell.h"
#include "Classes/rules/replay_code.h"
#include "Classes/rules/replay_recorder.h"
#include "Classes/rules/replay_rows.h"
#include "Classes/rules/row_pattern.h"
#include "Classes/rules/scoring.h"
#include "Classes/rules/stored_counts.h"

namespace rules {

// What a start on the saved game (the scene's setup) does to the model, the board aside:
// a new model whose first library choice comes before the round is counted (so its fixed-run
// chance is the first games' whatever the round), no continue taken, no move to take back,
// no chain; then the round counted and the library chosen for it.
void resumeAsTheSetupDoes(Game& g, RandomSource& random, Events& events) {
    g.roundCount = saturatingAdd(g.roundCount, 1);
    g.fixedChance = kFixedChanceFirstRounds;
    g.fixedMode = false;
    g.fixedIndex = 0;
    g.fixedCount = kFixedRunEnd;
    g.lastPatternIndex = 0;
    g.continueCount = 0;
    g.combo = 0;
    g.soundLevel = 0;
    g.hasLastStep = false;
    g.lastStepUsed = false;
    g.chooseLibrary(random, events);
}

namespace {

// A settle that never ends would be a fault in the rules; far past any real turn, and it
// bounds what one crafted action can cost.
constexpr int kMaxStepsPerAction = 10000;

// With the rows given, the only numbers left to draw are the blocks' fall-away drift and
// the library choices, neither of which changes a board. A fixed answer keeps a re-play
// the same every time.
class NoDraws : public RandomSource {
public:
    int draw(int lo, int hi) override { return std::clamp(0, lo, hi); }
};

std::string moveText(int k, const ReplayAction& a) {
    std::string text = "move " + std::to_string(k) + " (row " + std::to_string(a.row) + ", column " + std::to_string(a.fromCol) + " to " +
                       std::to_string(a.toCol) + ")";
    if (a.kind == ReplayActionKind::MoveMidTurn) text += " after " + std::to_string(a.turnSteps) + " steps of the turn";
    return text;
}

std::string pickUpText(int k, const ReplayAction& a) {
    std::string text = "pick-up " + std::to_string(k) + " (row " + std::to_string(a.row) + ", column " + std::to_string(a.fromCol) + ")";
    if (a.kind == ReplayActionKind::PickUpMidTurn) text += " after " + std::to_string(a.turnSteps) + " steps of the turn";
    return text;
}

// Why the scene would not have taken a touch after the action's steps of the turn: the turn
// over (then it is a move at rest), or a row on its way in (a moment after its step); empty
// when it would.
std::string midTurnTouchProblem(const Game& g, const ReplayAction& a, int stepsRun) {
    if (stepsRun < a.turnSteps || turnIsOver(g)) return " comes after the turn is over (after " + std::to_string(stepsRun) + " steps)";
    if (g.lateRowDue) return " comes while a row is on its way in";
    return {};
}

// The steps of the turn to run before the action: all of them (-1) for an action on a board
// at rest, N for a move or pick-up made after N steps of the turn.
int turnStepsBefore(const std::vector<ReplayAction>& actions, size_t next) {
    return next < actions.size() && actions[next].isMidTurn() ? actions[next].turnSteps : -1;
}

int blockAt(const Game& g, int row, int col) {
    for (size_t i = 0; i < g.blocks.size(); ++i)
        if (g.blocks[i].row == row && g.blocks[i].col == col) return static_cast<int>(i);
    return -1;
}

// The action's change, or why the rules refuse it. `stepsRun`: the steps of the turn run
// since the action before.
std::string playAction(Game& g, int k, const ReplayAction& a, int stepsRun, RandomSource& random, Events& events) {
    switch (a.kind) {
    case ReplayActionKind::MoveMidTurn:
        if (const std::string problem = midTurnTouchProblem(g, a, stepsRun); !problem.empty()) return moveText(k, a) + problem;
        [[fallthrough]];
    case ReplayActionKind::Move: {
        const int index = blockAt(g, a.row, a.fromCol);
        if (index < 0 || !g.drop(index, a.toCol, events)) return moveText(k, a) + " is not one the rules allow";
        return {};
    }
    case ReplayActionKind::PickUp:
    case ReplayActionKind::PickUpMidTurn: {
        if (a.kind == ReplayActionKind::PickUpMidTurn) {
            if (const std::string problem = midTurnTouchProblem(g, a, stepsRun); !problem.empty()) return pickUpText(k, a) + problem;
        }
        if (g.phase != Phase::Playing) return pickUpText(k, a) + " comes after the game is over";
        if (blockAt(g, a.row, a.fromCol) < 0) return pickUpText(k, a) + " finds no block there";
        // Kept only where it ends a chain (or its sound level) that the rest of the turn reads.
        if (g.combo == 0 && g.soundLevel == 0) return pickUpText(k, a) + " changes nothing";
        g.pickUp();
        return {};
    }
    case ReplayActionKind::UndoMidTurn:
        if (const std::string problem = midTurnTouchProblem(g, a, stepsRun); !problem.empty())
            return "undo " + std::to_string(k) + " after " + std::to_string(a.turnSteps) + " steps of the turn" + problem;
        // The undo button does nothing while the move's row (or the combo's) is still due.
        if (g.rowPending || g.twoRowsPending)
            return "undo " + std::to_string(k) + " after " + std::to_string(a.turnSteps) + " steps of the turn comes while a row is due";
        [[fallthrough]];
    case ReplayActionKind::Undo:
        if (!g.undo(random, events)) return "undo " + std::to_string(k) + " has no move to take back";
        return {};
    case ReplayActionKind::Continue:
        if (g.phase != Phase::Over) return "continue " + std::to_string(k) + " comes while the game is not over";
        if (!g.continueGame(events)) return "continue " + std::to_string(k) + " is one more than the game allows";
        return {};
    case ReplayActionKind::Resume:
        // An ended game is stored empty, never resumed.
        if (g.phase != Phase::Playing) return "resume " + std::to_string(k) + " comes after the game is over";
        resumeAsTheSetupDoes(g, random, events);
        return {};
    }
    return "action " + std::to_string(k) + " is of no kind the rules know";
}

// The turn after an action, step by step until the board is at rest, or until `steps`
// steps that changed something have run (-1: no such end), counted in `stepsRun`; with
// `rows`, each row it deals is checked against the row rules as it is dealt. `what` names
// the turn in a refusal ("action K", or the new game's first turn).
std::string settleAfter(Game& g, const std::string& what, int steps, int& stepsRun, RandomSource& random, DealableRows* rows) {
    stepsRun = 0;
    // Nothing here reads a step's events: the quiet steps build none, and nothing else
    // changes the game between them (an action made before the turn was over ends this
    // call; the next one starts with fresh notes).
    StepNotes notes;
    for (int i = 0; i < kMaxStepsPerAction; ++i) {
        if (stepsRun == steps) return {};
        const size_t takenBefore = g.givenRows.taken;
        const int scoreBefore = g.score, bestBefore = g.best;
        notes.libraryChosen = false;
        const bool changed = g.stepQuietly(random, notes);
        if (g.givenRows.missing > 0)
            return what + " needs a row past the replay's last (" + std::to_string(g.givenRows.rows.size()) + " rows)";
        if (rows) {
            // A step that scores deals nothing, and one that deals scores nothing: the
            // library chosen on the way comes before any row dealt after it.
            if (notes.libraryChosen) rows->libraryChosen(scoreBefore, bestBefore, g.roundCount);
            for (size_t r = takenBefore; r < g.givenRows.taken; ++r)
                if (!rows->deal(g.givenRows.rows[r], levelForScore(g.score), g.fixedChance))
                    return "row " + std::to_string(r + 1) + " is not one the rules can deal there";
        }
        if (!changed) return {};
        ++stepsRun;
    }
    return what + " does not come to rest";
}

struct BlockPlace {
    int row, col, width, colour;
    bool breakMark;
    auto operator<=>(const BlockPlace&) const = default;
};

std::vector<BlockPlace> placesOf(const Game& g) {
    std::vector<BlockPlace> places;
    places.reserve(g.blocks.size());
    for (const GameBlock& b : g.blocks) places.push_back({b.row, b.col, b.width, b.colour, b.breakMark});
    std::sort(places.begin(), places.end());
    return places;
}

}  // namespace

Game gameAtReplayStart(const Replay& replay) {
    const ReplayStart& s = replay.start;
    Game g;
    g.grid = s.grid;
    size_t look = 0;
    // Bottom row first, left to right: the order the looks are listed in.
    for (int r = 0; r < kRows; ++r) {
        for (const BlockSpan& span : decodeRow(s.grid[static_cast<size_t>(r)])) {
            const BlockLook l = look < s.looks.size() ? s.looks[look] : BlockLook{};
            ++look;
            g.blocks.push_back(GameBlock{g.nextBlockId++, r, span.col, span.width, l.colour, l.breakMark, 0});
        }
    }
    g.preview = s.preview;
    g.score = s.score;
    g.best = s.best;
    g.phase = Phase::Playing;
    g.tutorialFinished = true;
    g.continueCount = s.continueCount;
    g.roundCount = s.roundCount;
    g.hardMode = s.hardMode;
    g.lastPatternIndex = s.lastPatternIndex;
    g.fixedMode = s.fixedMode;
    g.fixedGroup = s.fixedGroup;
    g.fixedIndex = s.fixedIndex;
    g.fixedCount = kFixedRunEnd;
    g.fixedChance = s.fixedChance;
    return g;
}

ReplayOutcome playReplay(const Replay& replay, const ReplayChecks& checks) {
    ReplayOutcome outcome;
    if (const std::string problem = replayFormatProblem(replay); !problem.empty()) {
        outcome.refusal = "the replay cannot be played: " + problem;
        return outcome;
    }
    outcome.final = gameAtReplayStart(replay);
    Game& g = outcome.final;
    // A new game begins on an empty board, which its first turn fills with rows before the
    // first move; any other start is a board at rest.
    const bool newGame = maxRow(g.grid) == 0;
    if (checks.startsAtNewGame && (!newGame || g.score != 0 || g.continueCount != 0)) {
        outcome.refusal = "the replay does not start where a game starts (an empty board, score 0, no continue taken)";
        return outcome;
    }
    std::optional<DealableRows> rows;
    if (checks.rowsTheRulesDeal) {
        if (const std::string problem = DealableRows::startProblem(replay.start); !problem.empty()) {
            outcome.refusal = "the replay's start has " + problem + ", which the rules never deal from";
            return outcome;
        }
        rows.emplace(replay.start);
    }
    NoDraws random;
    Events events;
    // A board at rest is one a step leaves as it is (tried on a copy, before the rows are in).
    if (!newGame) {
        Game probe = g;
        probe.givenRows.only = true;
        if (probe.step(random, events)) {
            outcome.refusal = "the replay's start is not a board at rest";
            return outcome;
        }
    }
    g.givenRows.rows = replay.rowsDealt;
    g.givenRows.only = true;
    int stepsRun = 0;
    if (newGame) {
        std::string refusal =
            settleAfter(g, "the new game's first turn", turnStepsBefore(replay.actions, 0), stepsRun, random, rows ? &*rows : nullptr);
        if (!refusal.empty()) {
            outcome.refusal = std::move(refusal);
            return outcome;
        }
    }
    const auto& actions = replay.actions;
    for (size_t i = 0; i < actions.size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        events.clear();
        std::string refusal = playAction(g, k, actions[i], stepsRun, random, events);
        if (refusal.empty() && rows && actions[i].kind == ReplayActionKind::Resume) rows->resumed(g.preview, g.score, g.best, g.roundCount);
        if (refusal.empty())
            refusal = settleAfter(g, "action " + std::to_string(k), turnStepsBefore(actions, i + 1), stepsRun, random, rows ? &*rows : nullptr);
        if (!refusal.empty()) {
            outcome.refusal = std::move(refusal);
            return outcome;
        }
        outcome.actionsPlayed = k;
    }
    if (g.givenRows.left()) {
        outcome.refusal = "the replay has " + std::to_string(g.givenRows.rows.size() - g.givenRows.taken) +
                          " rows more than its actions deal";
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

bool sameAsReplayed(const Game& a, const Game& b) {
    const auto previewLook = [](const RowPattern& p) {
        RowPattern looks{};
        for (size_t c = 0; c < p.size(); ++c) looks[c] = encodePreviewCell(previewWidth(p[c]), previewColor(p[c]), false);
        return looks;
    };
    return a.grid == b.grid && a.score == b.score && a.best == b.best && a.phase == b.phase &&
           a.continueCount == b.continueCount && previewLook(a.preview) == previewLook(b.preview) && placesOf(a) == placesOf(b);
}

}  // namespace rules
