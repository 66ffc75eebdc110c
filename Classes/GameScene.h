// The play scene: the game's rules state in its model (grid, scores, turn flags, row
// generator), the blocks' sprites, the items, and the nodes it shows them with. Its methods are split by concern over GameScene_*.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Classes/AdPurposes.h"
#include "Classes/Block.h"
#include "Classes/OncePerShowing.h"
#include "Classes/rules/board_geometry.h"
#include "Classes/rules/game.h"
#include "Classes/rules/grid.h"
#include "Classes/rules/moves.h"
#include "Classes/rules/replay_recorder.h"
#include "engine/label.h"
#include "engine/sprite.h"
#include "engine/timeline.h"
#include "engine/touch.h"

namespace engine {
class Button;
class ParticleSystem;
}  // namespace engine

// The rules' numbers from the engine's shared generator, the stream every other draw of the
// game comes from too.
class SharedRandom : public rules::RandomSource {
public:
    int draw(int lo, int hi) override;
};

enum GameState {
    Waiting = 0,
    TutorialStep1 = 1,
    TutorialStep2 = 2,
    TutorialStep3 = 3,
    Playing = 6,
    Over = 7,
};

class GameScene : public engine::Scene {
public:
    static engine::Ref<GameScene> create() { return engine::make<GameScene>(); }
    GameScene();
    ~GameScene() override;

    // --- assembly ---------------------------------------------------------------
    bool setUpScene();
    void initMap();
    void initData();
    // Fits the main layout's corner anchors and background to the visible area.
    void adapt();
    // A hook for later screens; does nothing.
    void initUI();
    // Wires the four promotion tap areas of the result layer.
    void bindNeiTuiButtons();
    // The entry hook: the banner and the loading-ad check (tutorial finished), the music
    // unless it is off.
    void onEnter() override;
    // Depth-first by name: one level of children before descending, child by child.
    static engine::Node* findNode(engine::Node* root, const std::string& name);
    // The same search, for the first node of that name that `accept` takes (tools use it to
    // find the button of a name that is on screen).
    static engine::Node* findNode(engine::Node* root, const std::string& name, const std::function<bool(engine::Node*)>& accept);

    // --- grid and blocks ----------------------------------------------------------
    void initBlock();
    // A block sprite made now: it takes the next drift of the shared stream, at the moment
    // the model draws a new block's drift.
    static engine::Ref<Block> newBlock(int width, int colour);
    // The sprite of one of the model's blocks: its id, row, column, width, colour, break mark
    // and drift, known by its id from now on (not yet on the board nor in `blocks`).
    engine::Ref<Block> makeBlockSprite(const rules::GameBlock& block);
    // The sprite drawing the model's block of that id; null for none.
    Block* spriteOf(int blockId) const;
    int getMaxRow() const;
    int getEmptyRowCount() const;
    bool blocksIsRunningAction() const;
    // getMapPosition: the cell containing a scene point, (-1, -1) outside the board.
    rules::CellIndex getMapPosition(engine::Vec2 point) const;
    // Where a block's sprite shows its i-th cell, in scene space: the view's place of it
    // (a drag, a fall on its way), never the model's.
    engine::Vec2 spriteCellPosition(const Block* block, size_t i) const;
    // The cell under the sprite's leftmost cell.
    rules::CellIndex spriteCell(const Block* block) const;
    // The rectangle of width x one cell centred on the block's position.
    static engine::Rect blockBounds(const Block* block);

    // --- sliding --------------------------------------------------------------------
    bool onTouchBegan(engine::Touch& touch);
    void onTouchMoved(engine::Touch& touch);
    void onTouchEnded(engine::Touch& touch);
    void pickUpBlock(Block* block);
    void calEdge();
    // The release: the model takes the move (rules::Game::drop) or refuses it, and the block
    // snaps onto its cells either way.
    void dropBlock(Block* block);
    // The app leaves mid-drag: the held block goes back to its pick-up cells, no move is made.
    void cancelDrag();

    // --- gravity ----------------------------------------------------------------------
    // One gravity pass of the model, played; whether a block fell.
    bool check();
    // A block's sprite falls `rows` rows, eased, for as long as the design gives a fall.
    void moveDown(Block* block, int rows);
    // The sprites and the model's blocks, by row, in the model's order.
    void orderBlocks();
    void orderSprites();

    // --- clearing and scoring -----------------------------------------------------------
    // One clearing wave of the model, played; the rows it cleared.
    int checkElimination();
    int getLevel() const;
    void addScore(int points);

