// The grid and its blocks: cell lookup, building blocks from the grid, sliding, gravity.
#include <algorithm>
#include <cmath>
#include <map>

#include "Classes/GameScene.h"
#include "Classes/ScheduleKeys.h"
#include "Classes/rules/fixed_rows.h"
#include "Classes/rules/game.h"
#include "Classes/rules/moves.h"
#include "Classes/rules/ordering.h"
#include "Classes/rules/row_pattern.h"
#include "engine/action.h"
#include "engine/action_recycler.h"
#include "engine/log.h"
#include "engine/random.h"

using namespace engine;
using rules::CellIndex;
using rules::kCellSize;
using rules::kCols;
using rules::kHalfCell;
using rules::kRows;

// Cleared by the destructor of the scene it names, so code that reads it must allow for null.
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
    // Another scene may have taken the pointer by now; clearing it without the test would cut that
    // one off.
    if (pGameScene == this) pGameScene = nullptr;
}

// Logs and returns; it does not stop the program, so each caller has to leave by itself after
// reporting.
void GameScene::reportAssert(const char* message, const char* function, int line) {
    log("Assert failed: %s", message);
    log("Classes/GameScene function:%s line:%d", function, line);
}

// --- cells --------------------------------------------------------------------------

CellIndex GameScene::getMapPosition(Vec2 point) const { return geometry.cellAt(point); }

Vec2 GameScene::spriteCellPosition(const Block* block, size_t i) const {
    return block->convertToWorldSpace(Vec2((static_cast<float>(i) + 0.5f) * kCellSize, kHalfCell));
}

CellIndex GameScene::spriteCell(const Block* block) const { return getMapPosition(spriteCellPosition(block, 0)); }

// The rectangle is in the parent's coordinates and ignores scale and rotation. onTouchBegan()
// compares it with the touch location unconverted, which fits only while gameRoot sits at the
// scene's origin.
Rect GameScene::blockBounds(const Block* block) {
    const float w = static_cast<float>(block->width) * kCellSize;
    const Vec2 p = block->getPosition();
    return Rect(p.x - w / 2, p.y - kHalfCell, w, kCellSize);
}

// --- blocks from the grid -------------------------------------------------------------

Ref<Block> GameScene::newBlock(int width, int colour) {
    return Block::create(width, colour, randomInt(-rules::kDriftRange, rules::kDriftRange));
}

Ref<Block> GameScene::makeBlockSprite(const rules::GameBlock& b) {
    auto block = Block::create(b.width, b.colour, b.drift);
    block->id = b.id;
    block->row = b.row;
    block->col = b.col;
    if (b.breakMark) block->setAsBreakBlock();
    blockSprites[b.id] = block.get();
    return block;
}

Block* GameScene::spriteOf(int blockId) const {
    const auto it = blockSprites.find(blockId);
    return it == blockSprites.end() ? nullptr : it->second;
}

void GameScene::initBlock() {
    // The model makes the blocks of the grid (a colour drawn per cell, a drift per block).
    model.blocksFromGrid(random);
    // The id map holds the sprites of the list, whatever a caller did to the list before.
    blockSprites.clear();
    for (const Ref<Block>& b : blocks) blockSprites[b->id] = b.get();
    for (const rules::GameBlock& b : model.blocks) {
        auto block = makeBlockSprite(b);
        block->setPosition(geometry.blockCenter(b.row, b.col, b.width));
        gameRoot->addChild(block.get(), 10);
        blocks.push_back(block);
    }
}

int GameScene::getMaxRow() const { return rules::maxRow(model.grid); }
int GameScene::getEmptyRowCount() const { return rules::emptyRowCount(model.grid); }

// moveDown() sets isMoving and the callback ending its action clears it. Stopping that action
// early would leave the flag set, and touches would stay refused.
bool GameScene::blocksIsRunningAction() const {
    return std::any_of(blocks.begin(), blocks.end(), [](const Ref<Block>& b) { return b->isMoving; });
}

void GameScene::removeBlock(Block* block) {
    if (block == pressingBlock) forgetHeldBlock();
    auto it = std::find(blocks.begin(), blocks.end(), block);
    if (it == blocks.end()) return;
    blocks.erase(it);
    blockSprites.erase(block->id);
}

// Unlike cancelDrag(), this does not write the lifted cells back to the map.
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

    // A touch closes the pause panel while blocks are still on their way, not during an effect.
    const Busy busy = busyState();
    if (busy == Busy::Effect) return false;
    if (gameState == Waiting) return false;
    if (isPaused) {
        if (mainTimeline) mainTimeline->playAnimation("pause_out", false);
        isPaused = false;
        pauseShowing.disarm();
        return false;
    }
    if (gameState == Over) return false;
    if (busy == Busy::Moving) return false;
    if (pressingBlock) return true;

    const Vec2 p = touch.location;
    for (size_t index = 0; index < blocks.size(); ++index) {
        Block* block = blocks[index].get();
        if (!blockBounds(block).containsPoint(p)) continue;
        const size_t allowed = gameState == TutorialStep1 ? 2 : gameState == TutorialStep2 ? 9 : gameState == TutorialStep3 ? 2 : index;
        if (index != allowed) return false;
        pickMap = model.grid;
        playEffect("res/sound/pick_up.mp3");
        replayRecorder.pickingUp(model, block->row, block->col);
        pickUpBlock(block);
        calEdge();
        // A new chain begins at the pick-up, whether a move follows or not.
        model.pickUp();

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
    pickCol = block->col;
    pickRow = block->row;
    // Out of the grid while it is held; the release puts it back before the model takes the move.
    rules::lift(model.grid, rules::spanCells(block->row, block->col, block->width));
}

