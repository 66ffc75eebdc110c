// The row check of a re-play: which rows the row rules can deal, followed over the choices
// the generator draws and a replay does not keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Classes/rules/fixed_rows.h"
#include "Classes/rules/pattern_library.h"
#include "Classes/rules/preview_cell.h"
#include "Classes/rules/replay_play.h"
#include "Classes/rules/replay_rows.h"
#include "tests/unit/replay_recording.h"

namespace {

rules::RowPattern cells(const rules::RowPattern& widths, bool breakMark = false) {
    rules::RowPattern row{};
    for (size_t c = 0; c < row.size(); ++c) row[c] = rules::encodePreviewCell(widths[c], 1 + static_cast<int>(c) % 5, breakMark && c == 0);
    return row;
}
const rules::RowPattern& normal(int i) { return rules::normalPatterns[static_cast<size_t>(i)]; }
const rules::RowPattern& hard(int i) { return rules::hardPatterns[static_cast<size_t>(i)]; }
const rules::RowPattern& fixedRow(int group, int index) { return rules::fixedRows[static_cast<size_t>(rules::fixedGroupFirstRow(group) + index)]; }

bool inTable(const rules::RowPattern& row, const rules::RowPattern* table, int count) {
    for (int i = 0; i < count; ++i)
        if (table[i] == row) return true;
    return false;
}

// One thing happening to the generator: a row dealt (at a level and chance of a fixed run)
// and whether the rules can deal it there, or the library chosen again.
struct Happening {
    enum Kind { Deal, Choose } kind;
    rules::RowPattern row{};
    int level = 1;
    int fixedChance = 10;
    bool dealable = true;
    int score = 0, best = 0;  // for a choice
};
Happening deal(const rules::RowPattern& row, bool dealable, int level = 1, int fixedChance = 10) {
    return {Happening::Deal, row, level, fixedChance, dealable};
}
Happening choose(int score, int best) { return {Happening::Choose, {}, 1, 10, true, score, best}; }

}  // namespace

TEST(RulesReplayRows, TheTablesRowsUsedHereAreWhatTheCasesSay) {
    // Group 1's first row is in no library; normal row 2 only in the normal library's first
    // band; normal row 15 only in its second; hard row 0 only in the hard library.
    EXPECT_FALSE(inTable(fixedRow(1, 0), rules::normalPatterns.data(), 56));
    EXPECT_FALSE(inTable(fixedRow(1, 0), rules::hardPatterns.data(), 54));
    EXPECT_FALSE(inTable(normal(2), rules::hardPatterns.data(), 54));
    EXPECT_FALSE(inTable(normal(2), rules::fixedRows.data(), 66));
    EXPECT_FALSE(inTable(normal(15), rules::normalPatterns.data(), 15));
    EXPECT_FALSE(inTable(normal(15), rules::hardPatterns.data(), 54));
    EXPECT_FALSE(inTable(normal(15), rules::fixedRows.data(), 66));
    EXPECT_FALSE(inTable(hard(0), rules::normalPatterns.data(), 56));
    EXPECT_FALSE(inTable(hard(0), rules::fixedRows.data(), 66));
}

