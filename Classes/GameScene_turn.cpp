// The turn driver: one step of the turn at each call while the board is at rest, the
// stack rules, and the end of the game.
#include "Classes/GameScene.h"
#include "Classes/ScheduleKeys.h"
#include "Classes/rules/stack_rule.h"

using namespace engine;

void GameScene::stepTurn(float) {
    if (isBusy() || gameState == Over || pressingBlock) return;
    check();
    if (blocksIsRunningAction()) return;
    if (checkElimination() > 0) return;
    if (getEmptyRowCount() == 0) {
        gameOver();
        return;
    }
    bool pushed = false;
    auto push = [this, &pushed] {
        pushed = true;
        addPreDataToBoard();
    };
    auto delayedPush = [this](const char* key) {
        addingRow = true;
        scheduleOnce(
            [this](float) {
                addPreDataToBoard();
                addingRow = false;
            },
            0.01f, key);
    };
    if (addTwoRowsPending) {
        addTwoRowsPending = false;
        addRowPending = false;
        delayedPush(schedule_key::kSecondOfTwoRows);
        push();
        return;
    }
    if (addRowPending) {
        addRowPending = false;
        push();
        if (getMaxRow() <= 1) delayedPush(schedule_key::kRowAfterLoneRow);
    }
    if (gameState == Playing && getMaxRow() <= 2) {
        push();
    } else if (pendingRows >= 1) {
        --pendingRows;
        push();
    }
    if (rules::stackRuleWantsRow(roundCount, score, getMaxRow())) addRowPending = true;
    // Nothing left to happen until the player moves: the turn is at rest.
    if (!pushed && !addingRow && !addRowPending && !addTwoRowsPending) saveGameAtRest();
}