    // --- incoming rows ------------------------------------------------------------------
    // The row library chosen again (the model's rule).
    void initConfigData();
    void flushRoundCount();
    // One more game begun, stored; the count.
    int countRound();
    // The next preview row dealt by the model, and shown.
    void flushPreData();
    // The preview row pushed in by the model, and played: the new blocks, every block one row
    // up, the sound, the danger warning; then the next preview row shown.
    void addPreDataToBoard();
    void playRowPushed(const rules::RowPushed& pushed);
    // A fixed run begins (the model's rule); its group.
    int enterFixedMode();
    // Shows preData under the board, one picture per block.
    void showPreview();

    // --- turn ---------------------------------------------------------------------------
    void stepTurn(float dt);
    // What the view needs of the state before an operation to play its events.
    struct TurnBefore {
        int score = 0;
        int best = 0;
    };
    TurnBefore turnBefore() const;
    // The sprites in the model's list order (its gravity pass orders it by row).
    void followModelOrder();
    // The model's events turned into actions, sounds, labels and effects, each at the moment
    // and for the time the design gives it.
    void playEvents(const rules::Events& events, const TurnBefore& before);
    void playBreakersLit(const rules::BreakersLit& lit);
    void playBlast(const rules::Exploded& blast);
    // A wave row by row (flash, explosions, the row's blocks), then its points and sounds;
    // `events` are the operation's, which hold the wave's explosions and best score.
    void playWave(const rules::RowsCleared& wave, const rules::Events& events, const TurnBefore& before);
    void playScore(int points, const TurnBefore& before, const rules::Events& events);
    void playBestReached(const rules::BestReached& best);
    void gameOver();
    void changeGameState(GameState state);
    // The tutorial's end as the flow plays it: the stored flag, the banner, the real best.
    void finishTutorial();

    // --- the board at work ---------------------------------------------------------------
    // What keeps the board from a turn step, a pick-up or an undo now: one rule for all.
    // Effect: an explosion's glow, a row still to be pushed a moment later, a continue's
    // blink. Moving: a block still on its way (falling, pushed, growing in).
    enum class Busy { No, Moving, Effect };
    Busy busyState() const;
    bool isBusy() const { return busyState() != Busy::No; }

    // --- state machine and tutorial ------------------------------------------------------
    // Busy, or a row coming in at the next step: what tools wait for before a move.
    bool gameIsBusy() const;
    void tutorialStep1();
    void tutorialStep2();
    void tutorialStep3();

    // --- hints --------------------------------------------------------------------------
    bool tipUser();
    bool canTipUser();
    void tip(float dt);
    void tipsPressed();
    void setTipsNum(int count);

    // --- undo ---------------------------------------------------------------------------
    void backPressed();
    void returnToLastStep();
    void setBackNum(int count);

    // --- saved game -----------------------------------------------------------------------
    // The unfinished game (an ended one as empty), written when the app goes to the
    // background and at the final end of a game.
    void saveGame();
    // The same, when a turn has come to rest and the game differs from the one last saved:
    // a crash then costs at most the move being played.
    void saveGameAtRest();
    // The game ended for good: stored empty, so the next start begins a new one.
    void saveEndedGame();
    // A resumed game takes back each block's colour and break mark and the preview row,
    // where the saved game holds them (a file from before they were kept has none).
    void restoreSavedLook();
    int getGameOverCount() const;

    // --- game over, continue, restart -------------------------------------------------------
    void showContinueFirstTime();
    // A continue: the model clears the bottom rows (rules::Game::continueGame) and the view
    // blinks their blocks away. Nothing when the model refuses it.
    void reLife();
    void playContinued(const rules::Continued& continued);
    void realOver(bool allowInterstitial);
    void rewardedClosed(bool earned);
    void restart();
    // The best score as stored, never lower than the one in memory (the tutorial shows 0).
    int storedHighScore() const;
    void refillItem(int& count, const char* key, void (GameScene::*showCount)(int), int noticeFrom, int noticeTo);
    void showRewardNotice(int fromFrame, int toFrame);
    void flushOverScore(float dt);
    // One roll-up step of the score label (every 0.05 s).
    void scheduleScoreShow(float dt);

    // --- ads ------------------------------------------------------------------------------------
    void showBackgroundAd();
    void showBackgroundAd2();
    void showGameOverAd();
    void adBreakPlayOver();
    // An item used up: a rewarded video refills it when one is ready, else an alert says none is.
    void offerRefill(RewardPurpose purpose);
    // One check of the loading-ad rule (every 0.2 s from entry while scheduled).
    void showLoadingAd();
    void interstitialClosed();

    // --- presentation ---------------------------------------------------------------------------
    void addParticle(int kind, engine::Vec2 position);
    void showAlertText(const std::string& text);
    void rate();
    // Tools watch the alerts shown (the scenario runner's dump).
    std::function<void(const std::string&)> alertObserver;

    // A sprite of a picture: a sprite frame of that name, else the image file at that path.
    static engine::Ref<engine::Sprite> pictureSprite(const std::string& name);