TEST(RulesReplayRows, RowsAreDealableWhereTheRulesDealThem) {
    const rules::RowPattern nowhere = {1, 1, 1, 1, 1, 1, 1, 0};
    struct Case {
        const char* what;
        int roundCount;
        bool hardMode;
        std::vector<Happening> happenings;
    };
    const Case cases[] = {
        {"a row of the level's band", 10, false, {deal(cells(normal(2)), true), deal(cells(normal(3), true), true)}},
        {"a row in no table", 10, false, {deal(cells(nowhere), false)}},
        {"the last library row again", 10, false, {deal(cells(normal(2)), true), deal(cells(normal(2)), false)}},
        {"a row of a higher level's band", 10, false, {deal(cells(normal(15)), false, 1)}},
        {"the same at its level", 10, false, {deal(cells(normal(15)), true, 2)}},
        {"a lower level's row, by the lower-level draw", 10, false, {deal(cells(normal(2)), true, 4)}},
        {"a fixed run, its four rows and a library row",
         10,
         false,
         {deal(cells(fixedRow(1, 0)), true), deal(cells(fixedRow(1, 1)), true), deal(cells(fixedRow(1, 2)), true),
          deal(cells(fixedRow(1, 3)), true), deal(cells(normal(2)), true)}},
        {"a run's fifth row, which the rules draw over", 10, false,
         {deal(cells(fixedRow(1, 0)), true), deal(cells(fixedRow(1, 1)), true), deal(cells(fixedRow(1, 2)), true),
          deal(cells(fixedRow(1, 3)), true), deal(cells(fixedRow(1, 4)), false)}},
        {"a run's rows out of order", 10, false, {deal(cells(fixedRow(1, 0)), true), deal(cells(fixedRow(1, 2)), false)}},
        {"a library row inside a run", 10, false, {deal(cells(fixedRow(1, 0)), true), deal(cells(normal(2)), false)}},
        {"a run with no chance of one", 10, false, {deal(cells(fixedRow(1, 0)), false, 1, 0)}},
        {"a fixed row with a break mark", 10, false, {deal(cells(fixedRow(1, 0), true), false)}},
        {"no run from the hard library", 10, true, {deal(cells(fixedRow(1, 0)), false)}},
        {"a hard row in the hard library", 10, true, {deal(cells(hard(0)), true)}},
        {"a normal row in the hard library", 10, true, {deal(cells(normal(2)), false)}},
        {"a hard row in the normal library", 10, false, {deal(cells(hard(0)), false, 4)}},
        {"the hard library chosen by the score near a high best", 10, false,
         {choose(800, 1000), deal(cells(hard(0)), true), deal(cells(normal(2)), false)}},
        {"the normal library chosen by a score far below it", 10, true, {choose(600, 1000), deal(cells(hard(0)), false)}},
        {"either library, by chance, from the thirtieth game on", 45, false,
         {choose(0, 0), deal(cells(hard(0)), true), choose(0, 0), deal(cells(normal(2)), true)}},
        {"only the normal library in the first games", 2, false, {choose(800, 1000), deal(cells(hard(0)), false)}},
        {"a run begun in the normal library ends in the hard one", 10, false,
         {deal(cells(fixedRow(1, 0)), true), choose(800, 1000), deal(cells(fixedRow(1, 1)), true), deal(cells(fixedRow(1, 2)), true),
          deal(cells(fixedRow(1, 3)), true), deal(cells(hard(0)), true)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rules::ReplayStart start;
        start.roundCount = c.roundCount;
        start.hardMode = c.hardMode;
        start.lastPatternIndex = 1;
        rules::DealableRows rows(start);
        for (size_t i = 0; i < c.happenings.size(); ++i) {
            const Happening& h = c.happenings[i];
            if (h.kind == Happening::Choose) {
                rows.libraryChosen(h.score, h.best, c.roundCount);
                continue;
            }
            EXPECT_EQ(rows.deal(h.row, h.level, h.fixedChance), h.dealable) << "happening " << i + 1;
        }
    }
}

TEST(RulesReplayRows, ARefusedRowLeavesTheStatesAsTheyWere) {
    rules::ReplayStart start;
    start.roundCount = 10;
    rules::DealableRows rows(start);
    ASSERT_TRUE(rows.deal(cells(fixedRow(1, 0)), 1, 10));
    EXPECT_FALSE(rows.deal(cells(normal(2)), 1, 10));
    EXPECT_TRUE(rows.deal(cells(fixedRow(1, 1)), 1, 10));
}

TEST(RulesReplayRows, StartsTheRulesNeverReachAreNamed) {
    struct Case {
        const char* what;
        void (*alter)(rules::ReplayStart&);
        std::string problem;
    };
    const Case cases[] = {
        {"a later game's start", [](rules::ReplayStart& s) { s.roundCount = 40; s.hardMode = true; s.fixedChance = 0; }, ""},
        {"inside a run", [](rules::ReplayStart& s) { s.fixedMode = true; s.fixedGroup = 3; s.fixedIndex = 4; }, ""},
        {"a first game's chance", [](rules::ReplayStart& s) { s.roundCount = 1; s.fixedChance = 30; }, ""},
        {"hard in a first game", [](rules::ReplayStart& s) { s.roundCount = 3; s.hardMode = true; }, "the hard library in one of the first games"},
        {"a run before its first row", [](rules::ReplayStart& s) { s.fixedMode = true; s.fixedIndex = 0; }, "a fixed run at row 0 of its group"},
        {"a run past its last row", [](rules::ReplayStart& s) { s.fixedMode = true; s.fixedIndex = 5; }, "a fixed run at row 5 of its group"},
        {"a chance the rules never give", [](rules::ReplayStart& s) { s.fixedChance = 100; }, "a fixed-run chance of 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rules::ReplayStart s;
        s.roundCount = 10;
        c.alter(s);
        EXPECT_EQ(rules::DealableRows::startProblem(s), c.problem);
    }
}

// Recorded games with one row swapped for one no rule deals there: refused at that row, and
// taken without the row check as long as the board takes the moves.
TEST(RulesReplayRows, ARecordedGamesRowSwappedIsRefusedWhereItIsDealt) {
    const rules::RowPattern nowhere = cells({1, 1, 1, 1, 1, 1, 1, 0});
    int checked = 0;
    for (const rules_test::RecordedGameSetup& setup :
         {rules_test::RecordedGameSetup{5, 2, 0, 120}, {6, 12, 1500, 120}, {7, 45, 2500, 120}}) {
        const rules_test::RecordedGame game = rules_test::recordRandomGame(setup);
        const size_t n = game.replay.rowsDealt.size();
        ASSERT_GT(n, 20u);
        for (const size_t k : {size_t{0}, n / 3, n / 2, n - 1}) {
            SCOPED_TRACE("seed " + std::to_string(setup.seed) + ", row " + std::to_string(k + 1));
            rules::Replay altered = game.replay;
            altered.rowsDealt[k] = nowhere;
            const rules::ReplayOutcome o = rules::playReplay(altered);
            EXPECT_FALSE(o.ok);
            EXPECT_EQ(o.refusal, "row " + std::to_string(k + 1) + " is not one the rules can deal there");
            // A row earlier than the last is pushed by a later action, so nothing before it
            // was refused; without the check it is taken where the board allows.
            const rules::ReplayOutcome unchecked = rules::playReplay(altered, {.rowsTheRulesDeal = false});
            EXPECT_EQ(unchecked.refusal.find("can deal"), std::string::npos) << unchecked.refusal;
            ++checked;
        }
        // A hard library row where only the normal one deals, and the other way round.
        if (setup.roundCount <= rules::kFirstRoundsOfEasyRows) {
            rules::Replay altered = game.replay;
            altered.rowsDealt[n / 2] = cells(hard(0));
            EXPECT_EQ(rules::playReplay(altered).refusal, "row " + std::to_string(n / 2 + 1) + " is not one the rules can deal there");
        }
    }
    EXPECT_EQ(checked, 12);
}

TEST(RulesReplayRows, TheStatesFollowedStayFew) {
    // Over long recorded games, the set of generator states that fit stays a handful: the
    // check costs a few comparisons a row, and a crafted replay cannot make it grow.
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const rules_test::RecordedGame game = rules_test::recordRandomGame({seed, 45, 2000, 300});
        rules::DealableRows rows(game.replay.start);
        size_t most = 0;
        for (const rules::RowPattern& row : game.replay.rowsDealt) {
            // Every level and a certain-ish run chance: as many states as the rules allow.
            rows.deal(row, 4, 30);
            rows.libraryChosen(0, 0, 45);
            most = std::max(most, rows.states());
        }
        EXPECT_LE(most, 32u);
    }
}

// A resume throws the generator's state away and sets it up as a fresh start does (one row
// dealt and shown over by the saved preview, then the library chosen for the counted round):
// what the rows may be after it, whatever they were before.
TEST(RulesReplayRows, AfterAResumeTheRowsAreTheOnesAFreshGeneratorDeals) {
    const rules::RowPattern plain = cells(normal(3));
    rules::RowPattern marked = plain;  // a break block in it
    for (int& v : marked)
        if (v != 0) {
            v = rules::encodePreviewCell(rules::previewWidth(v), rules::previewColor(v), true);
            break;
        }
    struct Resume {
        rules::RowPattern preview;
        int score = 0, best = 0, roundCount = 10;
    };
    struct Case {
        const char* what;
        std::vector<rules::RowPattern> before;
        Resume resume;
        std::vector<Happening> after;
    };
    const Case cases[] = {
        {"the last library row is forgotten", {cells(normal(2))}, {plain}, {deal(cells(normal(2)), true)}},
        {"a run begun at the start: its second row next", {}, {plain},
         {deal(cells(fixedRow(2, 1)), true), deal(cells(fixedRow(2, 2)), true), deal(cells(fixedRow(2, 3)), true), deal(cells(normal(2)), true)}},
        {"after that run, the fresh generator's row 0 is the last", {}, {plain},
         {deal(cells(fixedRow(2, 1)), true), deal(cells(fixedRow(2, 2)), true), deal(cells(fixedRow(2, 3)), true), deal(cells(normal(0)), false)}},
        {"no run begun there when the preview's marks would go", {}, {marked}, {deal(cells(fixedRow(2, 1)), false)}},
        {"a run before the resume does not go on", {cells(fixedRow(2, 0)), cells(fixedRow(2, 1))}, {marked}, {deal(cells(fixedRow(2, 2)), false)}},
        {"the hard library chosen for the round", {}, {plain, 800, 1000, 10}, {deal(cells(hard(0)), true), deal(cells(normal(2)), false)}},
        {"only the normal library in the first games", {}, {plain, 800, 1000, 3}, {deal(cells(hard(0)), false)}},
        {"the level the score reaches", {}, {plain, 0, 0, 10}, {deal(cells(normal(15)), false)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rules::ReplayStart start;
        start.roundCount = 10;
        start.lastPatternIndex = 1;
        rules::DealableRows rows(start);
        for (const rules::RowPattern& row : c.before) ASSERT_TRUE(rows.deal(row, 1, 10));
        rows.resumed(c.resume.preview, c.resume.score, c.resume.best, c.resume.roundCount);
        for (size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(rows.deal(c.after[i].row, c.after[i].level, c.after[i].fixedChance), c.after[i].dealable) << "row " << i + 1 << " after";
    }
}

// Every row of both libraries dealt from a plain state at each level: dealable exactly when a
// row with its widths stands within the rows that level reaches (all of the hard library) and
// is not the row dealt last; the states that follow are one per such row, rows alike in both
// libraries counting once. Written out here from the tables, row by row.
TEST(RulesReplayRows, EachLibraryRowIsDealableExactlyWhereALevelReachesItsWidths) {
    for (const bool hardLibrary : {false, true}) {
        const auto& library = hardLibrary ? rules::hardPatterns : rules::normalPatterns;
        for (int level = 1; level <= 4; ++level) {
            const int last = hardLibrary ? rules::kHardPatternLast : rules::normalBandForLevel(level).hi;
            for (int i = 0; i < rules::kLibraryRows; ++i) {
                SCOPED_TRACE(std::string(hardLibrary ? "hard" : "normal") + " row " + std::to_string(i) + ", level " + std::to_string(level));
                const rules::RowPattern& widths = library[static_cast<size_t>(i)];
                // The row dealt last: row 0, or the first row unlike this one.
                int lastDealt = 0;
                while (library[static_cast<size_t>(lastDealt)] == widths && lastDealt + 1 < rules::kLibraryRows) ++lastDealt;
                rules::ReplayStart start;
                start.roundCount = 10;
                start.hardMode = hardLibrary;
                start.lastPatternIndex = lastDealt;
                rules::DealableRows rows(start);
                std::vector<std::pair<rules::RowPattern, rules::RowPattern>> alike;  // (normal, hard) of each row it may be
                for (int k = 0; k <= last; ++k) {
                    if (library[static_cast<size_t>(k)] != widths || library[static_cast<size_t>(lastDealt)] == widths) continue;
                    const std::pair<rules::RowPattern, rules::RowPattern> both{rules::normalPatterns[static_cast<size_t>(k)], rules::hardPatterns[static_cast<size_t>(k)]};
                    if (std::find(alike.begin(), alike.end(), both) == alike.end()) alike.push_back(both);
                }
                EXPECT_EQ(rows.deal(cells(widths), level, 0), !alike.empty());
                EXPECT_EQ(rows.states(), alike.empty() ? 1u : alike.size());
            }
        }
    }
}
