#include "Classes/ReplayViewer.h"

#include <algorithm>
#include <cmath>

#include "Classes/GameApp.h"
#include "Classes/GameScene.h"
#include "Classes/NetLogTool.h"
#include "Classes/ReplayBar.h"
#include "Classes/ReplaySession.h"
#include "Classes/rules/replay_code.h"
#include "Classes/rules/replay_play.h"
#include "engine/action.h"
#include "engine/content/text_label.h"
#include "engine/director.h"
#include "engine/log.h"

using namespace engine;

namespace {

constexpr const char* kTickKey = "replay_viewer";
// Above every layer of the play scene, popups and the result card included.
constexpr int kGuardZ = 5000;
constexpr int kBarZ = 5001;

bool anyRowFull(const rules::Grid& grid) {
    for (const auto& row : grid)
        if (std::all_of(row.begin(), row.end(), [](int cell) { return cell != 0; })) return true;
    return false;
}

Vec2 centreOf(const Node* node) {
    const Size s = node->getContentSize();
    return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

// A refusal's line over the player's own game, in the alerts' look, kept long enough to
// read (an alert floats away in 0.6 s).
constexpr float kRefusalSeconds = 5;
void showRefusal(GameScene& scene, const std::string& line) {
    auto label = TextLabel::create("This replay cannot be shown: " + line, "", 30);
    label->setName("replay_refusal");
    label->setOutline(Color3B{22, 26, 44}, 3);
    const View& view = Director::instance().view();
    label->setFitWidth(view.getVisibleSize().width - 48);
    label->setPosition(view.getVisibleOrigin() + Vec2(view.getVisibleSize().width / 2, view.getVisibleSize().height * 0.62f));
    scene.addChild(label.get(), kGuardZ);
    label->runAction(sequence(DelayTime::create(kRefusalSeconds), FadeTo::create(0.5f, 0), RemoveSelf::create(true)));
    if (scene.alertObserver) scene.alertObserver(label->getString());
}

std::string describe(const rules::ReplayAction& a) {
    switch (a.kind) {
        case rules::ReplayActionKind::Move:
            return "the move of row " + std::to_string(a.row) + " from column " + std::to_string(a.fromCol) + " to " + std::to_string(a.toCol);
        case rules::ReplayActionKind::MoveMidTurn:
            return "the move of row " + std::to_string(a.row) + " from column " + std::to_string(a.fromCol) + " to " + std::to_string(a.toCol) +
                   " after " + std::to_string(a.turnSteps) + " steps of the turn";
        case rules::ReplayActionKind::PickUp:
            return "the pick-up of row " + std::to_string(a.row) + ", column " + std::to_string(a.fromCol);
        case rules::ReplayActionKind::PickUpMidTurn:
            return "the pick-up of row " + std::to_string(a.row) + ", column " + std::to_string(a.fromCol) + " after " +
                   std::to_string(a.turnSteps) + " steps of the turn";
        case rules::ReplayActionKind::Undo: return "the undo";
        case rules::ReplayActionKind::UndoMidTurn: return "the undo after " + std::to_string(a.turnSteps) + " steps of the turn";
        case rules::ReplayActionKind::Continue: return "the continue";
        case rules::ReplayActionKind::Resume: return "the resume";
    }
    return "the action";
}

}  // namespace

ReplayViewer& ReplayViewer::instance() {
    static ReplayViewer* viewer = new ReplayViewer();  // lives for the process, as the app does
    return *viewer;
}

std::string ReplayViewer::finishedLine(int score) { return "replay: finished, score " + std::to_string(score); }

bool ReplayViewer::open(const std::string& code, std::string& why) {
    close();
    const rules::ReplayDecoding decoded = rules::decodeReplayCode(code);
    if (!decoded.replay) {
        why = decoded.refusal.line;
        log("replay: refused: %s", why.c_str());
        // Said over the player's own game, which launches as always.
        pendingNotice_ = why;
        scheduleTick();
        return false;
    }
    return open(*decoded.replay, why);
}

bool ReplayViewer::open(const rules::Replay& replay, std::string& why) {
    close();
    // Played on the rules first: a replay whose moves the rules refuse is not shown at all.
    const rules::ReplayOutcome outcome = rules::playReplay(replay);
    if (!outcome.ok) {
        why = outcome.refusal;
        log("replay: refused: %s", why.c_str());
        pendingNotice_ = why;
        scheduleTick();
        return false;
    }
    why.clear();
    replay_ = replay;
    expectedGrid_ = outcome.final.grid;
    expectedScore_ = outcome.final.score;
    beginSession();
    phase_ = Phase::WaitingForScene;
    scheduleTick();
    return true;
}

void ReplayViewer::close() {
    if (drag_.active) Director::instance().touchDispatcher().touchCancelled(kTouchId, drag_.at);
    drag_ = {};
    if (bar_) bar_->removeFromParent();
    bar_.reset();
    if (guard_) guard_->removeFromParent();
    guard_.reset();
    awaitingLoading_ = false;
    if (driver_) Director::instance().scheduler().unschedule(driver_.get(), kTickKey);
    session_.reset();
    replay_.reset();
    pendingNotice_.clear();
    stopReason_.clear();
    phase_ = Phase::Closed;
    next_ = 0;
    sinceAction_ = atRestFor_ = readyFor_ = waitingFor_ = 0;
    paused_ = false;
    speed_ = 1;
    Director::instance().setTimeScale(1);
}

void ReplayViewer::beginSession() {
    session_.reset();  // the player's services back first, so the new session keeps those
    session_ = std::make_unique<ReplaySession>(*replay_, [this] { return continueComesNext(); });
}

void ReplayViewer::scheduleTick() {
    if (!driver_) driver_ = Node::create();
    Director::instance().scheduler().schedule(driver_.get(), kTickKey, [this](float dt) { tick(dt); }, 0, false);
}

bool ReplayViewer::continueComesNext() const {
    return replay_ && next_ < actionCount() && replay_->actions[static_cast<size_t>(next_)].kind == rules::ReplayActionKind::Continue;
}

int ReplayViewer::turnStepsSinceAction(const GameScene& scene) const {
    return static_cast<int>(scene.replayRecorder.stepsInAll() - stepsAtAction_);
}

bool ReplayViewer::holdsTheTurn(const GameScene& scene) const {
    if (phase_ != Phase::Playing || !replay_ || next_ >= actionCount()) return false;
    const rules::ReplayAction& action = replay_->actions[static_cast<size_t>(next_)];
    return action.isMidTurn() && turnStepsSinceAction(scene) >= action.turnSteps;
}

bool ReplayViewer::boardAtRest(const GameScene& scene) const {
    if (scene.pressingBlock || scene.gameIsBusy() || scene.addingRow || scene.isPaused) return false;
    // A full row is cleared at the turn driver's next tick; a full board ends the game there.
    if (anyRowFull(scene.map)) return false;
    if (scene.gameState == Playing && scene.getEmptyRowCount() == 0) return false;
    return true;
}

void ReplayViewer::tick(float dt) {
    Director& director = Director::instance();
    GameScene* scene = pGameScene && director.getRunningScene() == pGameScene ? pGameScene : nullptr;
    if (!pendingNotice_.empty()) {
        if (scene) {
            showRefusal(*scene, pendingNotice_);
            pendingNotice_.clear();
            if (phase_ == Phase::Closed) director.scheduler().unschedule(driver_.get(), kTickKey);
        }
        return;
    }
    if (awaitingLoading_) {
        if (scene) return;  // still the play scene that is going away
        awaitingLoading_ = false;
    }
    if (!scene || !replay_) return;
    if (phase_ == Phase::WaitingForScene) {
        if (scene->gameState == Playing) attach(*scene);
        return;
    }
    if (phase_ == Phase::Playing) {
        if (drag_.active) {
            stepDrag(*scene, dt);
        } else {
            sinceAction_ += dt;
            waitingFor_ += dt;
            atRestFor_ = boardAtRest(*scene) ? atRestFor_ + dt : 0;
            if (next_ >= actionCount()) {
                // The end: at rest in play, or the game over (no continue follows, so the game
                // ends for good at once).
                if (scene->gameState == Over || atRestFor_ >= kRestSeconds) finish(*scene);
            } else {
                playNext(*scene, dt);
            }
            if (phase_ == Phase::Playing && waitingFor_ > kGiveUpSeconds)
                stop(next_ < actionCount() ? "replay: stopped: " + describe(replay_->actions[static_cast<size_t>(next_)]) + " (action " +
                                                 std::to_string(next_ + 1) + ") never found the game ready for it"
                                           : std::string("replay: stopped: the board never came to rest after the last action"));
        }
    }
    refreshBar(*scene);
}

void ReplayViewer::refreshBar(const GameScene& scene) {
    if (!bar_) return;
    std::string status = "REPLAY  \u00b7  ";
    if (phase_ == Phase::Finished) status += "finished: score " + std::to_string(scene.score);
    else if (phase_ == Phase::Stopped) status += "stopped";
    else status += (paused_ ? "paused at step " : "step ") + std::to_string(next_) + " of " + std::to_string(actionCount());
    bar_->show(paused_, speed_, status);
}

void ReplayViewer::attach(GameScene& scene) {
    // The scene resumed the start from the run's store; what a saved game does not keep
    // comes from the replay.
    rules::Game& model = scene.model;
    const rules::Game begun = rules::gameAtReplayStart(*replay_);
    model.roundCount = begun.roundCount;
    model.hardMode = begun.hardMode;
    model.lastPatternIndex = begun.lastPatternIndex;
    model.fixedMode = begun.fixedMode;
    model.fixedGroup = begun.fixedGroup;
    model.fixedIndex = begun.fixedIndex;
    model.fixedCount = begun.fixedCount;
    model.fixedChance = begun.fixedChance;
    model.continueCount = begun.continueCount;
    model.preview = begun.preview;
    // Its rows are the replay's, never generated: past the last one nothing is dealt.
    model.givenRows = rules::GivenRows{};
    model.givenRows.rows = replay_->rowsDealt;
    model.givenRows.only = true;
    scene.showPreview();

    const View& view = Director::instance().view();
    guard_ = Node::create();
    guard_->setName("replay_guard");
    auto listener = TouchListener::create();
    // Every touch but the viewer's own ends here: the replay is watched, not played.
    listener->onBegan = [](Touch& t) { return t.id != kTouchId; };
    listener->swallowTouches = true;
    Director::instance().touchDispatcher().addListener(listener, guard_.get());
    scene.addChild(guard_.get(), kGuardZ);

    Ref<ReplayBar> bar = ReplayBar::create(ReplayBar::Controls{
        .pauseOrPlay = [this] { setPaused(!paused_); },
        .speed = [this](int factor) { setSpeed(factor); },
        .fromTheStart = [this] { playFromTheStart(); },
        .play = [this] { leaveForOwnGame(); },
    });
    const float boardTop = scene.geometry.boardRect.origin.y + scene.geometry.boardRect.size.height;
    bar->layOut(view.getVisibleOrigin(), view.getVisibleSize(), boardTop + 45);
    scene.addChild(bar.get(), kBarZ);
    bar_ = bar;

    // The steps of the first turn count from the start, also those run before this frame.
    stepsAtAction_ = scene.replayRecorder.stepsInAll() - static_cast<uint64_t>(scene.replayRecorder.turnSteps());
    scene.holdTurn = [this, &scene] { return holdsTheTurn(scene); };

    phase_ = Phase::Playing;
    next_ = 0;
    sinceAction_ = atRestFor_ = readyFor_ = waitingFor_ = 0;
    Director::instance().setTimeScale(paused_ ? 0 : speed_);
}

void ReplayViewer::playNext(GameScene& scene, double dt) {
    const rules::ReplayAction& action = replay_->actions[static_cast<size_t>(next_)];
    const bool isContinue = action.kind == rules::ReplayActionKind::Continue;
    const auto failed = [&] { return "replay: stopped: " + describe(action) + " (action " + std::to_string(next_ + 1) + ") "; };
    const bool midTurn = action.isMidTurn();
    if (midTurn && turnStepsSinceAction(scene) > action.turnSteps) {
        stop(failed() + "came too late: the turn had run " + std::to_string(turnStepsSinceAction(scene)) + " steps");
        return;
    }
    // A move or an undo once the board is at rest in play; a continue once its offer is up;
    // a move made before the turn was over once its steps have run (the turn then waits for
    // it) and the scene takes a touch.
    const bool ready = isContinue ? scene.gameState == Over && scene.continueShowing.isArmed() && scene.continueLayer
                       : midTurn  ? scene.gameState == Playing && turnStepsSinceAction(scene) == action.turnSteps && !scene.isBusy() &&
                                       !scene.isPaused && !scene.pressingBlock
                                  : scene.gameState == Playing && atRestFor_ >= kRestSeconds;
    readyFor_ = ready ? readyFor_ + dt : 0;
    if (!ready || sinceAction_ < kSecondsPerAction) return;
    if (isContinue && readyFor_ < kSecondsPerAction) return;  // the offer has come in

    TouchDispatcher& touch = Director::instance().touchDispatcher();
    switch (action.kind) {
        case rules::ReplayActionKind::Move:
        case rules::ReplayActionKind::MoveMidTurn: {
            const auto& cells = scene.geometry.cellPos[static_cast<size_t>(action.row)];
            drag_ = {};
            drag_.from = cells[static_cast<size_t>(action.fromCol)];
            drag_.to = drag_.from + Vec2(static_cast<float>(action.toCol - action.fromCol) * rules::kCellSize, 0);
            drag_.at = drag_.from;
            drag_.row = action.row;
            drag_.rowBefore = scene.map[static_cast<size_t>(action.row)];
            touch.touchBegan(kTouchId, drag_.from);
            if (!scene.pressingBlock) {
                touch.touchEnded(kTouchId, drag_.from);
                stop(failed() + "found no block to pick up there");
                return;
            }
            drag_.active = true;
            break;
        }
        case rules::ReplayActionKind::PickUp:
        case rules::ReplayActionKind::PickUpMidTurn: {
            // A finger pressed on the block and lifted where it was: no move.
            const Vec2 at = scene.geometry.cellPos[static_cast<size_t>(action.row)][static_cast<size_t>(action.fromCol)];
            touch.touchBegan(kTouchId, at);
            const bool taken = scene.pressingBlock != nullptr;
            touch.touchEnded(kTouchId, at);
            if (!taken) {
                stop(failed() + "found no block to pick up there");
                return;
            }
            break;
        }
        case rules::ReplayActionKind::Undo:
        case rules::ReplayActionKind::UndoMidTurn: {
            // The run has no items of its own: each undo the player made gets its item.
            if (scene.backNum < 1) {
                scene.backNum = 1;
                scene.setBackNum(1);
            }
            scene.backPressed();
            if (!scene.lastStepUsed) {
                stop(failed() + "was not taken by the game");
                return;
            }
            break;
        }
        case rules::ReplayActionKind::Continue: {
            Node* accept = GameScene::findNode(scene.continueLayer, "Button_playad");
            if (accept) {
                const Vec2 at = centreOf(accept);
                touch.touchBegan(kTouchId, at);
                touch.touchEnded(kTouchId, at);
            }
            if (!accept || scene.continueShowing.isArmed()) {
                stop(failed() + "could not accept the continue offer");
                return;
            }
            break;
        }
        case rules::ReplayActionKind::Resume: {
            // The app was started again on the saved game here: the board stays, the counters
            // go as a start sets them (the rows are the replay's whatever library is chosen).
            rules::Events events;
            rules::resumeAsTheSetupDoes(scene.model, scene.random, events);
            break;
        }
    }
    ++next_;
    // A move's drag holds the turn (the scene runs no step while a block is held), so its
    // steps count from here as well as from the release.
    stepsAtAction_ = scene.replayRecorder.stepsInAll();
    sinceAction_ = atRestFor_ = readyFor_ = waitingFor_ = 0;
}

void ReplayViewer::stepDrag(GameScene& scene, double dt) {
    TouchDispatcher& touch = Director::instance().touchDispatcher();
    drag_.elapsed += dt;
    const double t = std::min(1.0, drag_.elapsed / kDragSeconds);
    const double eased = t * t * (3 - 2 * t);
    const float targetX = drag_.from.x + static_cast<float>((drag_.to.x - drag_.from.x) * eased);
    // A finger's moves of at most a quarter cell, as the runner drags.
    const float quarter = rules::kCellSize / 4;
    while (std::abs(targetX - drag_.at.x) > quarter) {
        drag_.at.x += targetX > drag_.at.x ? quarter : -quarter;
        touch.touchMoved(kTouchId, drag_.at);
    }
    drag_.at.x = targetX;
    touch.touchMoved(kTouchId, drag_.at);
    if (t < 1) return;
    touch.touchEnded(kTouchId, drag_.to);
    drag_.active = false;
    if (scene.map[static_cast<size_t>(drag_.row)] == drag_.rowBefore)
        stop("replay: stopped: the move of action " + std::to_string(next_) + " was not taken by the game");
}

void ReplayViewer::finish(GameScene& scene) {
    // The scene must end where the rules' re-play ended; anything else is a fault to name.
    if (scene.map != expectedGrid_ || scene.score != expectedScore_) {
        stop("replay: stopped: the game ended on score " + std::to_string(scene.score) + (scene.map != expectedGrid_ ? " and another board" : "") +
             ", where the rules' re-play ends on score " + std::to_string(expectedScore_));
        return;
    }
    phase_ = Phase::Finished;
    say(finishedLine(scene.score));
}

void ReplayViewer::stop(const std::string& why) {
    phase_ = Phase::Stopped;
    stopReason_ = why;
    say(why);
}

void ReplayViewer::say(const std::string& line) {
    log("%s", line.c_str());
    if (lineObserver) lineObserver(line);
}

void ReplayViewer::setPaused(bool paused) {
    paused_ = paused;
    Director::instance().setTimeScale(paused_ ? 0 : speed_);
    // No frame runs while paused: the bar says so now.
    if (pGameScene && phase_ != Phase::Closed) refreshBar(*pGameScene);
}

void ReplayViewer::setSpeed(int factor) {
    speed_ = factor == 2 || factor == 4 ? factor : 1;
    Director::instance().setTimeScale(paused_ ? 0 : speed_);
    if (pGameScene && phase_ != Phase::Closed) refreshBar(*pGameScene);
}

void ReplayViewer::playFromTheStart() {
    if (!replay_) return;
    relaunch(false);
}

void ReplayViewer::leaveForOwnGame() {
    if (!replay_) return;
    relaunch(true);
    if (leftObserver) leftObserver();
}

void ReplayViewer::relaunch(bool ownGame) {
    // Frames must run for the launch to happen.
    paused_ = false;
    Director::instance().setTimeScale(ownGame ? 1 : speed_);
    if (drag_.active) Director::instance().touchDispatcher().touchCancelled(kTouchId, drag_.at);
    drag_ = {};
    phase_ = ownGame ? Phase::Closed : Phase::WaitingForScene;
    next_ = 0;
    sinceAction_ = atRestFor_ = readyFor_ = waitingFor_ = 0;
    // Out of the button's handler and the frame: the scene it belongs to is about to go.
    Director::instance().postToMainThread([this, ownGame] {
        if (bar_) bar_->removeFromParent();
        bar_.reset();
        if (guard_) guard_->removeFromParent();
        guard_.reset();
        awaitingLoading_ = true;
        if (ownGame) {
            session_.reset();
            replay_.reset();
            speed_ = 1;
            if (driver_) Director::instance().scheduler().unschedule(driver_.get(), kTickKey);
        } else {
            beginSession();
        }
        GameApp* app = GameApp::getInstance();
        const Size frame = Director::instance().view().getFrameSize();
        app->reset();
        NetLogTool::resetInstance();
        app->applicationDidFinishLaunching(frame);
    });
}
