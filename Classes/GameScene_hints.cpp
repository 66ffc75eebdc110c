// Hints: moves tried on the simulation copy of the grid, the hint display, the hint button
// and the idle nudge towards an aid.
#include <algorithm>

#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "Classes/rules/settings_keys.h"
#include "engine/action.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/settings_store.h"

using namespace engine;
using rules::CellIndex;
using rules::kCellSize;
using rules::kRows;

namespace {
constexpr int kHintWiggleTag = 326;
}

// --- the simulation copy ---------------------------------------------------------------

void GameScene::copyedPickUpBlock(Block* block) {
    if (!block) {
        reportAssert("pressingBlock must not be nullptr", __func__, __LINE__);
        return;
    }
    for (size_t i = 0; i < block->cellMarkers.size(); ++i) {
        const CellIndex cell = markerCell(block, i);
        if (cell.col >= 0) copyedMap[static_cast<size_t>(cell.row)][static_cast<size_t>(cell.col)] = 0;
    }
}

bool GameScene::copyedCanDrop(Block* block, Vec2 target) {
    const Vec2 origin = block->getPosition();
    block->setPosition(target);
    bool fits = true;
    for (size_t i = 0; i < block->cellMarkers.size() && fits; ++i)
        if (!geometry.boardRect.containsPoint(markerScenePosition(block, i))) fits = false;
    for (size_t i = 0; i < block->cellMarkers.size() && fits; ++i) {
        const CellIndex cell = markerCell(block, i);
        if (cell.col < 0 || copyedMap[static_cast<size_t>(cell.row)][static_cast<size_t>(cell.col)] > 0) fits = false;
    }
    block->setPosition(origin);
    return fits;
}

void GameScene::copyedDropBlock(Block* block) {
    if (!block) {
        reportAssert("pressingBlock must not be nullptr", __func__, __LINE__);
        return;
    }
    Vec2 sum;
    int counted = 0;
    for (size_t i = 0; i < block->cellMarkers.size(); ++i) {
        const CellIndex cell = markerCell(block, i);
        if (cell.col < 0) continue;
        copyedMap[static_cast<size_t>(cell.row)][static_cast<size_t>(cell.col)] = block->width;
        sum += geometry.cellPos[static_cast<size_t>(cell.row)][static_cast<size_t>(cell.col)];
        ++counted;
    }
    if (counted > 0) block->setPosition(sum / static_cast<float>(counted));
}

int GameScene::copyedGetCanMoveDownCount(Block* block) {
    if (!block) {
        reportAssert("block can not be nullptr", __func__, __LINE__);
        return 0;
    }
    const int r = getMapPosition(block->getPosition()).row;
    if (r < 1) return 0;
    for (int d = 1; d <= r; ++d) {
        for (size_t i = 0; i < block->cellMarkers.size(); ++i) {
            const CellIndex cell = markerCell(block, i);
            if (cell.row <= 0 || cell.row - d < 0 ||
                copyedMap[static_cast<size_t>(cell.row - d)][static_cast<size_t>(cell.col)] > 0)
                return d - 1;
        }
    }
    return r;
}

bool GameScene::copyedCheck() {
    orderBlocks();
    if (blocks.empty()) return false;
    bool fell = false;
    for (auto& ref : blocks) {
        Block* block = ref.get();
        const int k = copyedGetCanMoveDownCount(block);
        if (k <= 0) continue;
        for (size_t i = 0; i < block->cellMarkers.size(); ++i) {
            const CellIndex cell = markerCell(block, i);
            if (cell.col < 0) continue;
            copyedMap[static_cast<size_t>(cell.row)][static_cast<size_t>(cell.col)] = 0;
            copyedMap[static_cast<size_t>(cell.row - k)][static_cast<size_t>(cell.col)] = block->width;
        }
        fell = true;
    }
    return fell;
}

int GameScene::copyedCheckElimination() const {
    int full = 0;
    for (int r = 0; r < kRows; ++r) full += rules::rowIsFull(copyedMap, r) ? 1 : 0;
    return full;
}

