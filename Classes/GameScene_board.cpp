// The grid and its blocks: cell lookup, building blocks from the grid, sliding, gravity.
#include <algorithm>
#include <cmath>

#include "Classes/GameScene.h"
#include "Classes/ScheduleKeys.h"
#include "Classes/rules/fixed_rows.h"
#include "Classes/rules/game.h"
#include "Classes/rules/moves.h"
#include "Classes/rules/ordering.h"
#include "Classes/rules/row_pattern.h"
#include "engine/action.h"
#include "engine/log.h"
#include "engine/random.h"

using namespace engine;
using rules::CellIndex;
using rules::kCellSize;
using rules::kCols;
using rules::kHalfCell;
using rules::kRows;

GameScene* pGameScene = nullptr;

int SharedRandom::draw(int lo, int hi) { return randomInt(lo, hi); }

rules::Game GameScene::freshModel() {
    // The scene's state before setUpScene reads the stored game: no game counted yet, the
    // tutorial not known to be finished.
    rules::Game game;
    game.roundCount = 0;
    game.tutorialFinished = false;
    return game;
}

GameScene::GameScene() = default;

void GameScene::syncModelPhase() {
    switch (gameState) {
        case Playing: model.phase = rules::Phase::Playing; break;
        case Over: model.phase = rules::Phase::Over; break;
        case TutorialStep2: model.phase = rules::Phase::TutorialStep2; break;
        case TutorialStep3: model.phase = rules::Phase::TutorialStep3; break;
        // Waiting comes only between the tutorial's steps; the rules tell the steps apart
        // by nothing but "not playing" there.
        case TutorialStep1:
        case Waiting: model.phase = rules::Phase::TutorialStep1; break;
    }
}

GameScene::~GameScene() {
    if (pGameScene == this) pGameScene = nullptr;
}

void GameScene::reportAssert(const char* message, const char* function, int line) {
    log("Assert failed: %s", message);
    log("Classes/GameScene function:%s line:%d", function, line);
}

// --- cells --------------------------------------------------------------------------

CellIndex GameScene::getMapPosition(Vec2 point) const { return geometry.cellAt(point); }

Vec2 GameScene::markerScenePosition(const Block* block, size_t i) const {
    return block->convertToWorldSpace(block->cellMarkers[i]->getPosition());
}

CellIndex GameScene::markerCell(const Block* block, size_t i) const {
    return getMapPosition(markerScenePosition(block, i));
}

GameScene::ParentChain GameScene::parentChainOf(const Node* parent) {
    ParentChain chain;
    chain.parent = parent;
    float shiftX = 0, shiftY = 0;
    bool onlyShifts = true;
    for (const Node* p = parent; p; p = p->getParent()) {
        if (chain.count == chain.toParent.size()) return ParentChain{};  // too deep: not used
        const Affine t = p->nodeToParentTransform();
        chain.toParent[chain.count++] = t;
        onlyShifts = onlyShifts && t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1;
        shiftX += t.tx;
        shiftY += t.ty;
    }
    chain.nearlyScene = onlyShifts && std::abs(shiftX) < 1 && std::abs(shiftY) < 1;
    return chain;
}

bool GameScene::standsOnItsCells(const Block* block, const ParentChain& chain) const {
    // A marker sits mid-cell when its block stands where its row and column put it. Off by
    // less than a quarter cell, plus less than a unit from the parents, it is still more than
    // a quarter cell inside that cell, far beyond any rounding or the lookup's edge tolerance.
    // Anything else (a block mid-fall or mid-push, one set by hand) is read from its markers.
    const Block& b = *block;
    if (!chain.nearlyScene || b.getParent() != chain.parent) return false;
    if (b.row < 0 || b.row >= kRows || b.col < 0 || b.col + b.width > kCols) return false;
    if (b.cellMarkers.size() != static_cast<size_t>(b.width)) return false;
    if (b.getRotation() != 0 || b.getScaleX() != 1 || b.getScaleY() != 1) return false;
    const float w = static_cast<float>(b.width) * kCellSize;
    if (b.getAnchorPoint() != Vec2(0.5f, 0.5f) || b.getContentSize() != Size(w, kCellSize)) return false;
    const Vec2 home = geometry.blockCenter(b.row, b.col, b.width);
    const Vec2 at = b.getPosition();
    constexpr float kSlack = kCellSize / 4;
    return std::abs(at.x - home.x) < kSlack && std::abs(at.y - home.y) < kSlack;
}

