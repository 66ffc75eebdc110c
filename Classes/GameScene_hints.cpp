// Hints: the search on the model, the hint display, the hint button and the idle nudge
// towards an aid.
#include <algorithm>
#include <optional>

#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "Classes/rules/game_hint.h"
#include "Classes/rules/settings_keys.h"
#include "engine/action.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/settings_store.h"

using namespace engine;
using rules::CellIndex;
using rules::kCellSize;
using rules::kRows;

// --- the search -------------------------------------------------------------------------

namespace {
// The tutorial's shown hint looks only at the block its step demonstrates.
rules::Phase hintPhase(GameState state) {
    switch (state) {
        case TutorialStep1: return rules::Phase::TutorialStep1;
        case TutorialStep2: return rules::Phase::TutorialStep2;
        default: return rules::Phase::Playing;
    }
}
}  // namespace

bool GameScene::searchHint(bool show) {
    orderBlocks();  // the search tries blocks, and settles the board, in list order
    if (blocks.empty()) return false;
    // The search reads the model as it is, under the phase whose hint is asked for: only the
    // shown hint of the tutorial's steps looks at the block the step demonstrates.
    const rules::Phase phase = model.phase;
    model.phase = show ? hintPhase(gameState) : rules::Phase::Playing;
    const std::optional<rules::HintMove> hint = rules::findHint(model, &hintBoard);
    model.phase = phase;
    if (!hint) return false;
    log(hint->side < 0 ? "这个块移动向左后可以" : "这个块向右移动后可以");
    if (show) {
        if (Block* block = spriteOf(hint->block)) showHint(block, block->getPosition(), hint->side, hint->distance);
    }
    return true;
}

bool GameScene::tipUser() { return searchHint(true); }
bool GameScene::canTipUser() { return searchHint(false); }

void GameScene::showHint(Block* block, Vec2 origin, int side, int distance) {
    auto shake = sequence(MoveBy::create(0.3f, Vec2(10.0f * static_cast<float>(side), 0)),
                          MoveBy::create(0.3f, Vec2(-10.0f * static_cast<float>(side), 0)));
    auto cycle = sequence(shake, shake->cloneFinite(), shake->cloneFinite(), DelayTime::create(0.8f));
    auto wiggle = RepeatForever::create(EaseCubicIn(cycle));
    wiggle->setTag(Block::kHintWiggleTag);

    block->hintOrigin = origin;
    block->isHinting = true;
    block->runAction(wiggle);
    block->setPosition(origin);

    if (hintArrow) {
        hintArrow->setVisible(true);
        hintArrow->setScaleX(side < 0 ? -1.0f : 1.0f);
        const size_t edge = side < 0 ? 0 : block->cellMarkers.size() - 1;
        if (!block->cellMarkers.empty()) {
            const Vec2 at = spriteCellPosition(block, edge);
            Node* parent = hintArrow->getParent();
            hintArrow->setPosition(parent ? parent->convertToNodeSpace(at) : at);
        }
        hintArrow->stopAllActions();
        hintArrow->runAction(wiggle->clone());
    }
    if (hintTarget) {
        hintTarget->setSpriteFrame("cube_" + std::to_string(block->width) + "_0.png");
        hintTarget->setContentSize(Size(static_cast<float>(block->width) * kCellSize, kCellSize));
        hintTarget->setVisible(true);
        hintTarget->setPosition(origin + Vec2(kCellSize * static_cast<float>(distance * side), 0));
    }
}

// --- the button and the nudge -------------------------------------------------------------

void GameScene::tipsPressed() {
    if (gameState != Playing || gameIsBusy()) return;
    playEffect("res/sound/btn_item_click.mp3");
    // While a hint is on display a press only clicks: no new search and no second hint spent.
    if (hintShown) return;
    if (tipsNum < 1) {
        offerRefill(RewardPurpose::HintRefill);
        return;
    }
    // A hint is paid for only when a move was found; the new count is stored at once.
    if (tipUser()) {
        hintShown = true;
        --tipsNum;
        Services::instance().settings().setInt(rules::keys::itemTip, tipsNum);
        setTipsNum(tipsNum);
    } else {
        log("不可提示");
        showAlertText("Can't eliminate");
    }
}

void GameScene::tip(float) {
    if (isPaused) return;
    // The undo nudge is considered only when no single slide would fill a row. Either nudge needs
    // something to offer, an item left or a rewarded video ready.
    if (canTipUser()) {
        if ((tipsNum >= 1 || isRewardedReady()) && tipNudgeTimeline) tipNudgeTimeline->play(0, 120, true);
    } else if ((backNum >= 1 || isRewardedReady()) && backNudgeTimeline) {
        backNudgeTimeline->play(0, 120, true);
    }
}

namespace {
// Frames of the count badge for a count; none for counts it has no picture of.
bool badgeFrames(int count, int& from, int& to) {
    // Indexed by the count: 3 plays frames 20 to 30, while 1 has equal ends and holds frame 10.
    static const int table[6][2] = {{32, 33}, {10, 10}, {10, 20}, {20, 30}, {5, 9}, {0, 4}};
    if (count < 0 || count > 5) return false;
    from = table[count][0];
    to = table[count][1];
    return true;
}
}  // namespace

void GameScene::setTipsNum(int count) {
    int from = 0, to = 0;
    // A count above 5 or below 0 plays nothing, so the badge keeps the frame it had.
    if (tipsBadgeTimeline && badgeFrames(count, from, to)) tipsBadgeTimeline->play(from, to, false);
}

void GameScene::setBackNum(int count) {
    int from = 0, to = 0;
    if (backBadgeTimeline && badgeFrames(count, from, to)) backBadgeTimeline->play(from, to, false);
}
