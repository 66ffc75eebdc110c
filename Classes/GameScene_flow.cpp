// Game flow: the state machine with the tutorial steps, the best score, the end of a game
// with its continue offer, the host's answers to rewarded videos, and a new game.
#include <algorithm>
#include <climits>

#include "Classes/GameApp.h"
#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "Classes/NetLogTool.h"
#include "Classes/ScheduleKeys.h"
#include "Classes/rules/settings_keys.h"
#include "Classes/rules/stored_counts.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/services.h"
#include "engine/settings_store.h"
#include "engine/wall_clock.h"

using namespace engine;
using rules::kCellSize;
using rules::kHalfCell;

namespace {
constexpr int kFingerTag = 1000;
// Which game ended on the best score asks for a rating: the third.
constexpr int kRecordGameAskingForRating = 3;

SettingsStore& settings() { return Services::instance().settings(); }

void storeInt(const char* key, int value) { settings().setInt(key, value); }
void storeFlag(const char* key, bool value) { settings().setBool(key, value); }
// Every integer the flow reads is a count or a score: never below 0.
int readCount(const char* key) { return rules::storedCount(settings().getInt(key, 0)); }

void showNode(Node* root, const char* name, bool visible) {
    if (Node* n = GameScene::findNode(root, name)) n->setVisible(visible);
}

Ref<Action> fingerLoop(Vec2 by) {
    return RepeatForever::create(sequence(MoveBy::create(1.0f, by), MoveBy::create(0.01f, Vec2() - by)));
}
}  // namespace

// --- state machine ------------------------------------------------------------------------

GameScene::Busy GameScene::busyState() const {
    if (isBreakingActionRunning || addingRow || isRelifing) return Busy::Effect;
    return blocksIsRunningAction() ? Busy::Moving : Busy::No;
}

bool GameScene::gameIsBusy() const { return isBusy() || model.rowPending || model.twoRowsPending; }

void GameScene::changeGameState(GameState state) {
    gameState = state;
    addRowPending = false;
    addTwoRowsPending = false;
    model.lateRowDue = false;
    addingRow = false;
    unschedule(schedule_key::kSecondOfTwoRows);
    unschedule(schedule_key::kUnusedExtraRow);
    unschedule(schedule_key::kRowAfterLoneRow);
    if (hintArrow) {
        hintArrow->setVisible(false);
        hintArrow->stopAllActions();
    }
    Node* finger = getChildByTag(kFingerTag);
    switch (state) {
        case TutorialStep1:
            gameState = Waiting;
            scheduleOnce([this](float) { tutorialStep1(); }, 1.8f, schedule_key::kTutorialStep1);
            break;
        case TutorialStep2:
            gameState = Waiting;
            pendingRows = 5;
            if (finger) {
                finger->stopAllActions();
                finger->setVisible(false);
                showNode(rootNode, "mask_2h_1", false);
                scheduleOnce([this](float) { tutorialStep2(); }, 2.2f, schedule_key::kTutorialStep2);
            }
            break;
        case TutorialStep3:
            pendingRows = 1;
            if (finger) {
                gameState = Waiting;
                finger->stopAllActions();
                finger->setVisible(false);
                showNode(rootNode, "mask_3h_2", false);
                scheduleOnce([this](float) { tutorialStep3(); }, 2.6f, schedule_key::kTutorialStep3);
            }
            break;
        case Playing:
            if (finger) {
                finger->stopAllActions();
                finger->removeFromParent();
                showNode(rootNode, "mask_2h_1", false);
                showNode(rootNode, "mask_3h_2", false);
            }
            if (!tutorialFinished) {
                tutorialFinished = true;
                finishTutorial();
            }
            break;
        default:
            break;
    }
}

void GameScene::finishTutorial() {
    replayRecorder.beginGame();
    storeFlag(rules::keys::tutorialFinished, true);
    showBanner();
    // The tutorial showed a best of 0; play goes on against the real one.
    highScore = storedHighScore();
    if (bestLabel) bestLabel->setString(std::to_string(highScore));
}

void GameScene::tutorialStep1() {
    initBlock();
    Ref<Sprite> finger = pictureSprite("res/csb/finger.png");
    finger->setAnchorPoint(Vec2(0, 1));
    finger->setPosition(geometry.cellPos[1][1]);
    addChild(finger.get(), 600, kFingerTag);
    finger->runAction(fingerLoop(geometry.cellPos[1][3] - geometry.cellPos[1][1]));
    showNode(rootNode, "mask_2h_1", true);
    showNode(rootNode, "mask_3h_2", false);
    if (Node* mask = findNode(rootNode, "mask_2h_1")) mask->setScaleX(-1);
    gameState = TutorialStep1;
    tipUser();
}

