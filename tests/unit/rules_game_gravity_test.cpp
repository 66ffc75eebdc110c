// The gravity pass on its own: how far each block falls, where its cells end up, and that
// one pass in row order leaves nothing to fall. Whole blocks and blocks past an edge take
// different paths through the pass, so both are here.
#include <gtest/gtest.h>

#include <random>

#include "Classes/rules/game.h"
#include "Classes/rules/moves.h"
#include "Classes/rules/ordering.h"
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

// The pass as the board has always run it, written out cell by cell with the move rules: in
// row order, a block on the board above the floor is held by any of its cells on the board
// right under it that is not 0, else falls as far as fallDistance lets its cells.
bool gravityPassCellByCell(Game& g, rules::Events& out) {
    rules::orderByRow(g.blocks, &rules::GameBlock::row);
    bool moved = false;
    for (rules::GameBlock& b : g.blocks) {
        if (b.row <= 0 || b.row >= rules::kRows) continue;
        bool held = false;
        for (int c = std::max(b.col, 0); c < std::min(b.col + b.width, rules::kCols); ++c)
            held = held || g.grid[static_cast<size_t>(b.row - 1)][static_cast<size_t>(c)] != 0;
        if (held) continue;
        const rules::BlockCells cells = rules::spanCells(b.row, b.col, b.width);
        const int d = rules::fallDistance(g.grid, cells, b.row);
        if (d < 1) continue;
        rules::fall(g.grid, cells, b.width, d);
        out.push_back(rules::BlockFell{b.id, b.row, b.row - d});
        b.row -= d;
        moved = true;
    }
    return moved;
}

// Random boards, most made as the rules make them (whole blocks whose cells hold their
// width), some damaged (blocks past an edge, of no or too great a width, off the board,
// without their cells, cells of no block or below 0): two passes each, as cell by cell.
TEST(GameGravity, EveryBoardFallsAsTheCellByCellPassWouldHaveIt) {
    std::mt19937 random(20270102u);
    const auto pick = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    int falls = 0, odd = 0;
    for (int board = 0; board < 3000; ++board) {
        SCOPED_TRACE("board " + std::to_string(board));
        Game g;
        const bool damaged = board % 4 == 3;
        for (int r = 0; r < rules::kRows; ++r) {
            for (int c = 0; c < rules::kCols;) {
                const int w = pick(1, 4);
                if (pick(0, 2) == 0 || c + w > rules::kCols) {
                    ++c;
                    continue;
                }
                for (int k = 0; k < w; ++k) g.grid[static_cast<size_t>(r)][static_cast<size_t>(c + k)] = w;
                g.blocks.push_back({g.nextBlockId++, r, c, w, 1, false, 0});
                c += w;
            }
        }
        if (damaged) {
            for (int n = pick(1, 4); n > 0; --n) {
                g.blocks.push_back({g.nextBlockId++, pick(-1, rules::kRows + 1), pick(-3, rules::kCols + 1), pick(0, 6), 1, false, 0});
                ++odd;
            }
            for (int n = pick(0, 3); n > 0; --n) g.grid[static_cast<size_t>(pick(0, rules::kRows - 1))][static_cast<size_t>(pick(0, rules::kCols - 1))] = pick(-2, 4);
            if (!g.blocks.empty() && pick(0, 1)) g.blocks.erase(g.blocks.begin() + pick(0, static_cast<int>(g.blocks.size()) - 1));
        }
        std::shuffle(g.blocks.begin(), g.blocks.end(), random);
        Game expected = g;
        for (int pass = 0; pass < 2; ++pass) {
            rules::Events events, expectedEvents;
            EXPECT_EQ(g.gravityPass(events), gravityPassCellByCell(expected, expectedEvents));
            EXPECT_EQ(events, expectedEvents);
            EXPECT_TRUE(g == expected);
            falls += static_cast<int>(events.size());
        }
    }
    EXPECT_GT(falls, 3000);
    EXPECT_GT(odd, 1000);
}

}  // namespace