void GameScene::calEdge() {
    Block* block = pressingBlock;
    if (!block) return;
    if (pickCol < 0 || pickRow < 0 || pickRow >= kRows) {
        leftEdge = rightEdge = block->getPositionX();
        return;
    }
    const int col = pickCol, row = pickRow, w = block->width;
    int left = 0;
    for (int c = col - 1; c >= 0 && model.grid[row][c] == 0; --c) ++left;
    int right = 0;
    for (int c = col + w; c <= kCols - 1 && model.grid[row][c] == 0; ++c) ++right;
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
    const CellIndex first = spriteCell(block);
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
            // This block's centre lies on the border between two cells. It starts between columns
            // 4 and 5; one cell to the left it is between 3 and 4, and taking off half a cell
            // gives the middle of column 3.
            placed = geometry.cellRect[4][3].containsPoint(p - Vec2(kHalfCell, 0));
            back = geometry.cellPos[4][4] + Vec2(kHalfCell, 0);
        } else {
            placed = geometry.cellRect[1][3].containsPoint(p);
            back = geometry.cellPos[1][1];
        }
        if (!placed) {
            // Moved back before the drop: dropBlock() reads the cell from the position, finds the
            // pick cell again and so neither counts a move nor advances the tutorial.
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
        // Stopping the wiggle can leave a block off its place, so it is put back where the hint
        // found it.
        b->setPosition(b->hintOrigin);
    }
}

void GameScene::cancelDrag() {
    Block* block = pressingBlock;
    if (!block) return;
    block->stopAllActions();
    // Without a valid pick cell the block is dropped where it is.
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
    const int index = model.indexOf(block->id);
    const CellIndex landing = spriteCell(block);
    // Back in the grid where it was picked up; the model then takes the move or refuses it.
    if (block == pressingBlock && pickRow >= 0 && pickCol >= 0) rules::place(model.grid, rules::spanCells(pickRow, pickCol, block->width), block->width);
    syncModelPhase();
    modelEvents.clear();
    const bool tutorialWasFinished = model.tutorialFinished;
    // The replay keeps the board a move was made on; the drop changes it.
    std::optional<rules::Game> beforeMove;
    if (replayRecorder.isRecording() && index >= 0) beforeMove = model;
    if (index >= 0 && landing.col >= 0 && model.drop(index, landing.col, modelEvents)) {
        if (beforeMove) {
            const rules::GameBlock& moved = beforeMove->blocks[static_cast<size_t>(index)];
            replayRecorder.moved(*beforeMove, moved.row, moved.col, landing.col);
        }
        tellObserver(modelEvents);
        playEffect("res/sound/block_drop.mp3");
        // One tutorial step per move: each call leaves 0 or 6 behind.
        if (gameState == TutorialStep3) {
            changeGameState(Playing);
            if (!tutorialWasFinished) finishTutorial();
        }
        if (gameState == TutorialStep2) changeGameState(TutorialStep3);
        if (gameState == TutorialStep1) changeGameState(TutorialStep2);
    }
    if (index >= 0) block->col = model.blocks[static_cast<size_t>(index)].col;
    // Snapped onto the middle of its cells.
    if (block->row >= 0 && block->row < kRows && block->col >= 0 && block->col + block->width <= kCols) {
        Vec2 sum;
        for (int c = block->col; c < block->col + block->width; ++c) sum += geometry.cellPos[block->row][c];
        block->setPosition(sum / static_cast<float>(block->width));
    }
    pressingBlock = nullptr;
}

// --- gravity ---------------------------------------------------------------------------------

void GameScene::orderSprites() {
    rules::orderByRow(blocks, [](const Ref<Block>& b) { return b->row; });
}

void GameScene::orderBlocks() {
    orderSprites();
    rules::orderByRow(model.blocks, &rules::GameBlock::row);
}

bool GameScene::check() {
    syncModelPhase();
    modelEvents.clear();
    const TurnBefore before = turnBefore();
    const bool moved = model.gravityPass(modelEvents);
    playEvents(modelEvents, before);
    return moved;
}

namespace {
// A fall of `rows` rows: an eased move to the block's new row, then the block is at rest.
// The same for every block falling as far but for where it ends: made once per distance and
// run again, its end set each time.
ActionRecycler<MoveTo*>& fallOf(int rows) {
    static std::map<int, ActionRecycler<MoveTo*>> byDistance;
    auto found = byDistance.find(rows);
    if (found != byDistance.end()) return found->second;
    return byDistance
        .try_emplace(rows,
                     [rows] {
                         const float duration = (1.0f + static_cast<float>(rows - 1) / 10.0f) * rules::kFallTime;
                         Ref<MoveTo> move = MoveTo::create(duration, Vec2());
                         MoveTo* end = move.get();
                         return ActionRecycler<MoveTo*>::Made{
                             sequence(EaseCubicOut(std::move(move)), CallWithTarget::create([](Node* n) { static_cast<Block*>(n)->isMoving = false; })), end};
                     })
        .first->second;
}
}  // namespace

void GameScene::moveDown(Block* block, int rows) {
    block->isMoving = true;
    block->row -= rows;
    const CellIndex centre = getMapPosition(block->getPosition());
    const int targetRow = std::max(0, centre.row - rows);
    const int col = std::max(0, centre.col);
    const Vec2 target(block->getPositionX(), geometry.cellPos[targetRow][col].y);
    ActionRecycler<MoveTo*>::Made& fall = fallOf(rows).take();
    fall.parts->setEnd(target);
    block->runAction(fall.action.get());
}