    // Plays a sound effect unless effects are muted.
    void playEffect(const std::string& path);

    // --- the game: the model -----------------------------------------------------------------
    // The game's truth: the grid, the blocks, the preview row, scores, counters, turn flags
    // and the row generator. The scene plays what its operations return.
    rules::Game model = freshModel();
    SharedRandom random;
    static rules::Game freshModel();
    // What the model's last operation did, reused across operations.
    rules::Events modelEvents;
    // The model's phase follows the scene's state (the flow and the tutorial's timing are the
    // scene's).
    void syncModelPhase();
    // Tools watch what the model did, event by event, as the scene plays it (the bot counts
    // its waves, combos, explosions and final ends from them).
    std::function<void(const rules::Event&)> modelObserver;
    void tellObserver(const rules::Events& events) const;

    // --- the replay of the game being played --------------------------------------------------
    rules::ReplayRecorder replayRecorder;
    // While it says so, the turn driver runs no step: the replay viewer holds a turn at the
    // step where the game it plays made a move.
    std::function<bool()> holdTurn;
    // Whether the turn has no step left to run (rules::turnIsOver on the board as it stands):
    // an action made before then is kept with the steps of the turn it came after.
    bool turnIsOver() const;
    // A start on a stored board: the replay saved with it goes on when it plays back to
    // exactly this board; otherwise a new one starts at the first move.
    void resumeReplay();
    // A new game's replay, from its empty board (a restart, and a start with no stored board).
    void recordNewGame();

    // --- view and controller state ------------------------------------------------------------
    // The sprites of the model's blocks, in the model's list order.
    std::vector<engine::Ref<Block>> blocks;
    // Each sprite of `blocks` by its block's id.
    std::unordered_map<int, Block*> blockSprites;
    // The drag: the held sprite, the grid and the cell it was picked up from, how far it goes.
    Block* pressingBlock = nullptr;
    rules::Grid pickMap{};
    int pickCol = -1, pickRow = -1;
    float leftEdge = 0, rightEdge = 0;
    rules::BoardGeometry geometry{};

    // What keeps the board at work (busyState): a row pushed a moment after its step, an
    // explosion's glow, a continue's blink.
    bool addingRow = false;
    bool isBreakingActionRunning = false;
    bool isRelifing = false;

    int eliminateEffectIndex = 0;  // the next row flash of the pool
    int scoreToRoll = 0;           // what the score label has still to count up
    bool canPlayAlarm = true;

    // flow
    GameState gameState = Playing;
    bool isPaused = false;
    bool isMuteMusic = false;
    bool isMuteEffect = false;
    bool hintShown = false;
    bool hasShowedRewarded = false;
    int tipsNum = 0;
    int backNum = 0;
    RewardPurpose rewardPurpose = RewardPurpose::None;
    AdKind adKind = AdKind::None;
    int64_t gameStartTime = 0;
    int64_t gameEndTime = 0;
    // The game's start on the monotonic clock: its length never goes negative when the
    // system clock is set back.
    int64_t gameStartMonotonic = 0;
    float overRollTime = 0;
    unsigned overRollSoundId = 0;

    // --- the model's state by the scene's names ----------------------------------------------
    // Entry points for tests and tools (and the flow's code): each is the model's field, the
    // scene holds none of it.
    rules::Grid& map = model.grid;
    rules::Grid& undoMap = model.undoGrid;
    bool& addRowPending = model.rowPending;
    bool& addTwoRowsPending = model.twoRowsPending;
    int& pendingRows = model.pendingRows;
    int& comboCount = model.combo;
    int& eliminateLevel = model.soundLevel;
    int& score = model.score;
    int& highScore = model.best;
    rules::RowPattern& preData = model.preview;
    bool& isHardMode = model.hardMode;
    int& lastPatternIndex = model.lastPatternIndex;
    int& roundCount = model.roundCount;
    int& tutorialRowIndex = model.tutorialRowIndex;
    int& fixedCount = model.fixedCount;
    int& fixedIndex = model.fixedIndex;
    bool& isFixedMode = model.fixedMode;
    int& fixedChance = model.fixedChance;
    bool& tutorialFinished = model.tutorialFinished;
    bool& hasLastStep = model.hasLastStep;
    bool& lastStepUsed = model.lastStepUsed;
    int& continueCount = model.continueCount;