void GameScene::tutorialStep2() {
    if (Node* finger = getChildByTag(kFingerTag)) {
        finger->setVisible(true);
        finger->setPosition(geometry.cellPos[4][4] + Vec2(kHalfCell, 0));
        finger->runAction(fingerLoop(Vec2(-kCellSize, 0)));
    }
    showNode(rootNode, "mask_3h_2", true);
    gameState = TutorialStep2;
    tipUser();
}

void GameScene::tutorialStep3() {
    if (Node* finger = getChildByTag(kFingerTag)) {
        finger->setVisible(true);
        finger->setPosition(geometry.cellPos[0][0]);
        finger->runAction(fingerLoop(Vec2(2 * kCellSize, 0)));
        showNode(rootNode, "mask_2h_1", true);
    }
    gameState = TutorialStep3;
    tipUser();
}

// --- the best score ---------------------------------------------------------------------------

// The tutorial plays with a best of 0 in memory; what is stored is never written lower.
int GameScene::storedHighScore() const { return std::max(readCount(rules::keys::highScore), highScore); }

void GameScene::storeHighScore() { storeInt(rules::keys::highScore, storedHighScore()); }

int GameScene::getGameOverCount() const { return readCount(rules::keys::gameoverCount); }

// --- the end of a game ---------------------------------------------------------------------------

void GameScene::gameOver() {
    log("GameScene::gameOver()");
    gameState = Over;
    reportHighScoreToGameCenter(highScore);
    // The best, the counts of a final end and the first-offer flag are one change.
    SettingsStore::Batch batch(settings());
    storeHighScore();
    if (continueCount >= rules::kMaxContinues || !isRewardedReady()) {
        realOver(true);
    } else if (hasShowedRewarded) {
        continueShowing.arm();
        if (continueTimeline) continueTimeline->playAnimation("countdown", false);
        playEffect("res/sound/continue_show.mp3");
    } else {
        hasShowedRewarded = true;
        storeFlag(rules::keys::hasShowedRewarded, true);
        showContinueFirstTime();
    }
}

void GameScene::reLife() {
    syncModelPhase();
    modelEvents.clear();
    // One continue per end: a second answer to the same offer (a host that continues at once
    // and then reports the video too) takes nothing more.
    if (!model.continueGame(modelEvents)) return;
    tellObserver(modelEvents);
    replayRecorder.continueTaken();
    isRelifing = true;
    gameState = Playing;
    for (const rules::Event& e : modelEvents)
        if (const auto* continued = std::get_if<rules::Continued>(&e)) playContinued(*continued);
}

void GameScene::playContinued(const rules::Continued& continued) {
    // The cleared rows' blocks blink for a second and go.
    for (const int id : continued.removed) {
        Block* b = spriteOf(id);
        if (!b) continue;
        b->runAction(RepeatForever::create(Blink::create(2.0f, 1)));
        b->scheduleOnce([b](float) { b->eliminate(); }, 1.0f, schedule_key::kBlockBlinksAway);
        removeBlock(b);
    }
    if (!isMuteEffect) scheduleOnce([this](float) { playEffect("res/sound/block_eliminate_1.mp3"); }, 1.0f, schedule_key::kClearSound);
    scheduleOnce([this](float) { isRelifing = false; }, 1.01f, schedule_key::kContinueEnds);
}

