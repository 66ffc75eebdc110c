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
#include "engine/action_recycler.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/services.h"
#include "engine/settings_store.h"

using namespace engine;
using rules::kCellSize;
using rules::kCols;
using rules::kHalfCell;

namespace {
// A block's push up by one row, then it is at rest: the same for every block, so made once
// and run again (about two dozen blocks a push).
ActionRecycler<>& pushUps() {
    static ActionRecycler<> recycler([] {
        return ActionRecycler<>::Made{sequence(EaseCubicOut(MoveBy::create(0.2f, Vec2(0, kCellSize))),
                                               CallWithTarget::create([](Node* n) { static_cast<Block*>(n)->isMoving = false; }))};
    });
    return recycler;
}
}  // namespace

void GameScene::initConfigData() {
    syncModelPhase();
    modelEvents.clear();
    model.chooseLibrary(random, modelEvents);
    tellObserver(modelEvents);
}

int GameScene::countRound() {
    SettingsStore& store = Services::instance().settings();
    const int round = rules::saturatingAdd(rules::storedCount(store.getInt(rules::keys::roundCount, 0)), 1);
    store.setInt(rules::keys::roundCount, round);
    return round;
}

void GameScene::flushRoundCount() {
    model.roundCount = countRound();
    initConfigData();
}

int GameScene::enterFixedMode() {
    log("GameScene::enterFixedMode()");
    modelEvents.clear();
    model.enterFixedRun(random, modelEvents);
    tellObserver(modelEvents);
    return model.fixedGroup;
}

void GameScene::flushPreData() {
    syncModelPhase();
    modelEvents.clear();
    model.dealPreview(random, modelEvents);
    tellObserver(modelEvents);
    replayRecorder.rowDealt(preData, isFixedMode);
    for (const rules::Event& e : modelEvents)
        if (std::holds_alternative<rules::FixedRunStarted>(e)) log("GameScene::enterFixedMode()");
    showPreview();
}

void GameScene::showPreview() {
    const rules::RowPattern widths = rules::previewWidthRow(model.preview);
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
    syncModelPhase();
    modelEvents.clear();
    const TurnBefore before = turnBefore();
    model.pushRow(random, modelEvents);
    playEvents(modelEvents, before);
}

void GameScene::playRowPushed(const rules::RowPushed& pushed) {
    // The new blocks come in at the list's front, as the model put them, under row 0.
    for (const int id : pushed.entered) {
        const int index = model.indexOf(id);
        if (index < 0) continue;
        const rules::GameBlock& b = model.blocks[static_cast<size_t>(index)];
        auto block = makeBlockSprite(b);
        const Vec2 at = geometry.blockCenter(0, b.col, b.width) - Vec2(0, kCellSize);
        block->setPosition(gameRoot->convertToNodeSpace(at));
        block->row = -1;  // entering from below
        gameRoot->addChild(block.get(), 10);
        blocks.insert(blocks.begin(), block);
    }

    const float bottom = geometry.cellRect[0][0].minY();
    for (auto& ref : blocks) {
        Block* b = ref.get();
        b->isMoving = true;
        b->row += 1;
        if (b->row > 0) {
            b->runAction(pushUps().take().action.get());
        } else {
            b->setPositionY(bottom);
            b->setScaleY(0);
            auto settle = CallFunc::create([b] { b->isMoving = false; });
            b->runAction(sequence(EaseCubicOut(spawn(ScaleTo::create(0.2f, 1, 1), MoveBy::create(0.2f, Vec2(0, kHalfCell)))), settle));
        }
    }

    scheduleOnce([this](float) { playEffect("res/sound/add_block.mp3"); }, 0.2f, schedule_key::kRowPushSound);

    if (pushed.danger) {
        if (warningTimeline) warningTimeline->play(0, 240, false);
        if (!isMuteEffect && canPlayAlarm) {
            playEffect("res/sound/alarm.mp3");
            canPlayAlarm = false;
            scheduleOnce([this](float) { canPlayAlarm = true; }, 30.0f, schedule_key::kAlarmRearm);
        }
    }
}
