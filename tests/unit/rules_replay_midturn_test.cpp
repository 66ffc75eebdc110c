// Actions made before a turn was over (the scene takes a touch between two steps of a turn):
// a re-play makes them after exactly the steps they came after, and refuses one the game
// could not have taken there.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Classes/rules/pattern_library.h"
#include "Classes/rules/preview_cell.h"
#include "Classes/rules/replay_code.h"
#include "Classes/rules/replay_play.h"
#include "Classes/rules/replay_recorder.h"
#include "tests/unit/replay_samples.h"

namespace {

using rules::ReplayAction;

using rules_test::colouredRow;

class FixedDraws : public rules::RandomSource {
public:
    int draw(int lo, int) override { return lo; }
};

rules::Replay clearingBoard() { return rules_test::oneMoveFromAClearingWave(); }

// The replay with as many of the library's rows as its turns deal (found by playing it with
// plenty and no row check), so that none is left over.
rules::Replay withTheRowsItDeals(rules::Replay r) {
    rules::Replay probe = r;
    for (int i = 0; i < 40; ++i) probe.rowsDealt.push_back(colouredRow(rules::normalPatterns[static_cast<size_t>(2 + i % 12)], 1 + i % 5));
    const rules::ReplayOutcome played = rules::playReplay(probe, {.rowsTheRulesDeal = false});
    probe.rowsDealt.resize(played.final.givenRows.taken);
    return probe;
}

// The model at the start with the replay's rows, as a re-play sets it up.
rules::Game startOf(const rules::Replay& r) {
    rules::Game g = rules::gameAtReplayStart(r);
    g.givenRows.rows = r.rowsDealt;
    g.givenRows.only = true;
    return g;
}

// The block whose leftmost cell is (row, col), -1 for none.
int blockAt(const rules::Game& g, int row, int col) {
    for (size_t i = 0; i < g.blocks.size(); ++i)
        if (g.blocks[i].row == row && g.blocks[i].col == col) return static_cast<int>(i);
    return -1;
}

// The first move the rules take on `g`, or a move of row -1.
ReplayAction aMoveOn(const rules::Game& g) {
    for (const rules::GameBlock& b : g.blocks)
        for (int c = 0; c < rules::kCols; ++c)
            if (c != b.col && g.canDrop(g.indexOf(b.id), c)) return ReplayAction::move(b.row, b.col, c);
    return ReplayAction::move(-1, 0, 0);
}

// The clearing move and the steps of its turn, one by one: `after[n]` is the game after n
// steps that changed something; the last is at rest.
struct ClearingTurn {
    rules::Replay replay = withTheRowsItDeals(clearingBoard());
    std::vector<rules::Game> after;
    ClearingTurn() {
        rules::Game g = startOf(replay);
        FixedDraws draws;
        rules::Events events;
        EXPECT_TRUE(g.drop(blockAt(g, 1, 1), 0, events));
        after.push_back(g);
        while (g.step(draws, events)) after.push_back(g);
    }
    int steps() const { return static_cast<int>(after.size()) - 1; }
};

}  // namespace

