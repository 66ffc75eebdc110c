// The hint search on the model.
#include <gtest/gtest.h>

#include <random>

#include "Classes/rules/game_hint.h"
#include "game_model_fixture.h"

using model_test::CyclingDraws;
using model_test::gameOf;
using rules::Game;

namespace {

// Random boards at rest: whenever the hint search finds a move, playing it clears a row.
TEST(GameHint, AHintedMovePlayedClearsARow) {
    std::mt19937 pick(2027);
    int hinted = 0;
    for (int trial = 0; trial < 400; ++trial) {
        Game g;
        g.roundCount = 10;
        std::uniform_int_distribution<int> height(2, 8), cell(0, 3);
        const int rows = height(pick);
        for (int r = 0; r < rows; ++r) {
            // Random blocks over the row, each cell a little more likely empty than covered.
            for (int c = 0; c < rules::kCols;) {
                const int w = std::min(cell(pick), rules::kCols - c);
                if (w == 0 || cell(pick) == 0) {
                    ++c;
                    continue;
                }
                for (int i = 0; i < w; ++i) g.grid[static_cast<size_t>(r)][static_cast<size_t>(c + i)] = w;
                g.blocks.push_back({g.nextBlockId++, r, c, w, 1, false});
                c += w;
            }
        }
        // Brought to rest without new rows: falls and waves until neither happens.
        CyclingDraws draws;
        rules::Events events;
        while (g.gravityPass(events) || g.clearWave(draws, events) > 0) {
        }
        const auto hint = rules::findHint(g);
        if (!hint) continue;
        ++hinted;
        events.clear();
        ASSERT_TRUE(g.drop(g.indexOf(hint->block), hint->column, events)) << "trial " << trial;
        while (g.gravityPass(events)) {
        }
        EXPECT_GT(g.clearWave(draws, events), 0) << "trial " << trial;
    }
    EXPECT_GT(hinted, 50) << "too few boards had a hint to show anything";
}

TEST(GameHint, LooksAtBlocksByRowEachToTheLeftThenTheRightNearestFirst) {
    // Row 0 lacks column 4. Its block at column 3 going right fills nothing (nothing stands
    // over column 3); the next, at column 5, going left lets the block above it fall into
    // its place. The row-1 block at column 2 would fill it too, but comes later in the list.
    const Game g = gameOf({"11110111", "00100100"});
    const auto hint = rules::findHint(g);
    ASSERT_TRUE(hint.has_value());
    EXPECT_EQ(*hint, (rules::HintMove{g.blocks[4].id, 4, -1, 1}));
    // No single slide fills row 0: no hint.
    EXPECT_FALSE(rules::findHint(gameOf({"11110111", "22222200"})).has_value());
}

}  // namespace