// --- the search -------------------------------------------------------------------------

bool GameScene::searchHint(bool show) {
    orderBlocks();
    if (blocks.empty()) return false;
    for (size_t j = 0; j < blocks.size(); ++j) {
        if (show && gameState == TutorialStep1 && j != 2) continue;
        if (show && gameState == TutorialStep2 && j != 9) continue;
        Block* block = blocks[j].get();
        const Vec2 origin = block->getPosition();
        for (int side : {-1, +1}) {
            for (int k = 1; k <= 7; ++k) {
                copyedMap = map;
                const Vec2 target = origin + Vec2(kCellSize * static_cast<float>(k * side), 0);
                copyedPickUpBlock(block);
                if (!copyedCanDrop(block, target)) break;  // nothing past an obstacle or the edge
                block->setPosition(target);
                copyedDropBlock(block);
                copyedCheck();
                if (copyedCheckElimination() > 0) {
                    log(side < 0 ? "这个块移动向左后可以" : "这个块向右移动后可以");
                    block->setPosition(origin);
                    if (show) showHint(block, origin, side, k);
                    return true;
                }
                block->setPosition(origin);
            }
        }
    }
    return false;
}

bool GameScene::tipUser() { return searchHint(true); }
bool GameScene::canTipUser() { return searchHint(false); }

void GameScene::showHint(Block* block, Vec2 origin, int side, int distance) {
    auto shake = sequence(MoveBy::create(0.3f, Vec2(10.0f * static_cast<float>(side), 0)),
                          MoveBy::create(0.3f, Vec2(-10.0f * static_cast<float>(side), 0)));
    auto cycle = sequence(shake, shake->cloneFinite(), shake->cloneFinite(), DelayTime::create(0.8f));
    auto wiggle = RepeatForever::create(EaseCubicIn(cycle));
    wiggle->setTag(kHintWiggleTag);

    block->hintOrigin = origin;
    block->isHinting = true;
    block->runAction(wiggle);
    block->setPosition(origin);

    if (hintArrow) {
        hintArrow->setVisible(true);
        hintArrow->setScaleX(side < 0 ? -1.0f : 1.0f);
        const size_t edge = side < 0 ? 0 : block->cellMarkers.size() - 1;
        if (!block->cellMarkers.empty()) hintArrow->setPosition(markerScenePosition(block, edge));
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
    if (hintShown) return;
    if (tipsNum < 1) {
        if (isRewardedReady()) {
            rewardPurpose = 2;
            showRewarded();
        } else {
            showAlertText("No ad loaded");
        }
        return;
    }
    if (tipUser()) {
        hintShown = true;
        --tipsNum;
        if (SettingsStore* store = Services::instance().settings()) store->setInt(rules::keys::itemTip, tipsNum);
        setTipsNum(tipsNum);
    } else {
        log("不可提示");
        showAlertText("Can't eliminate");
    }
}

void GameScene::tip(float) {
    if (isPaused) return;
    if (canTipUser()) {
        if ((tipsNum >= 1 || isRewardedReady()) && tipNudgeTimeline) tipNudgeTimeline->play(0, 120, true);
    } else if ((backNum >= 1 || isRewardedReady()) && backNudgeTimeline) {
        backNudgeTimeline->play(0, 120, true);
    }
}

namespace {
// Frames of the count badge for a count; none for counts it has no picture of.
bool badgeFrames(int count, int& from, int& to) {
    static const int table[6][2] = {{32, 33}, {10, 10}, {10, 20}, {20, 30}, {5, 9}, {0, 4}};
    if (count < 0 || count > 5) return false;
    from = table[count][0];
    to = table[count][1];
    return true;
}
}  // namespace

void GameScene::setTipsNum(int count) {
    int from = 0, to = 0;
    if (tipsBadgeTimeline && badgeFrames(count, from, to)) tipsBadgeTimeline->play(from, to, false);
}

void GameScene::setBackNum(int count) {
    int from = 0, to = 0;
    if (backBadgeTimeline && badgeFrames(count, from, to)) backBadgeTimeline->play(from, to, false);
}
