// The replay of the game being played: what the scene's hooks hand to its recorder.
#include "Classes/GameScene.h"

void GameScene::recordMove(int row, int fromCol, int toCol) {
    if (!replayRecorder.isRecording()) return;
    // The board before the move is the one of the pick-up: the held block's cells are out of
    // `map` until it lands.
    rules::Game before = model;
    before.grid = pickMap;
    before.blocks = pickBlocks;
    replayRecorder.moved(before, row, fromCol, toCol);
}

bool GameScene::turnIsOver() const {
    rules::Game now = model;
    now.blocks.clear();
    for (const engine::Ref<Block>& b : blocks) now.blocks.push_back({0, b->row, b->col, b->width, b->color, b->isBreakBlock, 0});
    return rules::turnIsOver(now);
}
