// The replay recorder on the model: where a replay starts, what it keeps, and its code.
#include <gtest/gtest.h>

#include "Classes/rules/replay_code.h"
#include "Classes/rules/replay_recorder.h"
#include "game_model_fixture.h"

using model_test::gameOf;
using rules::ReplayAction;

namespace {

// The model played as the scene plays it, each committed thing told to the recorder at the
// moment the scene's hooks tell it.
struct RecordedGame {
    rules::Game game;
    rules::ReplayRecorder recorder;
    model_test::CyclingDraws random;
    rules::Events events;

    void settle() {
        events.clear();
        game.settle(random, events);
        tellDeals();
    }
    void tellDeals() {
        for (const rules::Event& e : events)
            if (const auto* d = std::get_if<rules::PreviewDealt>(&e)) recorder.rowDealt(d->preview, d->fixed);
    }
    // The block whose leftmost cell is (row, fromCol) released at toCol, then the turn.
    bool move(int row, int fromCol, int toCol) {
        for (size_t i = 0; i < game.blocks.size(); ++i) {
            const rules::GameBlock& b = game.blocks[i];
            if (b.row != row || b.col != fromCol) continue;
            const rules::Game before = game;
            events.clear();
            if (!game.drop(static_cast<int>(i), toCol, events)) return false;
            recorder.moved(before, row, fromCol, toCol);
            settle();
            return true;
        }
        return false;
    }
    // The first move the rules take, bottom row first; row -1 when there is none.
    ReplayAction anyMove() {
        for (const rules::GameBlock& b : game.blocks)
            for (int c = 0; c < rules::kCols; ++c) {
                const int index = game.indexOf(b.id);
                if (!game.canDrop(index, c)) continue;
                const ReplayAction m = ReplayAction::move(b.row, b.col, c);
                EXPECT_TRUE(move(b.row, b.col, c));
                return m;
            }
        return ReplayAction::move(-1, 0, 0);
    }
    bool undo() {
        events.clear();
        const rules::Game before = game;
        if (!game.undo(random, events)) return false;
        recorder.undone(before);
        settle();
        return true;
    }
    bool continueGame() {
        events.clear();
        if (!game.continueGame(events)) return false;
        recorder.continueTaken();
        settle();
        return true;
    }
};

rules::Replay decoded(const std::string& code) {
    const rules::ReplayDecoding d = rules::decodeReplayCode(code);
    EXPECT_TRUE(d.replay.has_value()) << d.refusal.line;
    return d.replay.value_or(rules::Replay{});
}

}  // namespace

// Every replay the recorder keeps can be written.
void expectCodeOf(const rules::ReplayRecorder& recorder) {
    ASSERT_NE(recorder.replay(), nullptr);
    EXPECT_EQ(rules::replayFormatProblem(*recorder.replay()), "");
    EXPECT_EQ(decoded(recorder.code()), *recorder.replay());
}

// The start is the board of the pick-up of the first move, with each block's look in build
// order (bottom row first, left to right) whatever order the list has; blocks off the board
// (one mid-push) are not part of it.
TEST(ReplayStartTest, TakesTheBoardLooksAndCountersOfTheGame) {
    rules::Game g = gameOf({"22033300", "10000000"});
    std::reverse(g.blocks.begin(), g.blocks.end());
    g.blocks[0].colour = 2;  // the row-1 block
    g.blocks[1].breakMark = true;  // the width-3 block
    g.blocks.push_back({99, -1, 0, 2, 3, false, 0});  // entering from below
    g.preview = model_test::previewOf("44440000");
    g.score = 120;
    g.best = 900;
    g.roundCount = 33;
    g.hardMode = true;
    g.lastPatternIndex = 17;
    g.fixedMode = true;
    g.fixedGroup = 4;
    g.fixedIndex = 2;
    g.fixedChance = 0;
    g.continueCount = 2;

    const rules::ReplayStart s = rules::replayStartOf(g);
    EXPECT_EQ(s.grid, g.grid);
    const std::vector<rules::BlockLook> looks = {{1, false}, {4, true}, {2, false}};
    EXPECT_EQ(s.looks, looks);
    EXPECT_EQ(s.preview, g.preview);
    EXPECT_EQ(std::tie(s.score, s.best, s.roundCount, s.hardMode, s.lastPatternIndex),
              std::make_tuple(120, 900, 33, true, 17));
    EXPECT_EQ(std::tie(s.fixedMode, s.fixedGroup, s.fixedIndex, s.fixedChance, s.continueCount),
              std::make_tuple(true, 4, 2, 0, 2));
}

