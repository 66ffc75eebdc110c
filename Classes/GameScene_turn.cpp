// The turn driver: one step of the turn at each call while the board is at rest, the
// stack rules, and the end of the game.
#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "Classes/rules/settings_keys.h"
#include "Classes/rules/stack_rule.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/settings_store.h"

using namespace engine;

void GameScene::stepTurn(float) {
    if (isBreakingActionRunning || gameState == Over || pressingBlock || blocksIsRunningAction() || addingRow || isRelifing)
        return;
    check();
    if (blocksIsRunningAction()) return;
    if (checkElimination() > 0) return;
    if (getEmptyRowCount() == 0) {
        gameOver();
        return;
    }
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
        delayedPush("addPreDataToBoard1620_3");
        addPreDataToBoard();
        return;
    }
    if (addRowPending) {
        addRowPending = false;
        addPreDataToBoard();
        if (getMaxRow() <= 1) delayedPush("addPreDataToBoard1888");
    }
    if (gameState == Playing && getMaxRow() <= 2) {
        addPreDataToBoard();
    } else if (pendingRows >= 1) {
        --pendingRows;
        addPreDataToBoard();
    }
    if (rules::stackRuleWantsRow(roundCount, score, getMaxRow())) addRowPending = true;
}

void GameScene::gameOver() {
    log("GameScene::gameOver()");
    gameState = Over;
    reportHighScoreToGameCenter(highScore);
    if (SettingsStore* store = Services::instance().settings()) store->setInt(rules::keys::highScore, highScore);
    log("GameScene::gameOver(): the game stays over; continues and the result screen are not part of this build yet");
}

void GameScene::changeGameState(GameState state) {
    gameState = state;
    addRowPending = false;
    addTwoRowsPending = false;
    addingRow = false;
    unschedule("addPreDataToBoard1620_3");
    unschedule("1864");
    unschedule("addPreDataToBoard1888");
    if (hintArrow) {
        hintArrow->setVisible(false);
        hintArrow->stopAllActions();
    }
}

void GameScene::rewardedClosed(bool earned) {
    log("GameScene::rewardedClosed(%s): rewards are not part of this build yet", earned ? "true" : "false");
}

void GameScene::tip(float) {}

void GameScene::saveGame() {}

void GameScene::showBackgroundAd() {}