rules::SettleBlock GameScene::blockOnGrid(const Block* block, const ParentChain& chain) const {
    // Standing on its cells, its centre is within a quarter cell of its own row's middle.
    if (standsOnItsCells(block, chain)) return {rules::spanCells(block->row, block->col, block->width), block->row, block->width};
    return {blockCells(block, &chain), getMapPosition(block->getPosition()).row, block->width};
}

rules::BlockCells GameScene::blockCells(const Block* block, const ParentChain* chain) const {
    if (chain && standsOnItsCells(block, *chain)) return rules::spanCells(block->row, block->col, block->width);
    rules::BlockCells cells;
    const size_t n = std::min<size_t>(block->cellMarkers.size(), cells.cell.size());
    if (n == 0) return cells;
    // convertToWorldSpace applies nodeToWorldTransform, which multiplies the parents in this
    // same order: each cell is the one markerCell finds, for one walk up the parents.
    Affine toWorld;
    if (chain && chain->parent && block->getParent() == chain->parent) {
        toWorld = block->nodeToParentTransform();
        for (size_t i = 0; i < chain->count; ++i) toWorld = chain->toParent[i] * toWorld;
    } else {
        toWorld = block->nodeToWorldTransform();
    }
    for (size_t i = 0; i < n; ++i) cells.push(getMapPosition(toWorld.apply(block->cellMarkers[i]->getPosition())));
    return cells;
}

Rect GameScene::blockBounds(const Block* block) {
    const float w = static_cast<float>(block->width) * kCellSize;
    const Vec2 p = block->getPosition();
    return Rect(p.x - w / 2, p.y - kHalfCell, w, kCellSize);
}

// --- blocks from the grid -------------------------------------------------------------

Ref<Block> GameScene::newBlock(int width, int colour) {
    return Block::create(width, colour, randomInt(-rules::kDriftRange, rules::kDriftRange));
}

void GameScene::initBlock() {
    for (int r = 0; r < kRows; ++r) {
        int covered = 0;  // cells of the current block still to pass
        for (int c = 0; c < kCols; ++c) {
            // One draw per cell, empty or not; only a block's first cell uses its draw.
            const int colour = randomInt(1, 5);
            const int w = map[r][c];
            if (w == 0) continue;
            if (covered > 0) {
                --covered;
                continue;
            }
            auto block = newBlock(w, colour);
            block->setPosition(geometry.blockCenter(r, c, w));
            block->row = r;
            block->col = c;
            gameRoot->addChild(block.get(), 10);
            blocks.push_back(block);
            covered = w - 1;
        }
    }
}

int GameScene::getMaxRow() const { return rules::maxRow(map); }
int GameScene::getEmptyRowCount() const { return rules::emptyRowCount(map); }

bool GameScene::blocksIsRunningAction() const {
    return std::any_of(blocks.begin(), blocks.end(), [](const Ref<Block>& b) { return b->isMoving; });
}

void GameScene::removeBlock(Block* block) {
    if (block == pressingBlock) forgetHeldBlock();
    auto it = std::find(blocks.begin(), blocks.end(), block);
    if (it != blocks.end()) blocks.erase(it);
}

void GameScene::forgetHeldBlock() {
    // The finger that held it ends without effect: nothing may keep a block the board removed.
    if (!pressingBlock) return;
    pressingBlock = nullptr;
    if (columnHighlight) columnHighlight->setVisible(false);
    if (dragSprite) dragSprite->setVisible(false);
}

// --- sliding ------------------------------------------------------------------------------