// Nothing is kept before the game's first move: neither the rows the first turn brings in
// nor an undo; the first move takes its start from the board it was made on.
TEST(ReplayRecorderTest, StartsAtTheFirstMove) {
    RecordedGame r;
    r.game = gameOf({"11101111", "10000000", "10000000", "10000000"});
    r.recorder.beginGame();
    r.settle();  // the first turn deals rows: part of the start
    EXPECT_TRUE(r.recorder.isRecording());
    EXPECT_FALSE(r.recorder.hasStarted());
    EXPECT_EQ(r.recorder.replay(), nullptr);
    EXPECT_EQ(r.recorder.code(), "");
    r.recorder.undone(r.game);
    r.recorder.continueTaken();

    const rules::Game atFirstMove = r.game;
    ASSERT_TRUE(r.move(3, 0, 3));
    const rules::Replay* replay = r.recorder.replay();
    ASSERT_NE(replay, nullptr);
    EXPECT_EQ(replay->start, rules::replayStartOf(atFirstMove));
    EXPECT_EQ(replay->actions, std::vector<ReplayAction>{ReplayAction::move(3, 0, 3)});
    EXPECT_FALSE(replay->rowsDealt.empty());
    EXPECT_EQ(replay->rowsDealt.back(), r.game.preview);  // the row dealt last is waiting
}

// A scripted game with moves and an undo: every action in order, every row dealt after the
// start, and a code that decodes to exactly the replay.
TEST(ReplayRecorderTest, KeepsMovesUndosAndEveryRowDealt) {
    RecordedGame r;
    r.game = gameOf({"22033300", "10000000"});
    r.game.preview = model_test::previewOf("44440000");
    r.recorder.beginGame();
    r.settle();
    size_t deals = 0;
    const auto countDeals = [&] {
        for (const rules::Event& e : r.events) deals += std::holds_alternative<rules::PreviewDealt>(e);
    };
    const ReplayAction first = r.anyMove();
    countDeals();
    ASSERT_TRUE(r.undo());
    countDeals();
    const ReplayAction second = r.anyMove();
    countDeals();

    const rules::Replay* replay = r.recorder.replay();
    ASSERT_NE(replay, nullptr);
    const std::vector<ReplayAction> actions = {first, ReplayAction::undo(), second};
    EXPECT_EQ(replay->actions, actions);
    EXPECT_EQ(replay->rowsDealt.size(), deals);
    EXPECT_GT(deals, 0u);
    expectCodeOf(r.recorder);
}

// A move that brings the stack to the top, then the continue taken.
TEST(ReplayRecorderTest, KeepsTheContinue) {
    RecordedGame r;
    std::vector<std::string> rows(8, "11111101");
    rows.push_back("11111220");
    r.game = gameOf(rows);
    r.game.preview = model_test::previewOf("44440000");
    r.recorder.beginGame();
    ASSERT_TRUE(rules::turnIsOver(r.game));
    ASSERT_TRUE(r.move(8, 5, 6));
    ASSERT_EQ(r.game.phase, rules::Phase::Over);
    ASSERT_TRUE(r.continueGame());
    ASSERT_NE(r.recorder.replay(), nullptr);
    const std::vector<ReplayAction> actions = {ReplayAction::move(8, 5, 6), ReplayAction::continueTaken()};
    EXPECT_EQ(r.recorder.replay()->actions, actions);
    expectCodeOf(r.recorder);
}

// The scene takes a touch between two steps of a turn: a move, an undo or a pick-up that ends
// a chain made there is kept with the steps of the turn run since the action before (a
// pick-up whose move follows gives way to the move). Only a first move, whose start must be a
// board at rest, is not: the replay then starts at the next move made at rest.
TEST(ReplayRecorderTest, ActionsBeforeTheTurnIsOverKeepTheTurnsSteps) {
    // A row cleared, the block above it not yet fallen: the turn has a step left.
    rules::Game midTurn = gameOf({"00000000", "10000000"});
    midTurn.grid[0] = {};
    ASSERT_FALSE(rules::turnIsOver(midTurn));
    rules::Game midChain = midTurn;
    midChain.combo = 1;

    RecordedGame r;
    r.game = gameOf({"22033300", "10000000"});
    r.game.preview = model_test::previewOf("44440000");
    r.recorder.beginGame();
    r.settle();
    r.recorder.moved(midTurn, 1, 0, 1);
    EXPECT_EQ(r.recorder.replay(), nullptr) << "no start is taken mid-turn";
    const rules::Game atRest = r.game;
    const ReplayAction first = r.anyMove();
    ASSERT_NE(r.recorder.replay(), nullptr);
    EXPECT_EQ(r.recorder.replay()->start, rules::replayStartOf(atRest));

    r.recorder.turnStepped();
    r.recorder.turnStepped();
    r.recorder.moved(midTurn, 1, 0, 1);  // after two steps
    r.recorder.pickingUp(midTurn, 1, 0);  // no chain to end: nothing kept
    r.recorder.undone(midTurn);  // right after the move
    r.recorder.turnStepped();
    r.recorder.pickingUp(midChain, 1, 0);  // ends a chain, and no move follows
    r.recorder.turnStepped();
    r.recorder.turnStepped();
    r.recorder.pickingUp(midChain, 1, 0);  // its move follows
    r.recorder.moved(midChain, 1, 0, 2);
    r.recorder.pickingUp(atRest, 0, 0);  // at rest: the chain is over anyway
    const std::vector<ReplayAction> actions = {first,
                                               ReplayAction::moveMidTurn(2, 1, 0, 1),
                                               ReplayAction::undoMidTurn(0),
                                               ReplayAction::pickUpMidTurn(1, 1, 0),
                                               ReplayAction::moveMidTurn(2, 1, 0, 2)};
    EXPECT_EQ(r.recorder.replay()->actions, actions);
    expectCodeOf(r.recorder);

    // More steps than a code holds: the replay starts again at the next move made at rest.
    for (int i = 0; i <= rules::kMaxTurnStepsBeforeMove; ++i) r.recorder.turnStepped();
    r.recorder.moved(midTurn, 1, 0, 1);
    EXPECT_EQ(r.recorder.replay(), nullptr);
}