// A row cleared and the blocks above it not yet fallen: a move there is made on that board,
// and the rest of the turn goes on from it, as the scene plays it.
TEST(RulesReplayMidTurn, AMoveIsMadeAfterExactlyItsStepsOfTheTurn) {
    const ClearingTurn turn;
    ASSERT_GE(turn.steps(), 3) << "a fall, the wave and the fall after it";
    // After the fall and the wave: row 0 cleared, the blocks above still up.
    const int n = 2;
    const rules::Game& there = turn.after[static_cast<size_t>(n)];
    ASSERT_FALSE(rules::turnIsOver(there));
    // A move there whose like at rest the rules refuse or that ends elsewhere.
    ReplayAction move = ReplayAction::move(-1, 0, 0);
    for (const rules::GameBlock& b : there.blocks)
        for (int c = 0; c < rules::kCols && move.row < 0; ++c) {
            if (c == b.col || !there.canDrop(there.indexOf(b.id), c)) continue;
            rules::Replay late = turn.replay;
            late.actions.push_back(ReplayAction::move(b.row, b.col, c));
            rules::Replay early = turn.replay;
            early.actions.push_back(ReplayAction::moveMidTurn(n, b.row, b.col, c));
            const rules::ReplayOutcome l = rules::playReplay(withTheRowsItDeals(late));
            if (!l.ok || !rules::sameAsReplayed(l.final, rules::playReplay(withTheRowsItDeals(early)).final))
                move = ReplayAction::move(b.row, b.col, c);
        }
    ASSERT_GE(move.row, 0) << "a move that ends otherwise at rest";

    // By hand on the model: the move after n steps, then the turn to its rest.
    rules::Game byHand = there;
    FixedDraws draws;
    rules::Events events;
    ASSERT_TRUE(byHand.drop(blockAt(byHand, move.row, move.fromCol), move.toCol, events));
    byHand.settle(draws, events);

    rules::Replay r = turn.replay;
    r.actions.push_back(ReplayAction::moveMidTurn(n, move.row, move.fromCol, move.toCol));
    r = withTheRowsItDeals(r);
    const rules::ReplayOutcome o = rules::playReplay(r);
    ASSERT_TRUE(o.ok) << o.refusal;
    EXPECT_EQ(o.actionsPlayed, 2);
    byHand.givenRows = o.final.givenRows;  // the deals taken from the same rows
    EXPECT_TRUE(rules::sameAsReplayed(o.final, byHand));
    // Its code comes back to the same replay, and plays the same.
    const rules::ReplayDecoding d = rules::decodeReplayCode(rules::encodeReplayCode(r));
    ASSERT_TRUE(d.replay) << d.refusal.line;
    EXPECT_EQ(*d.replay, r);
}

