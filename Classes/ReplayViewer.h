// A replay played back in the real play scene, with its real animations and sounds: the
// game resumes on the replay's start, its rows are the replay's (handed to the model, never
// generated), and each action goes in through the scene's own entry points (a move through
// the touch path, an undo through the undo button's handler, a continue through the continue
// offer's accept), one every 0.8 s of game time, each once the board is at rest; a move the
// game made before its turn was over comes after as many steps of the turn, which wait for it. It runs on a
// ReplaySession, so nothing of the player's is read or written; the bar (ReplayBar) pauses,
// speeds up, starts over and leaves for the player's own game.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/rules/replay.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/ref.h"

class GameScene;
class ReplayBar;
class ReplaySession;

class ReplayViewer {
public:
    static ReplayViewer& instance();

    // An app calls this before it launches the game, with the code it was given. A code the
    // viewer takes (it decodes, and the rules allow its moves): true, and the launch that
    // follows plays it. Refused: false with `why` in one line; the player's own game is
    // launched as always, and shows that line once its play scene is up.
    bool open(const std::string& code, std::string& why);
    // The same for a replay at hand (tests).
    bool open(const rules::Replay& replay, std::string& why);
    // Ends a replay without launching anything (tools and tests that start over).
    void close();

    enum class Phase {
        Closed,           // no replay: the player's own game
        WaitingForScene,  // launched, the play scene not yet up
        Playing,
        Finished,  // its last action has played and the board is at rest (or the game ended)
        Stopped,   // the scene did not take an action as the rules did (stopReason says which)
    };
    Phase phase() const { return phase_; }
    bool isViewing() const { return phase_ != Phase::Closed; }
    int actionsPlayed() const { return next_; }
    int actionCount() const { return replay_ ? static_cast<int>(replay_->actions.size()) : 0; }
    const std::string& stopReason() const { return stopReason_; }
    // "replay: finished, score N", once the replay has finished.
    static std::string finishedLine(int score);

    // --- the bar's controls -----------------------------------------------------------------
    void setPaused(bool paused);
    bool isPaused() const { return paused_; }
    // 1, 2 or 4: game time runs that many times as fast as real time.
    void setSpeed(int factor);
    int speed() const { return speed_; }
    // The replay again from its start (a fresh launch on a fresh session).
    void playFromTheStart();
    // Leaves the replay for the player's own game, on the player's own store.
    void leaveForOwnGame();

    // Sees each line the viewer says (the finished line, a stop), besides the log.
    std::function<void(const std::string&)> lineObserver;
    // Told when the player leaves the replay for the own game (the page drops the code
    // from its address).
    std::function<void()> leftObserver;

    // The touch id the viewer's finger uses; no mouse, finger or key uses it.
    static constexpr int kTouchId = 0x7ffffff0;
    static constexpr double kSecondsPerAction = 0.8;
    // The board counts as at rest when nothing has moved for this long (the turn driver
    // ticks every 0.1 s, so a row filled by a fall is cleared within it).
    static constexpr double kRestSeconds = 0.25;
    // How long the sideways drag of a move takes.
    static constexpr double kDragSeconds = 0.25;
    // An action still not playable after this long stops the replay.
    static constexpr double kGiveUpSeconds = 60;

private:
    ReplayViewer() = default;
    void tick(float dt);
    void attach(GameScene& scene);
    void playNext(GameScene& scene, double dt);
    void stepDrag(GameScene& scene, double dt);
    void finish(GameScene& scene);
    void stop(const std::string& why);
    void say(const std::string& line);
    bool boardAtRest(const GameScene& scene) const;
    // The bar's pictures and status line as the viewer stands now.
    void refreshBar(const GameScene& scene);
    bool continueComesNext() const;
    // The next action is a move made after N steps of the turn, and the scene has run them
    // since the action before: the turn driver waits while it is made.
    bool holdsTheTurn(const GameScene& scene) const;
    int turnStepsSinceAction(const GameScene& scene) const;
    // Launches the app again (the viewer's own start or the player's game) on the next frame.
    void relaunch(bool ownGame);
    void beginSession();
    void scheduleTick();

    std::optional<rules::Replay> replay_;
    // Where the rules' re-play of it ends.
    rules::Grid expectedGrid_{};
    int expectedScore_ = 0;
    std::unique_ptr<ReplaySession> session_;
    engine::Ref<engine::Node> driver_;  // holds the per-frame tick; never in a scene
    engine::Ref<ReplayBar> bar_;  // in the scene
    // A relaunch is under way: the scene still running is the one going away.
    bool awaitingLoading_ = false;
    engine::Ref<engine::Node> guard_;
    std::string pendingNotice_;  // a refusal to show on the player's play scene
    std::string stopReason_;
    Phase phase_ = Phase::Closed;
    int next_ = 0;  // the next action to play
    // The scene's steps of the turn in all (its recorder counts them) when the last action
    // was played, or at the start.
    uint64_t stepsAtAction_ = 0;
    double sinceAction_ = 0;
    double atRestFor_ = 0;
    double waitingFor_ = 0;
    double readyFor_ = 0;
    bool paused_ = false;
    int speed_ = 1;
    // The move being dragged.
    struct Drag {
        bool active = false;
        engine::Vec2 from, to, at;
        double elapsed = 0;
        int row = 0;
        rules::RowPattern rowBefore{};
    } drag_;
};
