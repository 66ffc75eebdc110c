// The explosion's choice of blocks on the grid.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Classes/rules/explosion.h"

namespace {

using rules::BlockCells;

// A board drawn top first, one letter per block cell ('.' empty); the last string is row 0.
// The blocks are listed in letter order.
struct Board {
    std::vector<BlockCells> blocks;
    std::string letters;
};

Board boardOf(const std::vector<std::string>& topFirst) {
    std::map<char, BlockCells> byLetter;
    const int n = static_cast<int>(topFirst.size());
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < rules::kCols; ++c)
            if (topFirst[i][c] != '.') byLetter[topFirst[i][c]].push({c, n - 1 - i});
    Board board;
    for (const auto& [letter, cells] : byLetter) {
        board.letters += letter;
        board.blocks.push_back(cells);
    }
    return board;
}

TEST(RulesExplosion, TakesTheBlocksRightAboveAndBelowEachCell) {
    const struct {
        const char* what;
        std::vector<std::string> board;
        std::string taken;  // in the order they are reached
    } cases[] = {
        {"cell by cell, the breaker's leftmost first", {"..aab...", "..xxx...", ".cc.d..."}, "acbd"},
        {"list order within one cell", {"..e.....", "..xx....", "..bb...."}, "be"},
        {"a block over two of its cells is taken once", {"..aaaa..", "..xxx...", "........"}, "a"},
        {"beside it or two rows away stay", {"..p.....", "........", "mxxn....", "........"}, ""},
        {"the bottom row has nothing below", {"...a....", "..xx.bb."}, "a"},
        {"the top row has nothing above",
         {"xxxx....", "bbcc....", "........", "........", "........", "........", "........", "........", "........",
          "........"},
         "bc"},
    };
    for (const auto& tc : cases) {
        const Board board = boardOf(tc.board);
        const size_t breaker = board.letters.find('x');
        ASSERT_NE(breaker, std::string::npos) << tc.what;
        std::string taken;
        for (const size_t i : rules::blastTargets(board.blocks, breaker)) taken += board.letters[i];
        EXPECT_EQ(taken, tc.taken) << tc.what;
    }
}

TEST(RulesExplosion, CellsOffTheBoardReachNothing) {
    std::vector<BlockCells> blocks(2);
    blocks[0].push(rules::kNoCell);
    blocks[0].push({3, 0});
    blocks[1].push({-1, 0});  // "above" the off-board marker, were kNoCell read as a cell
    EXPECT_TRUE(rules::blastTargets(blocks, 0).empty());
}

}  // namespace
