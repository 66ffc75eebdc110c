// The same search the play scene runs on its simulation copy of the grid.
#include "Classes/rules/game_hint.h"

#include <vector>

#include "Classes/rules/moves.h"

namespace rules {

std::optional<HintMove> findHint(const Game& game, std::vector<SettleBlock>* scratch) {
    const std::vector<GameBlock>& blocks = game.blocks;
    const size_t n = blocks.size();
    std::vector<SettleBlock> own;
    std::vector<SettleBlock>& board = scratch ? *scratch : own;
    board.resize(n);
    for (size_t i = 0; i < n; ++i) board[i] = {spanCells(blocks[i].row, blocks[i].col, blocks[i].width), blocks[i].row, blocks[i].width};
    for (size_t j = 0; j < n; ++j) {
        if (game.phase == Phase::TutorialStep1 && j != 2) continue;
        if (game.phase == Phase::TutorialStep2 && j != 9) continue;
        const GameBlock& b = blocks[j];
        if (b.row < 0 || b.row >= kRows) continue;
        const SettleBlock home = board[j];
        for (const int side : {-1, +1}) {
            for (int k = 1; k < kCols; ++k) {
                Grid trial = game.grid;
                lift(trial, home.cells);
                const BlockCells target = shifted(home.cells, k * side);
                if (!fits(trial, target)) break;  // nothing past an obstacle or the edge
                place(trial, target, b.width);
                board[j] = {target, b.row, b.width};
                settle(trial, board.data(), n);
                board[j] = home;
                if (fullRowCount(trial) > 0) return HintMove{b.id, b.col + k * side, side, k};
            }
        }
    }
    return std::nullopt;
}

}  // namespace rules
