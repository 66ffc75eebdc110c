// Re-playing replays on the model: recorded games end where they ended, and what the rules
// refuse is refused with its reason.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Classes/rules/pattern_library.h"
#include "Classes/rules/preview_cell.h"
#include "Classes/rules/replay_code.h"
#include "Classes/rules/replay_play.h"
#include "tests/unit/replay_recording.h"
#include "tests/unit/replay_samples.h"
#include "tests/unit/replay_tampering.h"

namespace {

using rules::ReplayAction;

using rules_test::colouredRow;

// A small board at rest, three rows high, in the first level of the normal library:
//   row 2  0 0 0 1 0 0 0 0
//   row 1  1 0 0 4 4 4 4 0
//   row 0  2 2 0 3 3 3 0 1
// and library rows to deal, no two in a row alike.
rules::Replay smallBoard() {
    rules::Replay r;
    rules::ReplayStart& s = r.start;
    s.grid[0] = {2, 2, 0, 3, 3, 3, 0, 1};
    s.grid[1] = {1, 0, 0, 4, 4, 4, 4, 0};
    s.grid[2] = {0, 0, 0, 1, 0, 0, 0, 0};
    s.looks = {{1, false}, {2, false}, {3, true}, {4, false}, {5, false}, {2, false}};
    s.preview = colouredRow(rules::normalPatterns[1], 3);
    s.roundCount = 10;
    s.lastPatternIndex = 1;
    for (const int i : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
        r.rowsDealt.push_back(colouredRow(rules::normalPatterns[static_cast<size_t>(i)], 1 + i % 5));
    return r;
}

// The board one move from a clearing wave (replay_samples.h) with the given scores and rows.
rules::Replay oneMoveFromAClear(int score, int best, std::vector<rules::RowPattern> rows) {
    rules::Replay r = rules_test::oneMoveFromAClearingWave();
    r.start.score = score;
    r.start.best = best;
    r.rowsDealt = std::move(rows);
    // As many rows as the turn deals, found by playing it without the row check.
    rules::ReplayChecks unchecked;
    unchecked.rowsTheRulesDeal = false;
    rules::Replay probe = r;
    probe.rowsDealt.resize(40, r.rowsDealt.back());
    r.rowsDealt.resize(rules::playReplay(probe, unchecked).final.givenRows.taken, r.rowsDealt.back());
    return r;
}

// A replay cut back to its first `actions` actions and the rows those deal.
rules::Replay cutAfter(const rules::Replay& r, size_t actions) {
    rules::Replay cut = r;
    cut.actions.resize(actions);
    cut.rowsDealt.clear();
    const rules::ReplayOutcome played = rules::playReplay([&] {
        rules::Replay probe = cut;
        probe.rowsDealt = r.rowsDealt;
        return probe;
    }());
    cut.rowsDealt.assign(r.rowsDealt.begin(), r.rowsDealt.begin() + static_cast<long>(played.final.givenRows.taken));
    return cut;
}

const std::vector<rules_test::RecordedGameSetup>& recordedSetups() {
    static const std::vector<rules_test::RecordedGameSetup> setups = [] {
        std::vector<rules_test::RecordedGameSetup> out;
        // First games (easy rows, many fixed runs), later ones, and ones past the round
        // where the hard library comes in by chance, with and without a best to chase.
        for (unsigned seed = 1; seed <= 4; ++seed) {
            out.push_back({seed, 2, 0, 200, 6, 80});
            out.push_back({seed + 10, 12, 1500, 200, 6, 80});
            out.push_back({seed + 20, 45, 0, 200, 10, 100});
            out.push_back({seed + 30, 45, 2500, 200, 3, 60});
            // From the board of the first move, as a replay begun there (a resumed game's).
            out.push_back({seed + 40, 12, 0, 200, 6, 80, 85, false});
        }
        return out;
    }();
    return setups;
}

}  // namespace

TEST(RulesReplayPlay, TheStartIsTheSavedBoardWithItsLooksAtRest) {
    const rules::Replay r = smallBoard();
    const rules::Game g = rules::gameAtReplayStart(r);
    ASSERT_EQ(g.blocks.size(), 6u);
    // Bottom row first, left to right, ids from 1, each with its look and no drift.
    const std::vector<rules::GameBlock> expected = {
        {1, 0, 0, 2, 1, false, 0}, {2, 0, 3, 3, 2, false, 0}, {3, 0, 7, 1, 3, true, 0},
        {4, 1, 0, 1, 4, false, 0}, {5, 1, 3, 4, 5, false, 0}, {6, 2, 3, 1, 2, false, 0},
    };
    EXPECT_EQ(g.blocks, expected);
    EXPECT_EQ(g.nextBlockId, 7);
    EXPECT_EQ(g.grid, r.start.grid);
    EXPECT_EQ(g.preview, r.start.preview);
    EXPECT_EQ(g.phase, rules::Phase::Playing);
    EXPECT_TRUE(g.tutorialFinished);
    EXPECT_FALSE(g.hasLastStep);
    EXPECT_FALSE(g.rowPending);
    EXPECT_EQ(g.roundCount, 10);
    EXPECT_EQ(g.lastPatternIndex, 1);
    EXPECT_FALSE(g.givenRows.left());
}

TEST(RulesReplayPlay, AReplayWithNoActionEndsOnItsStart) {
    rules::Replay r = smallBoard();
    r.rowsDealt.clear();
    const rules::ReplayOutcome o = rules::playReplay(r);
    ASSERT_TRUE(o.ok) << o.refusal;
    EXPECT_EQ(o.refusal, "");
    EXPECT_EQ(o.actionsPlayed, 0);
    EXPECT_TRUE(rules::sameAsReplayed(o.final, rules::gameAtReplayStart(r)));
}

// A move, its falls and the row it brings, by hand: the 2-block slides right, the 1-block on
// it falls into the gap, the turn pushes the preview in under everything (the 2-block
// falls into the new row's gap) and deals the replay's first row.
TEST(RulesReplayPlay, AMoveSettlesAndTakesTheReplaysRows) {
    rules::Replay r = smallBoard();
    r.actions = {ReplayAction::move(0, 0, 1)};
    r.rowsDealt.resize(1);
    const rules::ReplayOutcome o = rules::playReplay(r);
    ASSERT_TRUE(o.ok) << o.refusal;
    EXPECT_EQ(o.actionsPlayed, 1);
    ASSERT_EQ(rules::normalPatterns[1], (rules::RowPattern{1, 0, 0, 2, 2, 1, 0, 1}));
    const rules::Grid expected = {{{1, 2, 2, 2, 2, 1, 0, 1}, {1, 0, 0, 3, 3, 3, 0, 1}, {0, 0, 0, 4, 4, 4, 4, 0}, {0, 0, 0, 1, 0, 0, 0, 0}}};
    EXPECT_EQ(o.final.grid, expected);
    EXPECT_EQ(o.final.preview, r.rowsDealt[0]);
    EXPECT_EQ(o.final.givenRows.taken, 1u);
}

TEST(RulesReplayPlay, RecordedGamesEndOnTheBoardAndScoreTheyEndedOn) {
    int undos = 0, continues = 0, overs = 0, fixedRuns = 0;
    for (const rules_test::RecordedGameSetup& setup : recordedSetups()) {
        SCOPED_TRACE("seed " + std::to_string(setup.seed) + ", round " + std::to_string(setup.roundCount));
        const rules_test::RecordedGame game = rules_test::recordRandomGame(setup);
        const rules::ReplayOutcome o = rules::playReplay(game.replay);
        ASSERT_TRUE(o.ok) << o.refusal;
        EXPECT_EQ(o.actionsPlayed, static_cast<int>(game.replay.actions.size()));
        EXPECT_TRUE(rules::sameAsReplayed(o.final, game.live));
        EXPECT_EQ(o.final.score, game.live.score);
        EXPECT_EQ(o.final.grid, game.live.grid);

        // And through its code, as a link or the server gets it.
        const rules::ReplayDecoding decoded = rules::decodeReplayCode(rules::encodeReplayCode(game.replay));
        ASSERT_TRUE(decoded.replay) << decoded.refusal.line;
        const rules::ReplayOutcome fromCode = rules::playReplay(*decoded.replay);
        ASSERT_TRUE(fromCode.ok) << fromCode.refusal;
        EXPECT_TRUE(rules::sameAsReplayed(fromCode.final, game.live));

        for (const ReplayAction& a : game.replay.actions) {
            undos += a.kind == rules::ReplayActionKind::Undo;
            continues += a.kind == rules::ReplayActionKind::Continue;
        }
        overs += game.live.phase == rules::Phase::Over;
        for (const rules::RowPattern& row : game.replay.rowsDealt)
            for (const rules::RowPattern& fixed : rules::fixedRows) fixedRuns += rules::previewWidthRow(row) == fixed;
    }
    // The table reaches what it is there for.
    EXPECT_GT(undos, 20);
    EXPECT_GT(continues, 5);
    EXPECT_GT(overs, 0);
    EXPECT_GT(fixedRuns, 10);
}

TEST(RulesReplayPlay, WhatTheRulesRefuseIsRefusedWithItsReason) {
    struct Case {
        const char* what;
        std::function<void(rules::Replay&)> alter;
        rules::ReplayChecks checks;
        std::string refusal;
        int actionsPlayed;
    };
    const Case cases[] = {
        {"a slide into another block", [](rules::Replay& r) { r.actions = {ReplayAction::move(0, 0, 4)}; }, {},
         "move 1 (row 0, column 0 to 4) is not one the rules allow", 0},
        {"a slide past the board's blocks", [](rules::Replay& r) { r.actions = {ReplayAction::move(0, 7, 6), ReplayAction::move(1, 3, 0)}; }, {},
         "move 2 (row 1, column 3 to 0) is not one the rules allow", 1},
        {"no block there", [](rules::Replay& r) { r.actions = {ReplayAction::move(0, 2, 1)}; }, {},
         "move 1 (row 0, column 2 to 1) is not one the rules allow", 0},
        {"not a block's leftmost cell", [](rules::Replay& r) { r.actions = {ReplayAction::move(1, 4, 0)}; }, {},
         "move 1 (row 1, column 4 to 0) is not one the rules allow", 0},
        {"an undo before any move", [](rules::Replay& r) { r.actions = {ReplayAction::undo()}; }, {},
         "undo 1 has no move to take back", 0},
        {"a second undo of one move",
         [](rules::Replay& r) { r.actions = {ReplayAction::move(0, 0, 1), ReplayAction::undo(), ReplayAction::undo()}; }, {},
         "undo 3 has no move to take back", 2},
        {"an undo across a resume, which leaves no move to take back",
         [](rules::Replay& r) { r.actions = {ReplayAction::move(0, 0, 1), ReplayAction::resumed(), ReplayAction::undo()}; r.rowsDealt.resize(1); }, {},
         "undo 3 has no move to take back", 2},
        {"a continue in play", [](rules::Replay& r) { r.actions = {ReplayAction::move(0, 0, 1), ReplayAction::continueTaken()}; }, {},
         "continue 2 comes while the game is not over", 1},
        {"rows cut short", [](rules::Replay& r) { r.actions = {ReplayAction::move(0, 0, 1)}; r.rowsDealt.clear(); }, {},
         "action 1 needs a row past the replay's last (0 rows)", 0},
        {"a row left over", [](rules::Replay& r) { r.actions = {ReplayAction::move(0, 0, 1)}; r.rowsDealt.resize(2); }, {},
         "the replay has 1 rows more than its actions deal", 1},
        {"a start not at rest", [](rules::Replay& r) { r.start.grid[3] = {0, 0, 0, 1, 0, 0, 0, 0}; r.start.grid[2] = {}; }, {},
         "the replay's start is not a board at rest", 0},
        {"a start with a full row",
         [](rules::Replay& r) { r.start.grid[0] = {2, 2, 1, 3, 3, 3, 1, 1}; r.start.looks.insert(r.start.looks.begin() + 1, rules::BlockLook{1, false}); r.start.looks.insert(r.start.looks.begin() + 3, rules::BlockLook{1, false}); },
         {}, "the replay's start is not a board at rest", 0},
        {"a board after the first rows, for a ranked score", [](rules::Replay&) {}, {.startsAtNewGame = true},
         "the replay does not start where a game starts (an empty board, score 0, no continue taken)", 0},
        {"an empty board with a score, for a ranked score",
         [](rules::Replay& r) { r.start.grid = {}; r.start.looks.clear(); r.start.score = 10; r.start.best = 10; }, {.startsAtNewGame = true},
         "the replay does not start where a game starts (an empty board, score 0, no continue taken)", 0},
        {"an empty board after a continue, for a ranked score",
         [](rules::Replay& r) { r.start.grid = {}; r.start.looks.clear(); r.start.continueCount = 1; }, {.startsAtNewGame = true},
         "the replay does not start where a game starts (an empty board, score 0, no continue taken)", 0},
        {"a new game's first turn short of rows", [](rules::Replay& r) { r.start.grid = {}; r.start.looks.clear(); r.rowsDealt.resize(1); }, {},
         "the new game's first turn needs a row past the replay's last (1 rows)", 0},
        {"what the code cannot hold", [](rules::Replay& r) { r.start.looks.pop_back(); }, {},
         "the replay cannot be played: " + rules::replayFormatProblem([] { rules::Replay b = smallBoard(); b.start.looks.pop_back(); return b; }()), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rules::Replay r = smallBoard();
        c.alter(r);
        const rules::ReplayOutcome o = rules::playReplay(r, c.checks);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.refusal, c.refusal);
        EXPECT_EQ(o.refusal.find('\n'), std::string::npos);
        EXPECT_EQ(o.actionsPlayed, c.actionsPlayed);
    }
    // The same replays with nothing altered are taken.
    rules::Replay plain = smallBoard();
    plain.actions = {ReplayAction::move(0, 0, 1), ReplayAction::undo()};
    plain.rowsDealt.resize(1);
    EXPECT_TRUE(rules::playReplay(plain).ok) << rules::playReplay(plain).refusal;
}

// The row check reads the game as it stands at each deal: its level, its chance of a fixed
// run, and the score and best from before the points that passed the best.
TEST(RulesReplayPlay, TheRowCheckReadsTheGameWhereEachRowIsDealt) {
    const auto onSmallBoard = [](int score, int fixedChance, const rules::RowPattern& row) {
        rules::Replay r = smallBoard();
        r.start.score = score;
        r.start.best = score;
        r.start.fixedChance = fixedChance;
        r.actions = {ReplayAction::move(0, 0, 1)};
        r.rowsDealt = {colouredRow(row, 2)};
        return r;
    };
    std::vector<rules::RowPattern> hardRows;
    for (const int i : {0, 1, 3, 5, 6, 8, 11, 13}) hardRows.push_back(colouredRow(rules::hardPatterns[static_cast<size_t>(i)], 4));
    struct Case {
        const char* what;
        rules::Replay replay;
        std::string refusal;
    };
    const Case cases[] = {
        {"a run's first row with a chance of one", onSmallBoard(0, 10, rules::fixedRows[0]), ""},
        {"a run's first row with none", onSmallBoard(0, 0, rules::fixedRows[0]), "row 1 is not one the rules can deal there"},
        {"a second-level row at the first level", onSmallBoard(0, 10, rules::normalPatterns[15]), "row 1 is not one the rules can deal there"},
        {"a second-level row at the second", onSmallBoard(60, 10, rules::normalPatterns[15]), ""},
        {"hard rows once the best passed was high", oneMoveFromAClear(990, 1000, hardRows), ""},
        {"no hard rows when the best passed was not", oneMoveFromAClear(990, 995, hardRows), "row 1 is not one the rules can deal there"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const rules::ReplayOutcome o = rules::playReplay(c.replay);
        EXPECT_EQ(o.refusal, c.refusal);
        EXPECT_EQ(o.ok, c.refusal.empty());
    }
    // The clear did happen, and passed the best.
    const rules::ReplayOutcome passed = rules::playReplay(cases[4].replay);
    EXPECT_EQ(passed.final.score, 990 + 32);
    EXPECT_EQ(passed.final.best, 990 + 32);
}

// A game that took its three continues and ended over again: one more is refused there.
TEST(RulesReplayPlay, AContinuePastTheLastIsRefused) {
    rules_test::RecordedGame over;
    for (unsigned seed = 1; seed < 60 && !(over.live.phase == rules::Phase::Over && over.live.continueCount == rules::kMaxContinues); ++seed)
        over = rules_test::recordRandomGame({seed, 12, 0, 1000, 0, 100});
    ASSERT_EQ(over.live.phase, rules::Phase::Over);
    ASSERT_EQ(over.live.continueCount, rules::kMaxContinues);
    ASSERT_TRUE(rules::playReplay(over.replay).ok);

    rules::Replay oneMore = over.replay;
    oneMore.actions.push_back(ReplayAction::continueTaken());
    const int k = static_cast<int>(oneMore.actions.size());
    const rules::ReplayOutcome refused = rules::playReplay(oneMore);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.refusal, "continue " + std::to_string(k) + " is one more than the game allows");
    EXPECT_EQ(refused.actionsPlayed, k - 1);
}

TEST(RulesReplayPlay, ARecordedGameCutAnywhereStillPlaysAndAlteredMovesAreRefused) {
    const rules_test::RecordedGame game = rules_test::recordRandomGame({7, 12, 0, 80, 8, 100});
    for (size_t n : {size_t{0}, size_t{1}, size_t{17}, game.replay.actions.size() / 2}) {
        SCOPED_TRACE("cut after " + std::to_string(n));
        const rules::Replay cut = cutAfter(game.replay, n);
        const rules::ReplayOutcome o = rules::playReplay(cut);
        ASSERT_TRUE(o.ok) << o.refusal;
        EXPECT_EQ(o.actionsPlayed, static_cast<int>(n));
    }
    // Each move turned into its mirror slide: refused at that move, and not before, exactly
    // when the board there does not take it.
    int refusedMoves = 0, takenMoves = 0;
    for (size_t i = 0; i < game.replay.actions.size(); ++i) {
        const ReplayAction a = game.replay.actions[i];
        if (a.kind != rules::ReplayActionKind::Move) continue;
        const int to = rules::kCols - 1 - a.toCol;
        if (to == a.fromCol || to == a.toCol) continue;
        const rules::Game before = rules::playReplay(cutAfter(game.replay, i)).final;
        int index = -1;
        for (size_t b = 0; b < before.blocks.size(); ++b)
            if (before.blocks[b].row == a.row && before.blocks[b].col == a.fromCol) index = static_cast<int>(b);
        ASSERT_GE(index, 0);
        rules::Replay altered = game.replay;
        altered.actions[i].toCol = to;
        const rules::ReplayOutcome o = rules::playReplay(altered);
        const int k = static_cast<int>(i) + 1;
        if (before.canDrop(index, to)) {
            ++takenMoves;
            EXPECT_GE(o.actionsPlayed, k);
            continue;
        }
        ++refusedMoves;
        EXPECT_EQ(o.refusal, "move " + std::to_string(k) + " (row " + std::to_string(a.row) + ", column " + std::to_string(a.fromCol) +
                                 " to " + std::to_string(to) + ") is not one the rules allow");
        EXPECT_EQ(o.actionsPlayed, k - 1);
    }
    EXPECT_GT(refusedMoves, 5);
    EXPECT_GT(takenMoves, 0);
}

// Codes altered on the way: refused by the decoder or by the re-play, with their line.
TEST(RulesReplayPlay, TamperedCodesAreRefusedWithTheirReason) {
    const rules_test::RecordedGame game = rules_test::recordRandomGame({11, 12, 0, 80});
    ASSERT_TRUE(rules::playReplay(game.replay, {.startsAtNewGame = true}).ok) << rules::playReplay(game.replay, {.startsAtNewGame = true}).refusal;
    const std::vector<rules_test::TamperedCode> table = rules_test::tamperedCodes(game.replay);
    ASSERT_EQ(table.size(), 8u);
    for (const rules_test::TamperedCode& t : table) {
        SCOPED_TRACE(t.what);
        const rules::ReplayDecoding decoded = rules::decodeReplayCode(t.code);
        if (!t.decodes) {
            EXPECT_FALSE(decoded.replay);
            EXPECT_EQ(decoded.refusal.line, t.refusal);
            continue;
        }
        ASSERT_TRUE(decoded.replay) << decoded.refusal.line;
        const rules::ReplayOutcome o = rules::playReplay(*decoded.replay, {.startsAtNewGame = t.ranksOnly});
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.refusal, t.refusal);
    }
}

