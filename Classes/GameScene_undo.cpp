// Undo: the board before the last move comes back, once per move.
#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "Classes/rules/settings_keys.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/settings_store.h"

using namespace engine;

void GameScene::backPressed() {
    if (gameState != Playing || gameIsBusy()) return;
    playEffect("res/sound/btn_item_click.mp3");
    if (isPaused || isBusy()) return;
    if (backNudgeTimeline) backNudgeTimeline->play(0, 0, false);
    if (backNum < 1) {
        offerRefill(RewardPurpose::UndoRefill);
        return;
    }
    if (!model.hasLastStep) {
        log("第一步不能回退");
        showAlertText("No move history");
        return;
    }
    if (model.lastStepUsed) {
        log("只能回退一步");
        showAlertText("Can only take a step back");
        return;
    }
    --backNum;
    Services::instance().settings().setInt(rules::keys::itemReturn, backNum);
    setBackNum(backNum);
    returnToLastStep();
}

void GameScene::returnToLastStep() {
    syncModelPhase();
    modelEvents.clear();
    const rules::Game before = model;  // the replay keeps where in the turn the undo came
    if (!model.undo(random, modelEvents)) return;
    tellObserver(modelEvents);
    replayRecorder.undone(before);
    // The board the held block and the hint belonged to is gone.
    forgetHeldBlock();
    takeDownHint();
    while (!blocks.empty()) {
        Ref<Block> first = blocks.front();
        first->isMoving = true;
        first->removeFromParent();
        blocks.erase(blocks.begin());
    }
    blockSprites.clear();
    // The model's blocks of the board before the move, bottom row first, left to right, each
    // with its colour and break mark, and the drift the model drew for it.
    for (const rules::GameBlock& b : model.blocks) {
        auto block = makeBlockSprite(b);
        block->setPosition(geometry.blockCenter(b.row, b.col, b.width));
        gameRoot->addChild(block.get(), 10);
        blocks.push_back(block);
    }
}
