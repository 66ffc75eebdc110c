// The play scene: the game's rules state in its model (grid, scores, turn flags, row
// generator), the blocks' sprites, the items, and the nodes it shows them with. Its methods are split by concern over GameScene_*.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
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
    int getMaxRow() const;
    int getEmptyRowCount() const;
    bool blocksIsRunningAction() const;
    // getMapPosition: the cell containing a scene point, (-1, -1) outside the board.
    rules::CellIndex getMapPosition(engine::Vec2 point) const;
    // The cell of a block's i-th cell marker, from its scene position.
    rules::CellIndex markerCell(const Block* block, size_t i) const;
    engine::Vec2 markerScenePosition(const Block* block, size_t i) const;
    // The transforms of a node and its ancestors, innermost first, read once for a pass
    // over many blocks of that parent.
    struct ParentChain {
        const engine::Node* parent = nullptr;
        std::array<engine::Affine, 16> toParent{};
        size_t count = 0;
        // Every ancestor only shifts, by less than a unit in all: scene and parent space agree.
        bool nearlyScene = false;
    };
    static ParentChain parentChainOf(const engine::Node* parent);
    // The cells of all of a block's markers (at most 4), leftmost first, as markerCell finds
    // them; `chain`, when it is the block's parent's, saves the walk up the parents, and lets
    // a block standing on its own cells be read from its row and column.
    rules::BlockCells blockCells(const Block* block, const ParentChain* chain = nullptr) const;
    // A block as gravity reads it: its cells (blockCells) and the row of its centre.
    rules::SettleBlock blockOnGrid(const Block* block, const ParentChain& chain) const;
    // The block stands so near where its row and column put it that every marker lies well
    // inside that cell: its cells are then those of the grid, without the transforms.
    bool standsOnItsCells(const Block* block, const ParentChain& chain) const;
    // The rectangle of width x one cell centred on the block's position.
    static engine::Rect blockBounds(const Block* block);

    // --- sliding --------------------------------------------------------------------
    bool onTouchBegan(engine::Touch& touch);
    void onTouchMoved(engine::Touch& touch);
    void onTouchEnded(engine::Touch& touch);
    void pickUpBlock(Block* block);
    void calEdge();
    void dropBlock(Block* block);
    // The app leaves mid-drag: the held block goes back to its pick-up cells, no move is made.
    void cancelDrag();

    // --- gravity ----------------------------------------------------------------------
    bool check();
    int getCanMoveDownCount(Block* block);
    void moveDown(Block* block, int rows);
    void orderBlocks();

    // --- clearing and scoring -----------------------------------------------------------
    int checkElimination();
    int getLevel() const;
    void addScore(int points);

    // --- incoming rows ------------------------------------------------------------------
    // The row library chosen again (the model's rule).
    void initConfigData();
    void flushRoundCount();
    // The next preview row dealt by the model, and shown.
    void flushPreData();
    void addPreDataToBoard();
    // A fixed run begins (the model's rule); its group.
    int enterFixedMode();
    // Shows preData under the board, one picture per block.
    void showPreview();

    // --- turn ---------------------------------------------------------------------------
    void stepTurn(float dt);
    void gameOver();
    void changeGameState(GameState state);

    // --- state machine and tutorial ------------------------------------------------------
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
    void reLife();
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

    // --- the rules' state ----------------------------------------------------------------------
    // The game's rules state lives in the model. The names below are the scene's for parts of
    // it, kept while the scene's own turn code still reads and writes them.
    rules::Game model = freshModel();
    SharedRandom random;
    static rules::Game freshModel();
    // What the model's last operation did, reused across operations.
    rules::Events modelEvents;
    // The model's phase follows the scene's state while the flow still runs in the scene.
    void syncModelPhase();

    // --- the replay of the game being played --------------------------------------------------
    rules::ReplayRecorder replayRecorder;
    // A move committed by the release: the held block from (row, fromCol) to toCol, on the
    // board as it stood at the pick-up.
    void recordMove(int row, int fromCol, int toCol);
    // Whether the turn has no step left to run (rules::turnIsOver on the board as it stands):
    // only a move made then is one a replay can play back.
    bool turnIsOver() const;
    // A start on a stored board: the replay saved with it goes on when it plays back to
    // exactly this board; otherwise a new one starts at the first move.
    void resumeReplay();
    // A new game's replay, from its empty board (restart, and a start with no stored board).
    void recordNewGame();

    // --- board state ------------------------------------------------------------------------
    rules::Grid& map = model.grid;
    rules::Grid pickMap{};
    // The blocks as they stood at the pick-up (row, column, width, colour, break mark): the
    // board a move's undo brings back.
    std::vector<rules::GameBlock> pickBlocks;
    rules::Grid& undoMap = model.undoGrid;
    std::vector<engine::Ref<Block>> blocks;
    Block* pressingBlock = nullptr;
    int pickCol = -1, pickRow = -1;
    float leftEdge = 0, rightEdge = 0;
    rules::BoardGeometry geometry{};

    // turn flags
    bool& addRowPending = model.rowPending;
    bool& addTwoRowsPending = model.twoRowsPending;
    bool addingRow = false;
    int& pendingRows = model.pendingRows;
    bool isBreakingActionRunning = false;
    bool isRelifing = false;

    // waves and score
    int& comboCount = model.combo;
    int& eliminateLevel = model.soundLevel;
    int eliminateEffectIndex = 0;
    int& score = model.score;
    int& highScore = model.best;
    int scoreToRoll = 0;

    // incoming rows
    rules::RowPattern& preData = model.preview;
    bool& isHardMode = model.hardMode;
    int& lastPatternIndex = model.lastPatternIndex;
    int& roundCount = model.roundCount;
    int& tutorialRowIndex = model.tutorialRowIndex;
    bool canPlayAlarm = true;

    // fixed runs
    int& fixedCount = model.fixedCount;
    int& fixedIndex = model.fixedIndex;
    bool& isFixedMode = model.fixedMode;
    int& fixedChance = model.fixedChance;

    // flow
    GameState gameState = Playing;
    bool& tutorialFinished = model.tutorialFinished;
    bool isPaused = false;
    bool isMuteMusic = false;
    bool isMuteEffect = false;
    bool hintShown = false;
    bool& hasLastStep = model.hasLastStep;
    bool& lastStepUsed = model.lastStepUsed;
    int& continueCount = model.continueCount;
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
    void removeReadyBlocks();
    // The break blocks of a full row take their neighbours above and below; the bonus cells.
    int explodeBreakBlocks(int row);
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
