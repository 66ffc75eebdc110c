// Clearing waves: full rows, break-block explosions, points with the combo factor, the
// best score, and the effects and sounds a wave asks for.
#include <algorithm>

#include "Classes/GameScene.h"
#include "Classes/ScheduleKeys.h"
#include "Classes/rules/explosion.h"
#include "Classes/rules/score_roll.h"
#include "Classes/rules/scoring.h"
#include "Classes/rules/stored_counts.h"
#include "engine/action.h"
#include "engine/log.h"

using namespace engine;
using rules::kCellSize;
using rules::kCols;
using rules::kHalfCell;
using rules::kRows;

namespace {
// An explosion wave: its blocks glow this long before they go, and the rows' flashes and the
// clearing sound wait this long.
constexpr float kBlastGlowTime = 0.7f;
constexpr float kAfterBlastTime = 0.75f;

// Frames of the combo banner for a chain count; {-1, -1} for none.
std::pair<int, int> comboFrames(int combo, int rows) {
    if (combo <= 0) return {-1, -1};
    if (combo == 1) return rows >= 2 ? std::pair{0, 40} : std::pair{-1, -1};
    const int band = std::min(combo, 6);
    return {40 * (band - 1), 40 * band};
}
}  // namespace

void GameScene::removeReadyBlocks() {
    std::vector<Block*> ready;
    for (const Ref<Block>& b : blocks)
        if (b->isReady) ready.push_back(b.get());
    for (Block* b : ready) removeBlock(b);
}

int GameScene::explodeBreakBlocks(int row) {
    // Each break block of the row takes the blocks right above and below its cells; the
    // blocks' cells are read once, as nothing moves while it explodes.
    const auto breaksHere = [row](const Ref<Block>& b) { return b->row == row && b->isBreakBlock; };
    if (std::none_of(blocks.begin(), blocks.end(), breaksHere)) return 0;
    const std::vector<Ref<Block>> snapshot = blocks;
    std::vector<rules::BlockCells> cells;
    const ParentChain chain = parentChainOf(gameRoot);
    for (const Ref<Block>& b : snapshot) cells.push_back(blockCells(b.get(), &chain));
    int bonus = 0;
    for (size_t i = 0; i < snapshot.size(); ++i) {
        if (!breaksHere(snapshot[i])) continue;
        for (const size_t t : rules::blastTargets(cells, i)) {
            Block* c = snapshot[t].get();
            pickUpBlock(c);
            pressingBlock = nullptr;
            if (c->isReady) continue;
            c->setAsBreakBlock();
            c->addLighting();
            c->eliminateWithDelay(kBlastGlowTime);
            c->getReady();
            bonus += c->width;
        }
    }
    return bonus;
}

