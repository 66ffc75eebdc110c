// Incoming rows: library selection, preview row generation (random patterns, fixed runs,
// tutorial rows), the push from below and the danger warning.
#include <algorithm>

#include "Classes/GameScene.h"
#include "Classes/ScheduleKeys.h"
#include "Classes/rules/fixed_rows.h"
#include "Classes/rules/pattern_library.h"
#include "Classes/rules/preview_cell.h"
#include "Classes/rules/row_chances.h"
#include "Classes/rules/row_pattern.h"
#include "Classes/rules/settings_keys.h"
#include "Classes/rules/stored_counts.h"
#include "Classes/rules/tutorial_data.h"
#include "engine/action.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/services.h"
#include "engine/settings_store.h"

using namespace engine;
using rules::kCellSize;
using rules::kCols;
using rules::kHalfCell;

void GameScene::initConfigData() {
    syncModelPhase();
    modelEvents.clear();
    model.chooseLibrary(random, modelEvents);
}

void GameScene::flushRoundCount() {
    SettingsStore& store = Services::instance().settings();
    roundCount = rules::saturatingAdd(rules::storedCount(store.getInt(rules::keys::roundCount, 0)), 1);
    store.setInt(rules::keys::roundCount, roundCount);
    initConfigData();
}

int GameScene::enterFixedMode() {
    log("GameScene::enterFixedMode()");
    modelEvents.clear();
    model.enterFixedRun(random, modelEvents);
    return model.fixedGroup;
}

void GameScene::flushPreData() {
    syncModelPhase();
    modelEvents.clear();
    model.dealPreview(random, modelEvents);
    replayRecorder.rowDealt(preData, isFixedMode);
    for (const rules::Event& e : modelEvents)
        if (std::holds_alternative<rules::FixedRunStarted>(e)) log("GameScene::enterFixedMode()");
    showPreview();
}

void GameScene::showPreview() {
    const rules::RowPattern widths = rules::previewWidthRow(preData);
    for (Sprite* s : previewSprites) s->setVisible(false);
    for (const rules::BlockSpan& span : rules::decodeRow(widths)) {
        if (span.col >= static_cast<int>(previewSprites.size())) continue;
        Sprite* s = previewSprites[static_cast<size_t>(span.col)];
        s->setSpriteFrame("next_" + std::to_string(span.width) + ".png");
        // Without the picture, keep the size it would have so stand-in drawing still shows
        // where the block starts.
        if (!s->getSpriteFrame()) s->setContentSize(Size(rules::kPictureCell * static_cast<float>(span.width), rules::kPictureCell));
        s->setScale(rules::kBoardScale);
        s->setAnchorPoint(Vec2(0.5f / static_cast<float>(span.width), 0.5f));
        s->setVisible(true);
    }
}

void GameScene::addPreDataToBoard() {
    for (int row = rules::kRows - 1; row >= 1; --row) map[static_cast<size_t>(row)] = map[static_cast<size_t>(row - 1)];
    for (int c = 0; c < kCols; ++c) map[0][static_cast<size_t>(c)] = rules::previewWidth(preData[static_cast<size_t>(c)]);

    for (const rules::BlockSpan& span : rules::decodeRow(map[0])) {
        const int v = preData[static_cast<size_t>(span.col)];
        auto block = newBlock(span.width, rules::previewColor(v));
        const Vec2 at = geometry.blockCenter(0, span.col, span.width) - Vec2(0, kCellSize);
        block->setPosition(gameRoot->convertToNodeSpace(at));
        block->row = -1;
        block->col = span.col;
        if (rules::previewIsBreak(v) && gameState >= Playing && !isFixedMode) block->setAsBreakBlock();
        gameRoot->addChild(block.get(), 10);
        blocks.insert(blocks.begin(), block);
    }

    const float bottom = geometry.cellRect[0][0].minY();
    for (auto& ref : blocks) {
        Block* b = ref.get();
        b->isMoving = true;
        b->row += 1;
        auto settle = CallFunc::create([b] { b->isMoving = false; });
        if (b->row > 0) {
            b->runAction(sequence(EaseCubicOut(MoveBy::create(0.2f, Vec2(0, kCellSize))), settle));
        } else {
            b->setPositionY(bottom);
            b->setScaleY(0);
            b->runAction(sequence(EaseCubicOut(spawn(ScaleTo::create(0.2f, 1, 1), MoveBy::create(0.2f, Vec2(0, kHalfCell)))), settle));
        }
    }

    scheduleOnce([this](float) { playEffect("res/sound/add_block.mp3"); }, 0.2f, schedule_key::kRowPushSound);

    if (getEmptyRowCount() == 1) {
        if (warningTimeline) warningTimeline->play(0, 240, false);
        if (!isMuteEffect && canPlayAlarm) {
            playEffect("res/sound/alarm.mp3");
            canPlayAlarm = false;
            scheduleOnce([this](float) { canPlayAlarm = true; }, 30.0f, schedule_key::kAlarmRearm);
        }
    }
    flushPreData();
}