TEST(RulesGivenRows, GivenRowsAreDealtInOrderAsTheyAreWithNothingDrawn) {
    rules::Game g = rules::gameAtReplayStart(smallBoard());
    // In a fixed run a generated row's marks never reach the board; a given row's do.
    g.fixedMode = true;
    const rules::RowPattern first = colouredRow(rules::normalPatterns[5], 2, true);
    const rules::RowPattern second = colouredRow(rules::normalPatterns[6], 4);
    g.givenRows.rows = {first, second};
    struct CountingDraws : rules::RandomSource {
        int draw(int lo, int) override {
            ++count;
            return lo;
        }
        int count = 0;
    } random;
    rules::Events events;
    g.dealPreview(random, events);
    EXPECT_EQ(g.preview, first);
    EXPECT_EQ(random.count, 0);
    EXPECT_FALSE(g.fixedMode);
    g.pushRow(random, events);  // the first in, the second dealt
    EXPECT_EQ(g.preview, second);
    int marked = 0;
    for (const rules::GameBlock& b : g.blocks) marked += b.row == 0 && b.breakMark;
    EXPECT_EQ(marked, static_cast<int>(rules::decodeRow(rules::normalPatterns[5]).size()));
    EXPECT_FALSE(g.givenRows.left());

    // With every row taken the rules generate again, unless only given rows may come.
    rules::Game generating = g;
    generating.dealPreview(random, events);
    EXPECT_GT(random.count, 0);
    EXPECT_NE(generating.preview, second);
    g.givenRows.only = true;
    g.dealPreview(random, events);
    EXPECT_EQ(g.preview, second);
    EXPECT_EQ(g.givenRows.missing, 1);
}