void GameScene::realOver(bool allowInterstitial) {
    gameEndTime = wallClock().nowSeconds();
    SettingsStore::Batch batch(settings());  // both counts of this end and the ended game, or none
    const int finished = rules::saturatingAdd(readCount(rules::keys::gameoverCount), 1);
    storeInt(rules::keys::gameoverCount, finished);
    // Stored as ended at once: a kill on the result screen must not end this game again at
    // the next start (a second count, a second record).
    saveEndedGame();
    const int64_t played = secondsBetween(gameStartMonotonic, wallClock().monotonicSeconds());
    NetLogTool::getInstance()->logDie(score, static_cast<int>(std::min<int64_t>(played, INT32_MAX)));
    logUmengEvent("inner_ad_show");
    // Its own list: the end may come while the turn's events are being played.
    rules::Events ended;
    syncModelPhase();
    // The end is final here (no continue takes it back): the score goes with its replay. The
    // tutorial records no replay, so it claims nothing.
    if (model.endGame(ended) && replayRecorder.isRecording())
        NetLogTool::getInstance()->sendScore(replayRecorder.code(), score);
    tellObserver(ended);

    if (resultLayer) {
        resultLayer->setVisible(true);
        if (auto* l = dynamic_cast<Label*>(findNode(resultLayer, "text_score"))) l->setString(std::to_string(score));
        if (auto* l = dynamic_cast<Label*>(findNode(resultLayer, "text_best"))) l->setString(std::to_string(highScore));
    }
    for (auto& ref : blocks) {
        Block* b = ref.get();
        b->removeAllChildren();
        b->cellMarkers.clear();
        b->crackSprite = nullptr;
        const float wait = static_cast<float>(b->row) * 0.1f;
        b->turnGray(wait + 0.1f);
        b->scheduleOnce(
            [b](float) {
                b->spin = static_cast<float>(randomInt(-240, 240));
                b->scheduleUpdate();
            },
            wait + 1.2f, schedule_key::kBlockFallsAway);
    }
    for (Sprite* s : previewSprites) s->setVisible(false);
    if (backNudgeTimeline) backNudgeTimeline->play(0, 0, false);
    if (tipNudgeTimeline) tipNudgeTimeline->play(0, 0, false);
    unschedule(schedule_key::kIdleHint);

    scheduleOnce([this](float) { if (mainTimeline) mainTimeline->playAnimation("game_end", false); }, 3.5f, schedule_key::kHeadBarLeaves);
    scheduleOnce(
        [this](float) {
            Node* record = resultLayer ? findNode(resultLayer, "record") : nullptr;
            if (record) record->setVisible(score == highScore);
            if (resultTimeline) resultTimeline->playAnimation("entrance", false);
            resultShowing.arm();
            overRollTime = 0;
            schedule([this](float dt) { flushOverScore(dt); }, 1.0f / 60, schedule_key::kScoreCountUp);
            if (!isMuteEffect) overRollSoundId = Services::instance().audio().playEffect("res/sound/score.mp3", true);
        },
        4.5f, schedule_key::kResultComesIn);

    // The third game that ends on the best asks for a rating, and the request takes the place
    // of the game-over ad, the music's stop and the end's sounds.
    if (score == highScore && countRecordGame() == kRecordGameAskingForRating) {
        rateShowing.arm();
        if (rateTimeline) rateTimeline->playAnimation("in", false);
        return;
    }
    endWithAdAndSounds(allowInterstitial);
}

int GameScene::countRecordGame() {
    const int count = rules::saturatingAdd(readCount(rules::keys::highScoreCount), 1);
    storeInt(rules::keys::highScoreCount, count);
    return count;
}

void GameScene::endWithAdAndSounds(bool allowInterstitial) {
    scheduleOnce(
        [this, allowInterstitial](float) {
            if (allowInterstitial) showGameOverAd();
        },
        2.3f, schedule_key::kGameOverAd);
    Services::instance().audio().stopMusic(true);
    if (!isMuteEffect) {
        playEffect("res/sound/gameover.mp3");
        if (score == highScore)
            scheduleOnce([this](float) { playEffect("res/sound/gameover_high_score.mp3"); }, 5.0f, schedule_key::kHighScoreSound);
    }
}

void GameScene::flushOverScore(float dt) {
    overRollTime += dt;
    int shown;
    if (overRollTime >= 1.5f) {
        unschedule(schedule_key::kScoreCountUp);
        if (!isMuteEffect) Services::instance().audio().stopEffect(overRollSoundId);
        shown = score;
    } else {
        shown = static_cast<int>(static_cast<float>(score) * (overRollTime / 1.5f));
    }
    if (auto* l = resultLayer ? dynamic_cast<Label*>(findNode(resultLayer, "text_score")) : nullptr)
        l->setString(std::to_string(shown));
}

void GameScene::rewardedClosed(bool earned) {
    log(earned ? "===: GameScene::rewardedClosed true 奖励玩家钱" : "===: GameScene::rewardedClosed false 不用奖励玩家");
    switch (rewardPurpose) {
        case RewardPurpose::UndoRefill:
            if (earned) refillItem(backNum, rules::keys::itemReturn, &GameScene::setBackNum, 0, 150);
            break;
        case RewardPurpose::HintRefill:
            if (earned) refillItem(tipsNum, rules::keys::itemTip, &GameScene::setTipsNum, 150, 300);
            break;
        case RewardPurpose::Continue:
            if (continueTimeline) continueTimeline->playAnimation("exit", false);
            if (earned) reLife();
            break;
        case RewardPurpose::FirstTimeContinue:
            if (earned)
                reLife();
            else
                realOver(true);
            break;
        case RewardPurpose::None:
            break;
    }
}

// Three more of an item, five at the most, stored and on its badge, and the notice of it.
void GameScene::refillItem(int& count, const char* key, void (GameScene::*showCount)(int), int noticeFrom, int noticeTo) {
    count = std::min(rules::saturatingAdd(count, 3), 5);
    storeInt(key, count);
    (this->*showCount)(count);
    showRewardNotice(noticeFrom, noticeTo);
}

