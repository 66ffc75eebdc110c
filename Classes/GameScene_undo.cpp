// Undo: the board before the last move comes back, once per move.
#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "Classes/rules/row_pattern.h"
#include "Classes/rules/settings_keys.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/settings_store.h"

using namespace engine;

void GameScene::backPressed() {
    if (gameState != Playing || gameIsBusy()) return;
    playEffect("res/sound/btn_item_click.mp3");
    if (addingRow || isPaused || isBreakingActionRunning || blocksIsRunningAction()) return;
    if (backNudgeTimeline) backNudgeTimeline->play(0, 0, false);
    if (backNum < 1) {
        offerRefill(RewardPurpose::UndoRefill);
        return;
    }
    if (!hasLastStep) {
        log("第一步不能回退");
        showAlertText("No move history");
        return;
    }
    if (lastStepUsed) {
        log("只能回退一步");
        showAlertText("Can only take a step back");
        return;
    }
    lastStepUsed = true;
    --backNum;
    Services::instance().settings().setInt(rules::keys::itemReturn, backNum);
    setBackNum(backNum);
    returnToLastStep();
}

void GameScene::returnToLastStep() {
    // The board the held block and the hint belonged to is gone.
    forgetHeldBlock();
    takeDownHint();
    map = undoMap;
    while (!blocks.empty()) {
        Ref<Block> first = blocks.front();
        first->isMoving = true;
        first->removeFromParent();
        blocks.erase(blocks.begin());
    }
    for (int r = 0; r < rules::kRows; ++r) {
        for (const rules::BlockSpan& span : rules::decodeRow(map[static_cast<size_t>(r)])) {
            // Only widths were kept: a restored block takes its width as its colour.
            auto block = newBlock(span.width, span.width);
            block->setPosition(geometry.blockCenter(r, span.col, span.width));
            block->row = r;
            block->col = span.col;
            gameRoot->addChild(block.get(), 10);
            blocks.push_back(block);
        }
    }
}