bool GameScene::onTouchBegan(Touch& touch) {
    unschedule(schedule_key::kIdleHint);
    if (tipNudgeTimeline) tipNudgeTimeline->play(0, 0, false);
    if (backNudgeTimeline) backNudgeTimeline->play(0, 0, false);
    if (!isPaused && gameState == Playing) scheduleOnce([this](float dt) { tip(dt); }, 10.0f, schedule_key::kIdleHint);

    if (isBreakingActionRunning || addingRow || isRelifing) return false;
    if (gameState == Waiting) return false;
    if (isPaused) {
        if (mainTimeline) mainTimeline->playAnimation("pause_out", false);
        isPaused = false;
        pauseShowing.disarm();
        return false;
    }
    if (gameState == Over) return false;
    if (blocksIsRunningAction()) return false;
    if (pressingBlock) return true;

    const Vec2 p = touch.location;
    for (size_t index = 0; index < blocks.size(); ++index) {
        Block* block = blocks[index].get();
        if (!blockBounds(block).containsPoint(p)) continue;
        const size_t allowed = gameState == TutorialStep1 ? 2 : gameState == TutorialStep2 ? 9 : gameState == TutorialStep3 ? 2 : index;
        if (index != allowed) return false;
        pickMap = map;
        pickBlocks.clear();
        for (const Ref<Block>& b : blocks) pickBlocks.push_back({0, b->row, b->col, b->width, b->color, b->isBreakBlock, static_cast<int>(b->velocity.x)});
        playEffect("res/sound/pick_up.mp3");
        pickUpBlock(block);
        calEdge();
        comboCount = 0;
        eliminateLevel = 0;

        if (columnHighlight) {
            const Size s = columnHighlight->getContentSize();
            columnHighlight->setContentSize(Size(static_cast<float>(block->width) * kCellSize, s.height));
            columnHighlight->setPositionX(block->getPositionX());
            columnHighlight->setVisible(true);
        }
        if (dragSprite) {
            dragSprite->setPosition(block->getPosition());
            dragSprite->setSpriteFrame(block->getSpriteFrameName());
            dragSprite->setContentSize(blockBounds(block).size);
            dragSprite->setOpacity(80);
            dragSprite->setVisible(true);
        }
        if (hintArrow) hintArrow->setVisible(false);
        block->stopActionByTag(Block::kHintWiggleTag);
        hintShown = false;
        break;
    }
    return true;
}

void GameScene::pickUpBlock(Block* block) {
    if (!block) {
        reportAssert("pressingBlock must not be nullptr", __func__, __LINE__);
        return;
    }
    pressingBlock = block;
    block->setColor(Color3B{200, 200, 200});
    const CellIndex first = markerCell(block, 0);
    pickCol = first.col;
    pickRow = first.row;
    rules::lift(map, blockCells(block));
}

void GameScene::calEdge() {
    Block* block = pressingBlock;
    if (!block) return;
    const CellIndex first = markerCell(block, 0);
    if (first.col < 0) {
        leftEdge = rightEdge = block->getPositionX();
        return;
    }
    const int col = first.col, row = first.row, w = block->width;
    int left = 0;
    for (int c = col - 1; c >= 0 && map[row][c] == 0; --c) ++left;
    int right = 0;
    for (int c = col + w; c <= kCols - 1 && map[row][c] == 0; ++c) ++right;
    const float x = block->getPositionX();
    leftEdge = x - static_cast<float>(left) * kCellSize;
    rightEdge = x + static_cast<float>(right) * kCellSize;
}

void GameScene::onTouchMoved(Touch& touch) {
    Block* block = pressingBlock;
    if (!block) return;
    const float dx = touch.getDelta().x;
    if (!std::isfinite(dx)) return;  // a broken event must not carry the block off the board
    const float x = std::clamp(block->getPositionX() + dx, leftEdge, rightEdge);
    block->setPositionX(x);
    const CellIndex first = markerCell(block, 0);
    if (columnHighlight && first.col >= 0) {
        const Vec2 cell = gameRoot->convertToNodeSpace(geometry.cellPos[first.row][first.col]);
        columnHighlight->setPositionX(cell.x + static_cast<float>(block->width - 1) * kHalfCell);
    }
}

void GameScene::onTouchEnded(Touch&) {
    Block* block = pressingBlock;
    if (!block) return;

    // During the tutorial the block must land on the demonstrated target.
    if (gameState == TutorialStep1 || gameState == TutorialStep2 || gameState == TutorialStep3) {
        const Vec2 p = block->getPosition();
        bool placed = false;
        Vec2 back;
        if (gameState == TutorialStep3) {
            placed = geometry.cellRect[0][2].containsPoint(p);
            back = geometry.cellPos[0][0];
        } else if (gameState == TutorialStep2) {
            placed = geometry.cellRect[4][3].containsPoint(p - Vec2(kHalfCell, 0));
            back = geometry.cellPos[4][4] + Vec2(kHalfCell, 0);
        } else {
            placed = geometry.cellRect[1][3].containsPoint(p);
            back = geometry.cellPos[1][1];
        }
        if (!placed) {
            block->setPosition(back);
            dropBlock(block);
            // A short or wrong move brings the step's guidance back as it was before the
            // attempt: no highlight or copy left on the board, the arrow pointing again.
            endDragView();
            tipUser();
            return;
        }
    }

    block->stopAllActions();
    dropBlock(block);
    endDragView();
}

