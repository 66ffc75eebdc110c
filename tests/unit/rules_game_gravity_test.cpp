// The gravity pass on its own: how far each block falls, where its cells end up, and that
// one pass in row order leaves nothing to fall. Whole blocks and blocks past an edge take
// different paths through the pass, so both are here.
#include <gtest/gtest.h>

#include "Classes/rules/game.h"
#include "game_model_fixture.h"

using model_test::gameOf;
using model_test::gridRows;
using rules::Game;

namespace {

struct FallCase {
    const char* name;
    std::vector<std::string> before;  // bottom row first
    std::vector<std::string> after;
    int falls;  // BlockFell events of the pass
};

const FallCase kFalls[] = {
    {"a block of each width at the left edge falls to the floor",
     {"00000000", "00000000", "10000000", "22000000", "33300000", "44440000"},
     {"10000000", "22000000", "33300000", "44440000"}, 4},
    {"a block of each width at the right edge falls to the floor",
     {"00000000", "00000001", "00000022", "00000333", "00004444"},
     {"00000001", "00000022", "00000333", "00004444"}, 4},
    {"a block stops on a cell under its last column only",
     {"00000010", "00044440"},
     {"00000010", "00044440"}, 0},
    {"a wide block stops above the first row that covers any of its cells",
     {"00000010", "00000000", "00000000", "00044440"},
     {"00000010", "00044440"}, 1},
    {"blocks of a column fall onto each other's new places in one pass",
     {"00000000", "22000000", "00000000", "22000000", "00000000", "10000000"},
     {"22000000", "22000000", "10000000"}, 3},
};

TEST(GameGravity, EachBlockFallsAsFarAsTheGridLetsIt) {
    for (const FallCase& c : kFalls) {
        SCOPED_TRACE(c.name);
        Game g = gameOf(c.before);
        rules::Events events;
        EXPECT_EQ(g.gravityPass(events), c.falls > 0);
        EXPECT_EQ(static_cast<int>(events.size()), c.falls);
        EXPECT_EQ(gridRows(g), c.after);
        for (const rules::GameBlock& b : g.blocks)
            for (int k = 0; k < b.width; ++k) EXPECT_EQ(g.grid[static_cast<size_t>(b.row)][static_cast<size_t>(b.col + k)], b.width);
        // One pass in row order leaves the board at rest.
        events.clear();
        EXPECT_FALSE(g.gravityPass(events));
        EXPECT_TRUE(events.empty());
    }
}

TEST(GameGravity, ABlockPastTheRightEdgeNeverFalls) {
    // A block whose cells run past the last column (a damaged saved board) stays where it
    // is, as the board has always left it, while a whole block beside it falls.
    Game g;
    g.grid[3][6] = 4;
    g.grid[3][7] = 4;
    g.grid[3][0] = 1;
    g.blocks.push_back({1, 3, 0, 1, 1, false, 0});
    g.blocks.push_back({2, 3, 6, 4, 1, false, 0});
    rules::Events events;
    EXPECT_TRUE(g.gravityPass(events));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<rules::BlockFell>(events[0]), (rules::BlockFell{1, 3, 0}));
    EXPECT_EQ(g.blocks[1].row, 3);
    EXPECT_EQ(g.grid[3][6], 4);
    EXPECT_EQ(g.grid[3][7], 4);
    EXPECT_EQ(g.grid[0][0], 1);
}

}  // namespace
