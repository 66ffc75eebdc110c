// The replay of the game being played: what the scene's hooks hand to its recorder.
#include "Classes/GameScene.h"

void GameScene::recordMove(int row, int fromCol, int toCol) {
    if (!replayRecorder.isRecording()) return;
    if (replayRecorder.hasStarted()) {
        replayRecorder.moved(model, row, fromCol, toCol);  // the start is taken already
        return;
    }
    // The board before the move is the one of the pick-up: the held block's cells are out of
    // `map` until it lands.
    rules::Game before = model;
    before.grid = pickMap;
    before.blocks = pickBlocks;
    replayRecorder.moved(before, row, fromCol, toCol);
}