void GameScene::endDragView() {
    if (columnHighlight) columnHighlight->setVisible(false);
    if (dragSprite) dragSprite->setVisible(false);
    if (hintTarget) hintTarget->setVisible(false);
    for (auto& b : blocks) {
        if (!b->isHinting) continue;
        b->stopActionByTag(Block::kHintWiggleTag);
        b->isHinting = false;
        b->setPosition(b->hintOrigin);
    }
}

void GameScene::cancelDrag() {
    Block* block = pressingBlock;
    if (!block) return;
    block->stopAllActions();
    if (pickRow >= 0 && pickCol >= 0) block->setPosition(geometry.blockCenter(pickRow, pickCol, block->width));
    dropBlock(block);  // back on its own cells: no move
    endDragView();
}

void GameScene::dropBlock(Block* block) {
    if (!block) {
        reportAssert("pressingBlock must not be nullptr", __func__, __LINE__);
        return;
    }
    if (pressingBlock) pressingBlock->setColor(kWhite);
    block->isHinting = false;
    const CellIndex first = markerCell(block, 0);
    if (first.col != pickCol || first.row != pickRow) {
        addRowPending = true;
        undoMap = pickMap;
        model.undoBlocks = pickBlocks;
        lastStepUsed = false;
        hasLastStep = true;
        recordMove(pickRow, pickCol, first.col);
        playEffect("res/sound/block_drop.mp3");
        // One tutorial step per drop: each call leaves 0 or 6 behind.
        if (gameState == TutorialStep3) changeGameState(Playing);
        if (gameState == TutorialStep2) changeGameState(TutorialStep3);
        if (gameState == TutorialStep1) changeGameState(TutorialStep2);
    }
    const rules::BlockCells cells = blockCells(block);
    rules::place(map, cells, block->width);
    if (first.col >= 0) block->col = first.col;
    Vec2 sum;
    int counted = 0;
    for (const CellIndex cell : cells) {
        if (cell.col < 0) continue;
        sum += geometry.cellPos[cell.row][cell.col];
        ++counted;
    }
    if (counted > 0) block->setPosition(sum / static_cast<float>(counted));
    pressingBlock = nullptr;
}

// --- gravity ---------------------------------------------------------------------------------

void GameScene::orderBlocks() {
    rules::orderByRow(blocks, [](const Ref<Block>& b) { return b->row; });
}

bool GameScene::check() {
    orderBlocks();
    bool moved = false;
    // Blocks move only when the frames run, and their parents not at all during the pass.
    const ParentChain chain = parentChainOf(gameRoot);
    for (size_t i = 0; i < blocks.size(); ++i) {
        Block* block = blocks[i].get();
        if (block->isMoving) continue;
        const rules::SettleBlock b = blockOnGrid(block, chain);
        const int d = rules::fallDistance(map, b.cells, b.centreRow);
        if (d < 1) continue;
        rules::fall(map, b.cells, block->width, d);
        moveDown(block, d);
        moved = true;
    }
    return moved;
}

int GameScene::getCanMoveDownCount(Block* block) {
    if (!block) {
        reportAssert("block can not be nullptr", __func__, __LINE__);
        return 0;
    }
    return rules::fallDistance(map, blockCells(block), getMapPosition(block->getPosition()).row);
}

void GameScene::moveDown(Block* block, int rows) {
    block->isMoving = true;
    block->row -= rows;
    const CellIndex centre = getMapPosition(block->getPosition());
    const int targetRow = std::max(0, centre.row - rows);
    const int col = std::max(0, centre.col);
    const Vec2 target(block->getPositionX(), geometry.cellPos[targetRow][col].y);
    const float duration = (1.0f + static_cast<float>(rows - 1) / 10.0f) * rules::kFallTime;
    block->runAction(sequence(EaseCubicOut(MoveTo::create(duration, target)), CallFunc::create([block] { block->isMoving = false; })));
}
