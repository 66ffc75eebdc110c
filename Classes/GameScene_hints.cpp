// Hints: moves tried on the simulation copy of the grid, the hint display, the hint button
// and the idle nudge towards an aid.
#include <algorithm>
#include <optional>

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

// --- the simulation copy ---------------------------------------------------------------

void GameScene::copyedPickUpBlock(Block* block) {
    if (!block) {
        reportAssert("pressingBlock must not be nullptr", __func__, __LINE__);
        return;
    }
    rules::lift(copyedMap, blockCells(block));
}

bool GameScene::copyedCanDrop(Block* block, Vec2 target) {
    const Vec2 origin = block->getPosition();
    block->setPosition(target);
    bool fits = true;
    for (size_t i = 0; i < block->cellMarkers.size() && fits; ++i)
        if (!geometry.boardRect.containsPoint(markerScenePosition(block, i))) fits = false;
    if (fits) fits = rules::fits(copyedMap, blockCells(block));
    block->setPosition(origin);
    return fits;
}

void GameScene::copyedDropBlock(Block* block) {
    if (!block) {
        reportAssert("pressingBlock must not be nullptr", __func__, __LINE__);
        return;
    }
    const rules::BlockCells cells = blockCells(block);
    rules::place(copyedMap, cells, block->width);
    if (const auto centre = cellsCentre(cells)) block->setPosition(*centre);
}

int GameScene::copyedGetCanMoveDownCount(Block* block) {
    if (!block) {
        reportAssert("block can not be nullptr", __func__, __LINE__);
        return 0;
    }
    return rules::fallDistance(copyedMap, blockCells(block), getMapPosition(block->getPosition()).row);
}

bool GameScene::copyedCheck() {
    orderBlocks();
    if (blocks.empty()) return false;
    bool fell = false;
    const ParentChain chain = parentChainOf(gameRoot);
    for (auto& ref : blocks) {
        const rules::SettleBlock one = blockOnGrid(ref.get(), chain);
        fell = rules::settle(copyedMap, &one, 1) || fell;
    }
    return fell;
}

int GameScene::copyedCheckElimination() const { return rules::fullRowCount(copyedMap); }

std::optional<Vec2> GameScene::cellsCentre(const rules::BlockCells& cells) const {
    // Summed in marker order, as a dropped block is centred on its cells.
    Vec2 sum;
    int counted = 0;
    for (const CellIndex cell : cells) {
        if (cell.col < 0) continue;
        sum += geometry.cellPos[static_cast<size_t>(cell.row)][static_cast<size_t>(cell.col)];
        ++counted;
    }
    if (counted == 0) return std::nullopt;
    return sum / static_cast<float>(counted);
}

// --- the search -------------------------------------------------------------------------

bool GameScene::searchHint(bool show) {
    orderBlocks();  // also the order of every gravity pass below: rows do not change here
    if (blocks.empty()) return false;
    // Every block's cells and centre row, read once. A slid block covers its cells moved
    // sideways (markers sit mid-cell, so a shift of k cells moves each marker k columns);
    // its centre row is that of its new cells' centre, where the drop puts it.
    const size_t n = blocks.size();
    hintBoard.resize(n);
    hintSlidable.resize(n);
    const Rect& board = geometry.boardRect;
    const ParentChain chain = parentChainOf(gameRoot);
    for (size_t i = 0; i < n; ++i) {
        const Block* b = blocks[i].get();
        hintBoard[i] = blockOnGrid(b, chain);
        // A marker above or below the board stays there however far the block slides; one
        // standing on its cells has every marker mid-row.
        const auto markersInRows = [&] {
            for (size_t m = 0; m < b->cellMarkers.size(); ++m) {
                const float y = markerScenePosition(b, m).y;
                if (!(y >= board.minY() && y <= board.maxY())) return false;
            }
            return true;
        };
        hintSlidable[i] = standsOnItsCells(b, chain) || markersInRows();
    }
    for (size_t j = 0; j < n; ++j) {
        if (show && gameState == TutorialStep1 && j != 2) continue;
        if (show && gameState == TutorialStep2 && j != 9) continue;
        Block* block = blocks[j].get();
        const Vec2 origin = block->getPosition();
        const rules::SettleBlock home = hintBoard[j];
        for (int side : {-1, +1}) {
            for (int k = 1; k <= 7; ++k) {
                copyedMap = map;
                rules::lift(copyedMap, home.cells);
                const rules::BlockCells target = rules::shifted(home.cells, k * side);
                if (!hintSlidable[j] || !rules::fits(copyedMap, target)) break;  // nothing past an obstacle or the edge
                rules::place(copyedMap, target, block->width);
                const std::optional<Vec2> centre = cellsCentre(target);
                const Vec2 at = centre ? *centre : origin + Vec2(kCellSize * static_cast<float>(k * side), 0);
                hintBoard[j] = {target, getMapPosition(at).row, block->width};
                rules::settle(copyedMap, hintBoard.data(), n);
                hintBoard[j] = home;
                if (rules::fullRowCount(copyedMap) > 0) {
                    log(side < 0 ? "这个块移动向左后可以" : "这个块向右移动后可以");
                    if (show) showHint(block, origin, side, k);
                    return true;
                }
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
            const Vec2 at = markerScenePosition(block, edge);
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
    if (hintShown) return;
    if (tipsNum < 1) {
        offerRefill(RewardPurpose::HintRefill);
        return;
    }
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
