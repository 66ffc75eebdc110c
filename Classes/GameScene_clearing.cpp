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
    // A first wave earns the banner only when it clears at least two rows.
    if (combo == 1) return rows >= 2 ? std::pair{0, 40} : std::pair{-1, -1};
    // Each band is 40 frames long: a chain of 2 plays 40 to 80, and 6 or more play 200 to 240.
    const int band = std::min(combo, 6);
    return {40 * (band - 1), 40 * band};
}
}  // namespace

int GameScene::checkElimination() {
    syncModelPhase();
    modelEvents.clear();
    const TurnBefore before = turnBefore();
    const int rows = model.clearWave(random, modelEvents);
    playEvents(modelEvents, before);
    return rows;
}

void GameScene::playBreakersLit(const rules::BreakersLit& lit) {
    // Break blocks in full rows start to glow before anything is cleared.
    for (const int id : lit.blocks)
        if (Block* b = spriteOf(id)) {
            b->addLighting();
            isBreakingActionRunning = true;
        }
    if (!lit.blocks.empty()) playEffect("res/sound/boom.mp3");
}

void GameScene::playBlast(const rules::Exploded& blast) {
    // The blocks a break block takes glow greyed out and go with it.
    for (const int id : blast.targets) {
        Block* c = spriteOf(id);
        if (!c) continue;
        c->setColor(Color3B{200, 200, 200});
        c->setAsBreakBlock();
        c->addLighting();
        c->eliminateWithDelay(kBlastGlowTime);
        removeBlock(c);
    }
}

void GameScene::playWave(const rules::RowsCleared& wave, const rules::Events& events, const TurnBefore& before) {
    for (const int j : wave.rows) {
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

        for (const rules::Event& e : events)
            if (const auto* blast = std::get_if<rules::Exploded>(&e); blast && blast->row == j) playBlast(*blast);
        if (isBreakingActionRunning)
            scheduleOnce([this](float) { isBreakingActionRunning = false; }, kBlastGlowTime, schedule_key::kBlastEnds);

        for (const int id : wave.blocks) {
            Block* b = spriteOf(id);
            if (!b || b->row != j) continue;
            if (isBreakingActionRunning) {
                b->setAsBreakBlock();
                b->addLighting();
                b->eliminateWithDelay(kBlastGlowTime);
            } else {
                b->eliminate();
            }
            removeBlock(b);
        }
    }

    const int n = static_cast<int>(wave.rows.size());
    if (gameState == Playing || gameState == Over) playScore(wave.points, before, events);
    log("本次消除了%d行, 连续次数为%d, 得分%d", n, wave.combo, wave.points);
    if (comboTimeline) {
        const auto [from, to] = comboFrames(wave.combo, n);
        if (from >= 0) comboTimeline->play(from, to, false);
    }
    if (!isMuteEffect) {
        const std::string clear = "res/sound/block_eliminate_" + std::to_string(wave.soundLevel) + ".mp3";
        scheduleOnce([this, clear](float) { playEffect(clear); }, isBreakingActionRunning ? kAfterBlastTime : 0.18f, schedule_key::kClearSound);
        if (wave.soundLevel >= 2) {
            const std::string good = "res/sound/good_" + std::to_string(wave.soundLevel) + ".mp3";
            scheduleOnce([this, good](float) { playEffect(good); }, isBreakingActionRunning ? 0.5f : 0.18f, schedule_key::kPraiseSound);
        }
    }
}

int GameScene::getLevel() const { return model.level(); }

void GameScene::addScore(int points) {
    const TurnBefore before = turnBefore();
    syncModelPhase();
    modelEvents.clear();
    if (!model.addScore(points, random, modelEvents)) return;
    tellObserver(modelEvents);
    playScore(points, before, modelEvents);
}

void GameScene::playBestReached(const rules::BestReached&) {
    scheduleOnce(
        [this](float) {
            if (newRecordTimeline) newRecordTimeline->play(0, newRecordTimeline->getDuration(), false);
            playEffect("res/sound/reach_highscore.mp3");
        },
        1.0f, schedule_key::kBestReachedEffect);
}

void GameScene::playScore(int points, const TurnBefore& before, const rules::Events& events) {
    for (const rules::Event& e : events)
        if (const auto* best = std::get_if<rules::BestReached>(&e)) playBestReached(*best);
    // The roll-up counts what was really added, so the label never shows past the score.
    scoreToRoll = rules::saturatingAdd(scoreToRoll, model.score - before.score);
    if (scoreLabel) scoreLabel->setString(std::to_string(model.score));
    if (model.best != before.best && bestLabel) bestLabel->setString(std::to_string(model.best));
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
    if (scoreLabel) scoreLabel->setString(std::to_string(model.score - scoreToRoll));
}