    // --- nodes (owned by the scene graph) ----------------------------------------------------
    engine::Node* rootNode = nullptr;
    // Why res/csb/MainScene.csb gave no tree (LoadedLayout::problem); empty when it did.
    std::string mainLayoutProblem;
    engine::Timeline* mainTimeline = nullptr;
    engine::Node* gameRoot = nullptr;
    engine::Label* scoreLabel = nullptr;
    engine::Label* bestLabel = nullptr;
    engine::Sprite* columnHighlight = nullptr;
    engine::Sprite* dragSprite = nullptr;
    engine::Sprite* hintArrow = nullptr;
    engine::Sprite* hintTarget = nullptr;
    std::vector<engine::Node*> eliminateEffects;
    std::vector<engine::Timeline*> eliminateTimelines;
    engine::Node* comboNode = nullptr;
    engine::Timeline* comboTimeline = nullptr;
    engine::Node* scorePopNode = nullptr;
    engine::Timeline* scorePopTimeline = nullptr;
    engine::Timeline* newRecordTimeline = nullptr;
    engine::Timeline* warningTimeline = nullptr;
    engine::Timeline* tipNudgeTimeline = nullptr;
    engine::Timeline* backNudgeTimeline = nullptr;
    engine::Node* backBadge = nullptr;
    engine::Node* tipsBadge = nullptr;
    engine::Timeline* backBadgeTimeline = nullptr;
    engine::Timeline* tipsBadgeTimeline = nullptr;
    engine::Button* effectButton = nullptr;
    engine::Button* musicButton = nullptr;
    engine::Node* resultLayer = nullptr;
    engine::Timeline* resultTimeline = nullptr;
    engine::Node* continueLayer = nullptr;
    engine::Timeline* continueTimeline = nullptr;
    engine::Node* rewardLayer = nullptr;
    engine::Timeline* rewardTimeline = nullptr;
    engine::Node* adBreakLayer = nullptr;
    engine::Timeline* adBreakTimeline = nullptr;
    engine::Node* rateLayer = nullptr;
    engine::Timeline* rateTimeline = nullptr;
    engine::Node* continueFirstTimeLayer = nullptr;
    engine::Timeline* continueFirstTimeTimeline = nullptr;
    // Each popup's buttons act once per showing.
    OncePerShowing pauseShowing, continueShowing, continueFirstTimeShowing, resultShowing, rateShowing;
    std::vector<engine::Sprite*> previewSprites;
    // Particle pool: 7 kinds x 10 systems, one cursor per kind.
    std::array<std::array<engine::ParticleSystem*, 10>, 7> particlePool{};
    std::array<int, 7> particleCursor{};
    // Bursts started so far, for inspection.
    int particleBurstCount = 0;

private:
    void buildScorePop();
    void buildMainLayer();
    void bindPauseButtons();
    void bindItemButtons();
    void bindRestartAndSoundButtons();
    void buildNewRecordEffect();
    void buildBoardOverlays();
    void buildResultLayer();
    void buildPopupLayers();
    void bindButton(engine::Node* root, const std::string& name, std::function<void()> handler);
    void onContinueFrameEvent(const std::string& name);
    bool searchHint(bool show);
    // The hint search's reading of the board, kept to reuse its storage.
    std::vector<rules::SettleBlock> hintBoard;
    void showHint(Block* block, engine::Vec2 origin, int side, int distance);
    bool storedBoardIsSound(rules::Grid& board);
    void initEmitterSettingMap();
    void pushPreviewRowIn();
    // A sprite whose block has left the model leaves the list and the id map; its own
    // actions take it off the screen.
    void removeBlock(Block* block);
    // The view of a finished drag: highlight, copy and hint target hidden, hinted blocks home.
    void endDragView();
    // The board is about to remove every block: the held one is let go of first.
    void forgetHeldBlock();
    // Hint arrow and ghost taken down, so a new board starts without a stale hint.
    void takeDownHint();
    // What is still pending of an ended game: its timed steps, its popups, its count-up.
    void cancelGameEnd();
    // This game's result card is in or on its way in (an earlier game's card is not).
    bool resultCardIsIn() const;
    void storeHighScore();
    // One more game ended on the best score, stored; the count so far.
    int countRecordGame();
    // The final end's last part when no rating is asked for: the game-over ad's check, the
    // music's stop and the end's sounds.
    void endWithAdAndSounds(bool allowInterstitial);
    // Everything a save writes, to compare with what was written last.
    struct SavedGameImage {
        rules::Grid board{};
        rules::Grid looks{};
        rules::RowPattern preview{};
        int score = 0;
        int highScore = 0;
        std::string replay;  // the game's replay code, empty before its first move
        bool operator==(const SavedGameImage&) const = default;
    };
    SavedGameImage savedGameImage() const;
    void writeSavedGame(const SavedGameImage& image);
    std::optional<SavedGameImage> lastSaved_;
    void reportAssert(const char* message, const char* function, int line);

    engine::Ref<engine::TouchListener> touchListener_;
};

// The live play scene; host callbacks and the app's background handler reach it here.
extern GameScene* pGameScene;
