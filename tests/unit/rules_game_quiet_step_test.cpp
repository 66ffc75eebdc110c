// The quiet step (no events built) against the step with its events, over many whole games:
// at every step both must reach the same state with the same draws, and the quiet one's notes
// must say what the events say. Games start new (easy, normal and hard libraries, fixed runs),
// in the tutorial, from a saved board, and on given rows; moves are random legal ones, with
// undos and continues, so waves, explosions, pushes and game overs all come by.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <variant>
#include <vector>

#include "Classes/rules/game.h"
#include "Classes/rules/pattern_library.h"
#include "Classes/rules/preview_cell.h"

using rules::Game;

namespace {

// Seeded draws that keep every range asked and value given, so two runs can be compared.
class LoggedDraws : public rules::RandomSource {
public:
    explicit LoggedDraws(unsigned seed) : stream_(seed) {}
    int draw(int lo, int hi) override {
        const int v = std::uniform_int_distribution<int>(lo, hi)(stream_);
        log.push_back({lo, hi, v});
        return v;
    }
    std::vector<std::array<int, 3>> log;

private:
    std::mt19937 stream_;
};

struct Start {
    const char* name;
    void (*setUp)(Game&, LoggedDraws&);
};

void newGameAt(Game& g, LoggedDraws& random, int round, int best) {
    rules::Events ignored;
    g.best = best;
    g.newGame(round, random, ignored);
    g.dealPreview(random, ignored);
}

const Start kStarts[] = {
    {"one of the first games", [](Game& g, LoggedDraws& r) { newGameAt(g, r, 1, 0); }},
    {"a later game, normal library and fixed runs", [](Game& g, LoggedDraws& r) { newGameAt(g, r, 12, 300); }},
    {"a late game near a high best (hard library, passing the best)", [](Game& g, LoggedDraws& r) { newGameAt(g, r, 45, 1500); }},
    {"the tutorial",
     [](Game& g, LoggedDraws& r) {
         g.phase = rules::Phase::TutorialStep1;
         g.tutorialFinished = false;
         newGameAt(g, r, 1, 0);
     }},
    {"a saved board with break blocks",
     [](Game& g, LoggedDraws& r) {
         newGameAt(g, r, 20, 800);
         const char* rows[] = {"44441111", "22033300", "10000000"};
         for (int row = 0; row < 3; ++row)
             for (int c = 0; c < rules::kCols; ++c) g.grid[static_cast<size_t>(row)][static_cast<size_t>(c)] = rows[row][c] - '0';
         g.blocksFromGrid(r);
         for (size_t i = 0; i < g.blocks.size(); i += 2) g.blocks[i].breakMark = true;
     }},
    {"a damaged saved board: blocks under the floor, past an edge, of no width, cells of no block",
     [](Game& g, LoggedDraws& r) {
         newGameAt(g, r, 20, 800);
         const char* rows[] = {"44440000", "22000000", "10000000"};
         for (int row = 0; row < 3; ++row)
             for (int c = 0; c < rules::kCols; ++c) g.grid[static_cast<size_t>(row)][static_cast<size_t>(c)] = rows[row][c] - '0';
         g.blocksFromGrid(r);
         g.grid[4][7] = 3;  // a cell of no block
         g.grid[1][5] = -1;
         g.blocks.push_back({g.nextBlockId++, -2, 2, 2, 1, false, 0});
         g.blocks.push_back({g.nextBlockId++, -1, 5, 1, 2, false, 0});
         g.blocks.push_back({g.nextBlockId++, 5, 6, 3, 3, false, 0});  // past the right edge
         g.blocks.push_back({g.nextBlockId++, 6, 1, 0, 4, false, 0});  // of no width
         g.blocks.push_back({g.nextBlockId++, 3, 4, 6, 5, false, 0});  // wider than any
     }},
    {"given rows only, running out",
     [](Game& g, LoggedDraws& r) {
         newGameAt(g, r, 30, 0);
         for (int i = 0; i < 40; ++i) {
             rules::RowPattern row = rules::normalPatterns[static_cast<size_t>(i % rules::kLibraryRows)];
             for (int c = 0; c < rules::kCols; ++c)
                 if (row[static_cast<size_t>(c)] != 0)
                     row[static_cast<size_t>(c)] = rules::encodePreviewCell(row[static_cast<size_t>(c)], 1 + c % 5, (i + c) % 7 == 0);
             g.givenRows.rows.push_back(row);
         }
         g.givenRows.only = true;
     }},
};

bool hasLibraryChosen(const rules::Events& events) {
    return std::any_of(events.begin(), events.end(), [](const rules::Event& e) { return std::holds_alternative<rules::LibraryChosen>(e); });
}

// Counts of what the games went through.
struct Seen {
    int steps = 0, waves = 0, explosions = 0, pushes = 0, libraryChoices = 0, gameOvers = 0, passesKnownAtRest = 0;
};

// A turn played both ways from `g`, step by step as the replay check plays one: `g` with
// its events, a copy quietly with its notes carried from step to step. `g` ends the turn;
// false once the two differ.
bool turnBothWays(Game& g, LoggedDraws& random, Seen& seen) {
    Game quiet = g;
    LoggedDraws quietDraws = random;
    rules::StepNotes notes;
    for (int i = 0; i < 1000; ++i) {
        // A pass the quiet step knows finds nothing (no late row pushed before it).
        const bool knownAtRest = notes.nothingCanFall && !g.lateRowDue && g.phase != rules::Phase::Over;
        rules::Events events;
        const bool changed = g.step(random, events);
        notes.libraryChosen = false;
        const bool quietChanged = quiet.stepQuietly(quietDraws, notes);
        ++seen.steps;
        for (const rules::Event& e : events) {
            seen.waves += std::holds_alternative<rules::RowsCleared>(e);
            seen.explosions += std::holds_alternative<rules::Exploded>(e);
            seen.pushes += std::holds_alternative<rules::RowPushed>(e);
            seen.libraryChoices += std::holds_alternative<rules::LibraryChosen>(e);
            seen.gameOvers += std::holds_alternative<rules::GameOver>(e);
        }
        seen.passesKnownAtRest += knownAtRest;
        EXPECT_EQ(quietChanged, changed);
        EXPECT_TRUE(quiet == g);
        EXPECT_EQ(quietDraws.log, random.log);
        EXPECT_EQ(notes.libraryChosen, hasLibraryChosen(events));
        if (quietChanged != changed || !(quiet == g) || quietDraws.log != random.log || notes.libraryChosen != hasLibraryChosen(events))
            return false;
        if (!changed) return true;
    }
    ADD_FAILURE() << "the turn does not come to rest";
    return false;
}

TEST(GameQuietStep, ReachesTheStepsStateWithItsDrawsOverWholeGames) {
    Seen seen;
    for (const Start& start : kStarts) {
        for (unsigned seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(std::string(start.name) + ", seed " + std::to_string(seed));
            LoggedDraws random(seed);
            std::mt19937 player(seed * 31u + 7u);
            Game g;
            start.setUp(g, random);
            for (int move = 0; move < 60 && turnBothWays(g, random, seen); ++move) {
                rules::Events events;
                if (g.phase == rules::Phase::Over) {
                    if (!g.continueGame(events)) break;
                    continue;
                }
                if (move % 9 == 4 && g.undo(random, events)) continue;
                std::vector<std::pair<int, int>> legal;
                for (size_t i = 0; i < g.blocks.size(); ++i)
                    for (int c = 0; c < rules::kCols; ++c)
                        if (g.canDrop(static_cast<int>(i), c)) legal.emplace_back(static_cast<int>(i), c);
                if (legal.empty()) break;
                const auto [index, column] = legal[std::uniform_int_distribution<size_t>(0, legal.size() - 1)(player)];
                g.pickUp();
                g.drop(index, column, events);
            }
        }
    }
    // The games went through everything the quiet step leaves out or notes.
    EXPECT_GT(seen.steps, 5000);
    EXPECT_GT(seen.waves, 100);
    EXPECT_GT(seen.explosions, 10);
    EXPECT_GT(seen.pushes, 500);
    EXPECT_GT(seen.libraryChoices, 5);
    EXPECT_GT(seen.gameOvers, 5);
    EXPECT_GT(seen.passesKnownAtRest, 1000);
}

}  // namespace