// The notice is shown for as long as its frames play: a reward the player never sees is
// no reward.
void GameScene::showRewardNotice(int from, int to) {
    if (!rewardTimeline) return;
    if (rewardLayer) {
        rewardLayer->setVisible(true);
        scheduleOnce([this](float) { rewardLayer->setVisible(false); }, static_cast<float>(to - from) / 60.0f, schedule_key::kRewardNoticeHides);
    }
    rewardTimeline->play(from, to, false);
}

// A new game leaves nothing of the ended one pending: a restart from the pause panel while
// the end runs would otherwise see the old result card, sounds and ad checks arrive later.
void GameScene::cancelGameEnd() {
    for (const char* key : {schedule_key::kHeadBarLeaves, schedule_key::kResultComesIn, schedule_key::kGameOverAd, schedule_key::kHighScoreSound})
        unschedule(key);
    if (isScheduled(schedule_key::kScoreCountUp)) {
        unschedule(schedule_key::kScoreCountUp);
        if (!isMuteEffect) Services::instance().audio().stopEffect(overRollSoundId);
    }
    // A video asked for to continue the ended game grants nothing to the new one.
    if (rewardPurpose == RewardPurpose::Continue || rewardPurpose == RewardPurpose::FirstTimeContinue) rewardPurpose = RewardPurpose::None;
    if (continueShowing.isArmed() && continueTimeline) continueTimeline->play(0, 0, false);
    continueShowing.disarm();
    if (continueFirstTimeShowing.isArmed() && continueFirstTimeTimeline) continueFirstTimeTimeline->playAnimation("out", false);
    continueFirstTimeShowing.disarm();
    if (rateShowing.isArmed() && rateTimeline) rateTimeline->play(0, 0, false);
    rateShowing.disarm();
    pauseShowing.disarm();
}

void GameScene::takeDownHint() {
    hintShown = false;
    if (hintArrow) {
        hintArrow->stopAllActions();
        hintArrow->setVisible(false);
    }
    if (hintTarget) hintTarget->setVisible(false);
}

// This game's result card is on screen or on its way in: only then does a new game play its
// exit. A card left by an earlier game has gone already and must not be replayed.
bool GameScene::resultCardIsIn() const {
    if (!resultLayer || !resultTimeline || !resultLayer->isVisible()) return false;
    const int frame = resultTimeline->getCurrentFrame();
    const int lastOfEntrance = 270;
    if (resultTimeline->isPlaying()) return resultTimeline->getEndFrame() <= lastOfEntrance;
    return frame > 0 && frame <= lastOfEntrance;
}

void GameScene::restart() {
    const bool resultStillToCome = isScheduled(schedule_key::kResultComesIn);
    const bool resultIsIn = resultCardIsIn();
    cancelGameEnd();
    takeDownHint();
    forgetHeldBlock();
    isPaused = false;
    gameStartTime = wallClock().nowSeconds();
    gameStartMonotonic = wallClock().monotonicSeconds();
    if (mainTimeline) mainTimeline->playAnimation("entrance", false);
    canPlayAlarm = true;
    unschedule(schedule_key::kAlarmRearm);
    // The danger warning belongs to the board it warned about.
    if (warningTimeline) warningTimeline->play(0, 0, false);
    while (!blocks.empty()) {
        Ref<Block> first = blocks.front();
        first->removeFromParent(true);
        blocks.erase(blocks.begin());
    }
    blockSprites.clear();
    for (Sprite* s : previewSprites) s->setVisible(true);
    showPreview();  // only the first cell of each block carries a picture
    if (scoreLabel) scoreLabel->setString("0");
    scoreToRoll = 0;
    // The model's new game: an empty board, no score, chain or continues, the round counted
    // and the library chosen for it.
    const int round = countRound();
    syncModelPhase();
    modelEvents.clear();
    model.newGame(round, random, modelEvents);
    tellObserver(modelEvents);
    recordNewGame();
    // The end of the game stopped the music; a new game brings it back unless it is off.
    // Music still playing (a restart mid-game, or after the rating request) goes on as it is.
    AudioService& audio = Services::instance().audio();
    if (!isMuteMusic && !audio.isMusicPlaying()) audio.playMusic("res/sound/background.mp3", true);
    if (gameState == Over) {
        gameState = Playing;
        if (resultStillToCome) {
            // The card never came in: it goes without an exit.
            if (resultTimeline) resultTimeline->play(0, 0, false);
            if (resultLayer) resultLayer->setVisible(false);
        } else {
            if (resultTimeline) resultTimeline->playAnimation("exit", false);
            // A card left by an earlier game has gone already: its exit is not shown again.
            if (!resultIsIn && resultLayer) resultLayer->setVisible(false);
        }
    }
    resultShowing.disarm();
}
