// The model's turn as tables of states: a board, a move, what happened and the board after;
// no scene, layouts or pictures.
#include <gtest/gtest.h>

#include "Classes/rules/fixed_rows.h"
#include "Classes/rules/game.h"
#include "Classes/rules/pattern_library.h"
#include "game_model_fixture.h"

using model_test::CyclingDraws;
using model_test::eventText;
using model_test::gameOf;
using model_test::gridRows;
using model_test::previewOf;
using rules::Game;

namespace {

int blockAt(const Game& g, int row, int col) {
    for (size_t i = 0; i < g.blocks.size(); ++i)
        if (g.blocks[i].row == row && g.blocks[i].col == col) return static_cast<int>(i);
    return -1;
}

struct TurnCase {
    const char* name;
    std::vector<std::string> before;  // bottom row first
    int row, col, to;                 // the block whose leftmost cell is (row, col) goes to column `to`
    std::string preview;              // widths of the row that comes in next
    std::string events;
    std::vector<std::string> after;
    int score, combo;
};

const TurnCase kTurns[] = {
    {"a fall fills a row, the rows above come down, the move's row comes in",
     {"11110111", "33310333", "44440000", "22000000"}, 1, 3, 4, "11111110",
     "move 3>4; fall 1; clear 0 +8 x1; fall 4; push; deal",
     {"11111110", "33300333", "44440000", "22000000"}, 8, 1},
    {"a chain: the second wave counts double",
     {"11110111", "10122111", "10001333", "00000333", "00000333"}, 2, 0, 1, "11111110",
     "move 0>1; fall 1; clear 1 +8 x1; fall 4; clear 0 +16 x2; fall 3; push; deal",
     {"11111110", "00000333", "00000333", "00000333"}, 24, 2},
    {"a break block takes the block above it, whose width adds to the points",
     {"111a0111", "22010100", "22000000", "22000000"}, 1, 5, 4, "11111110",
     "move 5>4; fall 1; lit 1; blast 1; clear 0 +9 x1; fall 3; push; deal",
     {"11111110", "22000000", "22000000", "22000000"}, 9, 1},
    {"a move that fills nothing brings the preview row in",
     {"11111100", "22000000", "22000000", "10000000"}, 3, 0, 2, "11111100",
     "move 0>2; fall 1; push; deal",
     {"11111100", "11111100", "22100000", "22000000"}, 0, 0},
    {"a low board takes rows until it stands three high, each block falling onto the row under it",
     {"11000000", "22000000", "10000000"}, 2, 0, 5, "00000022",
     "move 0>5; fall 1; push; deal; fall 4; push; deal; fall 1",
     {"11221220", "01000122", "22000000"}, 0, 0},
    {"no empty row left at rest ends the game, with a continue offered",
     {"11000000", "11000000", "11000000", "11000000", "11000000", "11000000", "11000000", "11000000", "11000000", "11000000"},
     9, 1, 2, "11111110", "move 1>2; fall 1; over, may continue",
     {"11100000", "11000000", "11000000", "11000000", "11000000", "11000000", "11000000", "11000000", "11000000", "10000000"}, 0, 0},
};

TEST(GameTurn, PlaysEachTableCaseFromReleaseToRest) {
    for (const TurnCase& t : kTurns) {
        SCOPED_TRACE(t.name);
        Game g = gameOf(t.before);
        g.preview = previewOf(t.preview);
        g.fixedChance = 0;
        CyclingDraws draws;
        rules::Events events;
        ASSERT_TRUE(g.drop(blockAt(g, t.row, t.col), t.to, events));
        g.settle(draws, events);
        EXPECT_EQ(eventText(events), t.events);
        EXPECT_EQ(gridRows(g), t.after);
        EXPECT_EQ(g.score, t.score);
        EXPECT_EQ(g.combo, t.combo);
        // The list and the grid agree at rest: every block's cells hold its width.
        rules::Grid fromBlocks{};
        for (const rules::GameBlock& b : g.blocks)
            for (int i = 0; i < b.width; ++i) fromBlocks[static_cast<size_t>(b.row)][static_cast<size_t>(b.col + i)] = b.width;
        EXPECT_EQ(fromBlocks, g.grid);
    }
}

TEST(GameTurn, RefusedReleasesChangeNothing) {
    const struct {
        const char* name;
        int row, col, to;
        bool over;
    } cases[] = {
        {"into a covered cell", 0, 1, 3, false},
        {"past a block on the way", 0, 0, 6, false},
        {"past the right edge", 0, 3, 7, false},
        {"past the left edge", 0, 0, -1, false},
        {"to its own column", 0, 0, 0, false},
        {"once the game is over", 0, 1, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Game g = gameOf({"11022000", "10000000"});
        if (c.over) g.phase = rules::Phase::Over;
        const Game before = g;
        rules::Events events;
        EXPECT_FALSE(g.drop(blockAt(g, c.row, c.col), c.to, events));
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(g, before);
    }
    // The same board takes the moves that only cross empty cells.
    Game g = gameOf({"11022000", "10000000"});
    EXPECT_TRUE(g.canDrop(blockAt(g, 0, 1), 2));
    EXPECT_TRUE(g.canDrop(blockAt(g, 0, 3), 6));
    EXPECT_TRUE(g.canDrop(blockAt(g, 1, 0), 7));
}

// A pick-up starts a new chain even when the block goes back where it was: the chain's
// counts are zeroed, nothing else of the game changes.
TEST(GameTurn, APickUpStartsANewChainAndChangesNothingElse) {
    Game g = gameOf({"11022000", "10000000"});
    g.combo = 3;
    g.soundLevel = 5;
    Game expected = g;
    expected.combo = 0;
    expected.soundLevel = 0;
    g.pickUp();
    EXPECT_EQ(g, expected);
}

// The second of two rows and the row after a lone row come a moment after their step: the
// step leaves them due, and they come in with pushLateRow (or first thing at the next step).
TEST(GameTurn, ALateRowIsLeftDueByItsStepAndPushedAMomentLater) {
    const struct {
        const char* name;
        std::vector<std::string> before;
        bool twoRows;
        rules::Phase phase;
        std::string stepEvents;
    } cases[] = {
        {"the tutorial's combo: two rows", {"11000000", "11000000", "11000000"}, true, rules::Phase::TutorialStep1, "push; deal"},
        {"a lone row after the move's row", {}, false, rules::Phase::Playing, "push; deal; push; deal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Game g = gameOf(c.before);
        g.phase = c.phase;
        g.tutorialFinished = c.phase == rules::Phase::Playing;
        g.preview = previewOf("11111110");
        g.fixedChance = 0;
        g.rowPending = !c.twoRows;
        g.twoRowsPending = c.twoRows;
        CyclingDraws draws;
        rules::Events events;
        ASSERT_TRUE(g.step(draws, events));
        EXPECT_EQ(eventText(events), c.stepEvents);
        EXPECT_TRUE(g.lateRowDue);
        const int height = g.stackHeight();
        Game unpushed = g;
        events.clear();
        EXPECT_TRUE(g.pushLateRow(draws, events));
        EXPECT_EQ(eventText(events), "push; deal");
        EXPECT_EQ(g.stackHeight(), height + 1);
        EXPECT_FALSE(g.lateRowDue);
        events.clear();
        EXPECT_FALSE(g.pushLateRow(draws, events)) << "once";
        EXPECT_TRUE(events.empty());
        // Nobody pushed it: the next step does, before anything else.
        events.clear();
        ASSERT_TRUE(unpushed.step(draws, events));
        EXPECT_EQ(eventText(events), "push; deal");
        EXPECT_FALSE(unpushed.lateRowDue);
    }
}

// The end is made final only once the game is over, and that changes nothing of it.
TEST(GameTurn, AFinalEndIsTakenOnlyWhenTheGameIsOver) {
    for (const rules::Phase phase : {rules::Phase::Playing, rules::Phase::TutorialStep2, rules::Phase::Over}) {
        Game g = gameOf({"11022000"});
        g.score = 70;
        g.phase = phase;
        const Game before = g;
        rules::Events events;
        const bool over = phase == rules::Phase::Over;
        EXPECT_EQ(g.endGame(events), over);
        EXPECT_EQ(events, over ? rules::Events{rules::GameEnded{70}} : rules::Events{});
        EXPECT_EQ(g, before);
    }
}

TEST(GameTurn, AContinueClearsTheBottomRowsAndTheMovesRowStillComes) {
    Game g = gameOf({"11000000", "11000000", "11000000", "11000000", "11000000", "11000000", "11000000", "11000000",
                     "11000000", "11000000"});
    g.preview = previewOf("11111110");
    g.fixedChance = 0;
    CyclingDraws draws;
    rules::Events events;
    ASSERT_TRUE(g.drop(blockAt(g, 9, 1), 2, events));
    g.settle(draws, events);
    ASSERT_EQ(g.phase, rules::Phase::Over);
    EXPECT_FALSE(g.undo(draws, events)) << "no undo once the game is over";

    events.clear();
    ASSERT_TRUE(g.continueGame(events));
    g.settle(draws, events);
    EXPECT_EQ(eventText(events), "continue 4; fall 11; push; deal");
    EXPECT_EQ(gridRows(g), (std::vector<std::string>{"11111110", "11000000", "11000000", "11000000", "11000000", "11000000", "10000000"}));
    EXPECT_EQ(g.phase, rules::Phase::Playing);

    // Each later end clears fewer rows, and the third continue is the last.
    for (const int rows : {3, 2}) {
        g.phase = rules::Phase::Over;
        events.clear();
        ASSERT_TRUE(g.continueGame(events));
        EXPECT_EQ(std::get<rules::Continued>(events.front()).rows, rows);
    }
    g.phase = rules::Phase::Over;
    const Game spent = g;
    EXPECT_FALSE(g.continueGame(events));
    EXPECT_EQ(g, spent);
    EXPECT_FALSE(rules::GameOver{}.continueAllowed);
}

TEST(GameUndo, RestoresTheBoardBeforeTheMoveWithItsColoursAndBreakMarksOnce) {
    Game g = gameOf({"111a0111", "22010100", "22000000", "22000000"});
    g.blocks[2].colour = 4;
    g.preview = previewOf("11111110");
    CyclingDraws draws;
    rules::Events events;
    EXPECT_FALSE(g.undo(draws, events)) << "nothing to take back before the first move";
    const Game before = g;
    ASSERT_TRUE(g.drop(blockAt(g, 1, 5), 4, events));
    g.settle(draws, events);
    const int scored = g.score;
    ASSERT_GT(scored, 0);

    events.clear();
    ASSERT_TRUE(g.undo(draws, events));
    EXPECT_EQ(eventText(events), "undo");
    EXPECT_EQ(g.grid, before.grid);
    ASSERT_EQ(g.blocks.size(), before.blocks.size());
    for (size_t i = 0; i < g.blocks.size(); ++i) {
        // Bottom row first, left to right, as the list stood: only the drift is new.
        rules::GameBlock was = before.blocks[i];
        was.drift = g.blocks[i].drift;
        EXPECT_EQ(g.blocks[i], was) << "ids, colours and break marks as they were, block " << i;
    }
    EXPECT_EQ(g.score, scored) << "the points stay";
    EXPECT_FALSE(g.undo(draws, events)) << "one undo per move";
}

// Each preview row draws in one order: the level draw, the fixed-run draw (when one may
// start), the group, the library row (twice in the hard library), then per covered cell
// the break draw and the colour.
TEST(GamePreview, DrawsItsNumbersInTheGamesOrder) {
    using Ranges = std::vector<std::pair<int, int>>;
    struct Case {
        const char* name;
        void (*setUp)(Game&);
        std::deque<int> values;
        Ranges expected;  // before the cells' draws
        bool fixed;
    };
    const Case cases[] = {
        {"the normal library at level 1", [](Game&) {}, {500, 50, 5}, {{0, 1000}, {0, 100}, {0, 14}}, false},
        {"a fixed run begins", [](Game&) {}, {500, 0, 3}, {{0, 1000}, {0, 100}, {1, 11}}, true},
        {"the hard library: no fixed run, the band's draw and then the hard row",
         [](Game& g) { g.hardMode = true; }, {500, 5, 7}, {{0, 1000}, {0, 14}, {0, rules::kHardPatternLast}}, false},
        {"a low first draw lowers the level", [](Game& g) { g.score = 500; }, {50, 50, 1, 5}, {{0, 1000}, {0, 100}, {1, 2}, {0, 14}}, false},
        {"99 is still low", [](Game& g) { g.score = 500; }, {99, 50, 1, 5}, {{0, 1000}, {0, 100}, {1, 2}, {0, 14}}, false},
        {"100 is not", [](Game& g) { g.score = 500; }, {100, 50, 30}, {{0, 1000}, {0, 100}, {25, 38}}, false},
        {"the tutorial: no fixed runs", [](Game& g) {
             g.tutorialFinished = false;
             g.phase = rules::Phase::TutorialStep2;
         }, {500, 5}, {{0, 1000}, {0, 14}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g;
        g.roundCount = 10;
        c.setUp(g);
        CyclingDraws draws;
        draws.scripted = c.values;
        rules::Events events;
        g.dealPreview(draws, events);
        ASSERT_GE(draws.asked.size(), c.expected.size());
        EXPECT_EQ(Ranges(draws.asked.begin(), draws.asked.begin() + static_cast<long>(c.expected.size())), c.expected);
        int cells = 0;
        for (int v : g.preview) cells += v != 0;
        ASSERT_EQ(draws.asked.size(), c.expected.size() + 2 * static_cast<size_t>(cells));
        for (size_t i = c.expected.size(); i < draws.asked.size(); i += 2) {
            EXPECT_EQ(draws.asked[i], std::make_pair(0, 100));
            EXPECT_EQ(draws.asked[i + 1], std::make_pair(1, 5));
        }
        EXPECT_EQ(std::get<rules::PreviewDealt>(events.back()).fixed, c.fixed);
        if (c.fixed) {
            EXPECT_EQ(rules::previewWidthRow(g.preview), rules::fixedRows[static_cast<size_t>(rules::fixedGroupFirstRow(3))]);
        }
    }
}

TEST(GamePreview, AFixedRunServesFourRowsOfItsGroupThenALibraryRow) {
    Game g;
    g.roundCount = 10;
    CyclingDraws draws;
    draws.scripted = {500, 0, 2};  // a run of group 2 begins
    rules::Events events;
    for (int i = 0; i < rules::kFixedServedRows; ++i) {
        g.dealPreview(draws, events);
        EXPECT_EQ(rules::previewWidthRow(g.preview), rules::fixedRows[static_cast<size_t>(rules::fixedGroupFirstRow(2) + i)]) << i;
        EXPECT_TRUE(std::get<rules::PreviewDealt>(events.back()).fixed);
    }
    g.dealPreview(draws, events);
    EXPECT_FALSE(std::get<rules::PreviewDealt>(events.back()).fixed);
    EXPECT_FALSE(g.fixedMode);
}

TEST(GameRows, RowsComeInAtTheFrontOfTheListRightToLeftWithTheirBreakMarks) {
    Game g = gameOf({"10000000"});
    g.preview = {11, 0, 0, 123, 123, 0, 0, 0};  // a plain 1 of colour 1, a break 2 of colour 3
    CyclingDraws draws;
    rules::Events events;
    g.pushRow(draws, events);
    ASSERT_EQ(g.blocks.size(), 3u);
    EXPECT_EQ(g.blocks[0], (rules::GameBlock{3, 0, 3, 2, 3, true, g.blocks[0].drift}));
    EXPECT_EQ(g.blocks[1], (rules::GameBlock{2, 0, 0, 1, 1, false, g.blocks[1].drift}));
    // Each new block draws its drift first, left to right, then the next preview row's numbers.
    EXPECT_EQ(draws.asked[0], std::make_pair(-rules::kDriftRange, rules::kDriftRange));
    EXPECT_EQ(draws.asked[1], std::make_pair(-rules::kDriftRange, rules::kDriftRange));
    EXPECT_EQ(draws.asked[2], std::make_pair(0, 1000));
    EXPECT_EQ(g.blocks[2].row, 1);
    // A fixed run's rows and the tutorial's are never break blocks.
    for (auto setUp : {+[](Game& x) { x.fixedMode = true; }, +[](Game& x) { x.phase = rules::Phase::TutorialStep2; }}) {
        Game h = gameOf({});
        h.preview = {123, 123, 0, 0, 0, 0, 0, 0};
        setUp(h);
        h.pushRow(draws, events);
        EXPECT_FALSE(h.blocks[0].breakMark);
    }
}

}  // namespace