int GameScene::checkElimination() {
    // Break blocks in full rows start to glow before anything is cleared.
    bool lit = false;
    for (int r = 0; r < kRows; ++r) {
        if (!rules::rowIsFull(map, r)) continue;
        for (auto& b : blocks)
            if (b->row == r && b->isBreakBlock) {
                b->addLighting();
                isBreakingActionRunning = true;
                lit = true;
            }
    }
    if (lit) playEffect("res/sound/boom.mp3");

    int n = 0, bonus = 0;
    for (int j = 0; j < kRows; ++j) {
        // An explosion in a lower row may have opened cells of this one.
        if (!rules::rowIsFull(map, j)) continue;

        const int k = eliminateEffectIndex;
        if (k < static_cast<int>(eliminateEffects.size())) {
            Node* effect = eliminateEffects[static_cast<size_t>(k)];
            Timeline* timeline = eliminateTimelines[static_cast<size_t>(k)];
            effect->setPosition(geometry.cellPos[j][3] + Vec2(kHalfCell, 0));
            effect->setVisible(true);
            auto start = [effect, timeline] {
                timeline->play(0, 65, false);
                effect->runAction(sequence(DelayTime::create(1.0f), Hide::create()));
            };
            // Each row's flash waits under a key of its own: with one shared key only the
            // first row of an explosion wave would flash and the others would stay on screen.
            if (isBreakingActionRunning)
                scheduleOnce([start](float) { start(); }, kAfterBlastTime, schedule_key::kRowFlashPrefix + std::to_string(k));
            else
                start();
        }
        eliminateEffectIndex = eliminateEffectIndex >= 9 ? 0 : eliminateEffectIndex + 1;

        map[j].fill(0);

        bonus += explodeBreakBlocks(j);
        removeReadyBlocks();
        if (isBreakingActionRunning)
            scheduleOnce([this](float) { isBreakingActionRunning = false; }, kBlastGlowTime, schedule_key::kBlastEnds);
        ++n;

        std::vector<Ref<Block>> rowBlocks;
        for (auto& b : blocks)
            if (b->row == j) rowBlocks.push_back(b);
        for (auto& b : rowBlocks) {
            if (isBreakingActionRunning) {
                b->setAsBreakBlock();
                b->addLighting();
                b->eliminateWithDelay(kBlastGlowTime);
            } else {
                b->eliminate();
            }
            removeBlock(b.get());
        }
    }

    if (n > 0) {
        eliminateLevel = std::min(eliminateLevel + n, 6);
        const int c = comboCount;
        comboCount = c + 1;
        const int points = rules::wavePoints(n, c, getLevel(), bonus);
        addScore(points);
        log("本次消除了%d行, 连续次数为%d, 得分%d", n, comboCount, points);
        if (gameState == Playing && comboCount >= 5) fixedChance = fixedChance > 3 ? 0 : 10;
        if (comboTimeline) {
            const auto [from, to] = comboFrames(comboCount, n);
            if (from >= 0) comboTimeline->play(from, to, false);
        }
        if (comboCount >= 2) {
            const int H = getMaxRow();
            if (tutorialFinished) {
                if (H <= 6) addRowPending = true;
            } else if (H <= 3 && !addTwoRowsPending) {
                addTwoRowsPending = true;
            }
        }
        if (!isMuteEffect) {
            const std::string clear = "res/sound/block_eliminate_" + std::to_string(eliminateLevel) + ".mp3";
            scheduleOnce([this, clear](float) { playEffect(clear); }, isBreakingActionRunning ? kAfterBlastTime : 0.18f, schedule_key::kClearSound);
            if (eliminateLevel >= 2) {
                const std::string good = "res/sound/good_" + std::to_string(eliminateLevel) + ".mp3";
                scheduleOnce([this, good](float) { playEffect(good); }, isBreakingActionRunning ? 0.5f : 0.18f,
                             schedule_key::kPraiseSound);
            }
        }
    }
    return n;
}

int GameScene::getLevel() const { return rules::levelForScore(score); }

void GameScene::addScore(int points) {
    const int scoreBefore = score, bestBefore = highScore;
    syncModelPhase();
    modelEvents.clear();
    if (!model.addScore(points, random, modelEvents)) return;
    for (const rules::Event& e : modelEvents) {
        if (!std::holds_alternative<rules::BestReached>(e)) continue;
        scheduleOnce(
            [this](float) {
                if (newRecordTimeline) newRecordTimeline->play(0, newRecordTimeline->getDuration(), false);
                playEffect("res/sound/reach_highscore.mp3");
            },
            1.0f, schedule_key::kBestReachedEffect);
    }
    // The roll-up counts what was really added, so the label never shows past the score.
    scoreToRoll = rules::saturatingAdd(scoreToRoll, score - scoreBefore);
    if (scoreLabel) scoreLabel->setString(std::to_string(score));
    if (highScore != bestBefore && bestLabel) bestLabel->setString(std::to_string(highScore));
    if (scorePopNode) {
        Node* holder = scorePopNode->getChildByName("Node_1");
        if (auto* label = holder ? dynamic_cast<Label*>(holder->getChildByName("BitmapFontLabel_1")) : nullptr)
            label->setString(std::to_string(points));
        scorePopNode->setOpacity(255);
    }
    if (scorePopTimeline) scorePopTimeline->play(0, 60, false);
}

void GameScene::scheduleScoreShow(float) {
    if (scoreToRoll <= 0) return;
    scoreToRoll = rules::rollUpStep(scoreToRoll);
    if (scoreLabel) scoreLabel->setString(std::to_string(score - scoreToRoll));
}
