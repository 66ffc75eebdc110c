// The turn driver: at each call while the board is at rest, one step of the model's turn
// (a gravity pass, a clearing wave, the end of the game, the incoming rows and the stack
// rule), played with the design's durations; and the model's events turned into actions.
#include "Classes/GameScene.h"
#include "Classes/ScheduleKeys.h"
#include "engine/log.h"

using namespace engine;

void GameScene::stepTurn(float) {
    if (isBusy() || gameState == Over || pressingBlock) return;
    if (holdTurn && holdTurn()) return;
    syncModelPhase();
    modelEvents.clear();
    const TurnBefore before = turnBefore();
    // The second of two rows comes a moment after the first; so does the row after a lone row.
    const char* lateRowKey = model.twoRowsPending ? schedule_key::kSecondOfTwoRows : schedule_key::kRowAfterLoneRow;
    const bool changed = model.step(random, modelEvents);
    if (changed) replayRecorder.turnStepped();
    playEvents(modelEvents, before);
    if (model.lateRowDue) {
        addingRow = true;
        scheduleOnce(
            [this](float) {
                syncModelPhase();
                modelEvents.clear();
                const TurnBefore late = turnBefore();
                if (model.pushLateRow(random, modelEvents)) replayRecorder.turnStepped();
                playEvents(modelEvents, late);
                addingRow = false;
            },
            0.01f, lateRowKey);
    }
    // Nothing left to happen until the player moves: the turn is at rest.
    if (!changed) saveGameAtRest();
}

GameScene::TurnBefore GameScene::turnBefore() const { return TurnBefore{model.score, model.best}; }

void GameScene::followModelOrder() {
    // The gravity pass orders the model's blocks by row; the sprites take the same places.
    bool same = blocks.size() == model.blocks.size();
    for (size_t i = 0; same && i < blocks.size(); ++i) same = blocks[i]->id == model.blocks[i].id;
    if (same) return;
    std::vector<Ref<Block>> ordered;
    ordered.reserve(model.blocks.size());
    for (const rules::GameBlock& b : model.blocks)
        if (Block* sprite = spriteOf(b.id)) ordered.emplace_back(sprite);
    blocks = std::move(ordered);
}

void GameScene::tellObserver(const rules::Events& events) const {
    if (modelObserver)
        for (const rules::Event& e : events) modelObserver(e);
}

void GameScene::playEvents(const rules::Events& events, const TurnBefore& before) {
    tellObserver(events);
    // A wave plays its explosions and its best score itself, in the order the scene has
    // always shown them: row by row, then the points.
    for (const rules::Event& e : events) {
        if (const auto* fell = std::get_if<rules::BlockFell>(&e)) {
            if (Block* block = spriteOf(fell->block)) moveDown(block, fell->fromRow - fell->toRow);
        } else if (const auto* lit = std::get_if<rules::BreakersLit>(&e)) {
            playBreakersLit(*lit);
        } else if (const auto* wave = std::get_if<rules::RowsCleared>(&e)) {
            playWave(*wave, events, before);
        } else if (const auto* pushed = std::get_if<rules::RowPushed>(&e)) {
            playRowPushed(*pushed);
        } else if (std::holds_alternative<rules::FixedRunStarted>(e)) {
            log("GameScene::enterFixedMode()");
        } else if (const auto* dealt = std::get_if<rules::PreviewDealt>(&e)) {
            replayRecorder.rowDealt(dealt->preview, dealt->fixed);
            showPreview();
        } else if (std::holds_alternative<rules::GameOver>(e)) {
            gameOver();
        }
    }
    followModelOrder();
}