// A new game starts a new replay; the tutorial (stopped) keeps none; a kept replay goes on.
TEST(ReplayRecorderTest, NewGameStopAndGoingOn) {
    RecordedGame r;
    r.game = gameOf({"22033300", "10000000"});
    r.game.preview = model_test::previewOf("44440000");
    r.recorder.beginGame();
    r.settle();
    r.anyMove();
    const rules::Replay first = *r.recorder.replay();

    r.recorder.beginGame();
    EXPECT_EQ(r.recorder.replay(), nullptr);
    EXPECT_EQ(r.recorder.code(), "");

    r.recorder.stop();
    EXPECT_FALSE(r.recorder.isRecording());
    r.recorder.moved(r.game, 0, 0, 1);
    r.recorder.rowDealt(r.game.preview, false);
    EXPECT_EQ(r.recorder.replay(), nullptr);

    r.recorder.goOn(first);
    r.recorder.undone(r.game);
    ASSERT_NE(r.recorder.replay(), nullptr);
    EXPECT_EQ(r.recorder.replay()->start, first.start);
    EXPECT_EQ(r.recorder.replay()->actions.size(), first.actions.size() + 1);
    EXPECT_EQ(r.recorder.replay()->actions.back(), ReplayAction::undo());
}

// The code is made again only after a change, and every change is counted, so a saver can
// tell a new replay from the one it wrote.
TEST(ReplayRecorderTest, CodeFollowsEveryChange) {
    RecordedGame r;
    r.game = gameOf({"22033300", "10000000"});
    r.game.preview = model_test::previewOf("44440000");
    r.recorder.beginGame();
    r.settle();
    r.anyMove();
    const std::string once = r.recorder.code();
    const uint64_t revision = r.recorder.revision();
    EXPECT_EQ(r.recorder.code(), once);
    EXPECT_EQ(r.recorder.revision(), revision);
    r.recorder.rowDealt(model_test::previewOf("44440000"), false);
    EXPECT_GT(r.recorder.revision(), revision);
    EXPECT_NE(r.recorder.code(), once);
    EXPECT_EQ(decoded(r.recorder.code()).rowsDealt.back(), model_test::previewOf("44440000"));
}

// A row is kept as it enters the board: a fixed run's row enters without the break marks the
// game drew for it, any other row with them.
TEST(ReplayRecorderTest, FixedRunRowsAreKeptWithoutTheirUnshownMarks) {
    RecordedGame r;
    r.game = gameOf({"22033300", "10000000"});
    r.game.preview = model_test::previewOf("44440000");
    r.recorder.beginGame();
    r.settle();
    r.anyMove();
    ASSERT_NE(r.recorder.replay(), nullptr);
    const rules::RowPattern marked = {rules::encodePreviewCell(2, 3, true), rules::encodePreviewCell(2, 3, true), 0,
                                      rules::encodePreviewCell(1, 5, false), 0, 0, 0, 0};
    const rules::RowPattern unmarked = {rules::encodePreviewCell(2, 3, false), rules::encodePreviewCell(2, 3, false), 0,
                                        rules::encodePreviewCell(1, 5, false), 0, 0, 0, 0};
    const size_t before = r.recorder.replay()->rowsDealt.size();
    r.recorder.rowDealt(marked, true);
    r.recorder.rowDealt(marked, false);
    const std::vector<rules::RowPattern>& rows = r.recorder.replay()->rowsDealt;
    ASSERT_EQ(rows.size(), before + 2);
    EXPECT_EQ(rows[before], unmarked);
    EXPECT_EQ(rows[before + 1], marked);
}