// What the scene would not have taken at that step of the turn, each refused with its line
// where it comes.
TEST(RulesReplayMidTurn, WhatTheGameCouldNotHaveTakenThereIsRefused) {
    const ClearingTurn turn;
    const int steps = turn.steps();
    const std::string all = std::to_string(steps);
    // A block on the board at rest that was not there right after the wave.
    const rules::Game& afterWave = turn.after[2];
    const rules::Game& atRest = turn.after.back();
    ReplayAction gone = ReplayAction::move(-1, 0, 0);
    for (const rules::GameBlock& b : atRest.blocks)
        if (blockAt(afterWave, b.row, b.col) < 0)
            for (int c = 0; c < rules::kCols && gone.row < 0; ++c)
                if (c != b.col && atRest.canDrop(atRest.indexOf(b.id), c)) gone = ReplayAction::move(b.row, b.col, c);
    ASSERT_GE(gone.row, 0);
    const auto at = [](int n, const ReplayAction& m) { return ReplayAction::moveMidTurn(n, m.row, m.fromCol, m.toCol); };
    const std::string goneText = "(row " + std::to_string(gone.row) + ", column " + std::to_string(gone.fromCol) + " to " +
                                 std::to_string(gone.toCol) + ")";
    // The pick-up of a block that is on the board after one step (the fall).
    const rules::GameBlock& standing = turn.after[1].blocks.front();
    const std::string standingText = "(row " + std::to_string(standing.row) + ", column " + std::to_string(standing.col) + ")";

    struct Case {
        const char* what;
        std::vector<ReplayAction> then;  // after the clearing move
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {"steps past the turn's end", {at(steps + 5, gone)},
         "move 2 " + goneText + " after " + std::to_string(steps + 5) + " steps of the turn comes after the turn is over (after " + all + " steps)"},
        {"every step of the turn: that is a move at rest", {at(steps, gone)},
         "move 2 " + goneText + " after " + all + " steps of the turn comes after the turn is over (after " + all + " steps)"},
        {"a block not there yet at that step", {at(2, gone)}, "move 2 " + goneText + " after 2 steps of the turn is not one the rules allow"},
        {"an undo while the move's row is still due", {ReplayAction::undoMidTurn(1)},
         "undo 2 after 1 steps of the turn comes while a row is due"},
        {"an undo past the turn's end", {ReplayAction::undoMidTurn(steps)},
         "undo 2 after " + all + " steps of the turn comes after the turn is over (after " + all + " steps)"},
        {"a pick-up of no block", {ReplayAction::pickUpMidTurn(2, 9, 0)}, "pick-up 2 (row 9, column 0) after 2 steps of the turn finds no block there"},
        {"a pick-up with no chain to end (the move began a new one)", {ReplayAction::pickUpMidTurn(1, standing.row, standing.col)},
         "pick-up 2 " + standingText + " after 1 steps of the turn changes nothing"},
        {"a pick-up at rest of no block", {ReplayAction::pickUp(9, 0)}, "pick-up 2 (row 9, column 0) finds no block there"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rules::Replay r = turn.replay;
        r.actions.insert(r.actions.end(), c.then.begin(), c.then.end());
        const rules::ReplayOutcome o = rules::playReplay(withTheRowsItDeals(r));
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.refusal, c.refusal);
        EXPECT_EQ(o.actionsPlayed, 1);
    }

    // A start is a board at rest: a first action cannot come before its turn was over.
    rules::Replay first = clearingBoard();
    first.actions = {ReplayAction::moveMidTurn(0, 1, 1, 0)};
    EXPECT_EQ(rules::playReplay(withTheRowsItDeals(first)).refusal,
              "move 1 (row 1, column 1 to 0) after 0 steps of the turn comes after the turn is over (after 0 steps)");

    // A row that comes a moment after its step (after a lone row): the game takes no touch in
    // between. Here the move fills row 0, whose break block blasts the block fallen onto it,
    // which leaves the board empty: the move's row comes in alone, the next a moment after.
    //   row 2  0 1 0 0 0 0 0 0
    //   row 1  0 1 0 0 0 0 0 0
    //   row 0  0 B B B B 1 1 1   (B: one break block of width 4)
    rules::Replay emptied;
    emptied.start.grid[0] = {0, 4, 4, 4, 4, 1, 1, 1};
    emptied.start.grid[1] = {0, 1, 0, 0, 0, 0, 0, 0};
    emptied.start.grid[2] = {0, 1, 0, 0, 0, 0, 0, 0};
    emptied.start.looks = {{3, true}, {1, false}, {2, false}, {4, false}, {5, false}, {1, false}};
    emptied.start.preview = colouredRow(rules::normalPatterns[1], 3);
    emptied.start.roundCount = 10;
    emptied.start.lastPatternIndex = 1;
    emptied.actions = {ReplayAction::move(1, 1, 0)};
    emptied = withTheRowsItDeals(emptied);
    ASSERT_TRUE(rules::playReplay(emptied).ok) << rules::playReplay(emptied).refusal;
    rules::Game g = startOf(emptied);
    FixedDraws draws;
    rules::Events events;
    ASSERT_TRUE(g.drop(blockAt(g, 1, 1), 0, events));
    int n = 0;
    while (!g.lateRowDue && g.step(draws, events)) ++n;
    ASSERT_TRUE(g.lateRowDue);
    const ReplayAction any = aMoveOn(g);
    ASSERT_GE(any.row, 0);
    emptied.actions.push_back(ReplayAction::moveMidTurn(n, any.row, any.fromCol, any.toCol));
    EXPECT_EQ(rules::playReplay(emptied).refusal, "move 2 (row " + std::to_string(any.row) + ", column " + std::to_string(any.fromCol) + " to " +
                                                      std::to_string(any.toCol) + ") after " + std::to_string(n) +
                                                      " steps of the turn comes while a row is on its way in");
}

// A pick-up that ends a chain counts: the re-play takes it after its steps (its chain ends
// there), and an undo or a move made mid-turn come through their code as they were.
TEST(RulesReplayMidTurn, APickUpAfterTheWaveEndsItsChain) {
    const ClearingTurn turn;
    const rules::Game& afterWave = turn.after[2];
    ASSERT_GT(afterWave.combo, 0);
    const rules::GameBlock& b = afterWave.blocks.front();
    rules::Replay r = turn.replay;
    r.actions.push_back(ReplayAction::pickUpMidTurn(2, b.row, b.col));
    r = withTheRowsItDeals(r);
    const rules::ReplayOutcome o = rules::playReplay(r);
    ASSERT_TRUE(o.ok) << o.refusal;
    EXPECT_EQ(o.actionsPlayed, 2);
    EXPECT_EQ(o.final.combo, 0) << "the chain ended with the pick-up, and no wave came after it";
    rules::Replay without = turn.replay;
    EXPECT_EQ(rules::playReplay(without).final.combo, afterWave.combo) << "without it the chain stands";
}

