// The model is the game: whole games played through the play scene headless, as the bot plays
// them (touches, the continue offer's button, the undo button, "Play" on the result card), and
// after every turn at rest the scene's grid, blocks, preview row, scores, counters and flags
// are compared with a rules::Game fed the same moves and the very numbers the scene drew.
#include <cmath>
#include <deque>
#include <random>
#include <sstream>

#include "Classes/rules/fixed_rows.h"
#include "Classes/rules/game.h"
#include "Classes/rules/game_hint.h"
#include "game_scene_fixture.h"

namespace {

struct Draw {
    int lo, hi, value;
};

// Hands the model the numbers the scene drew, in order; a draw of another range, or one the
// scene never made, is a difference in the order of the rules.
class SceneDraws : public rules::RandomSource {
public:
    explicit SceneDraws(std::deque<Draw>& drawn) : drawn_(drawn) {}
    int draw(int lo, int hi) override {
        if (drawn_.empty()) {
            faults << "the model drew [" << lo << "," << hi << "], the scene drew nothing more\n";
            return lo;
        }
        const Draw d = drawn_.front();
        drawn_.pop_front();
        if (d.lo != lo || d.hi != hi) faults << "the model drew [" << lo << "," << hi << "] where the scene drew [" << d.lo << "," << d.hi << "]\n";
        return d.value;
    }
    std::ostringstream faults;

private:
    std::deque<Draw>& drawn_;
};

rules::Phase phaseOf(GameState s) {
    switch (s) {
        case TutorialStep1: return rules::Phase::TutorialStep1;
        case TutorialStep2: return rules::Phase::TutorialStep2;
        case TutorialStep3: return rules::Phase::TutorialStep3;
        case Over: return rules::Phase::Over;
        default: return rules::Phase::Playing;
    }
}

// The scene's state as a model, to start from.
rules::Game modelOf(const GameScene& s) {
    rules::Game g;
    g.grid = s.map;
    for (const auto& b : s.blocks) g.blocks.push_back({g.nextBlockId++, b->row, b->col, b->width, b->color, b->isBreakBlock, static_cast<int>(b->velocity.x)});
    g.preview = s.preData;
    g.score = s.score;
    g.best = s.highScore;
    g.combo = s.comboCount;
    g.soundLevel = s.eliminateLevel;
    g.phase = phaseOf(s.gameState);
    g.tutorialFinished = s.tutorialFinished;
    g.rowPending = s.addRowPending;
    g.twoRowsPending = s.addTwoRowsPending;
    g.pendingRows = s.pendingRows;
    g.continueCount = s.continueCount;
    g.hasLastStep = s.hasLastStep;
    g.lastStepUsed = s.lastStepUsed;
    g.undoGrid = s.undoMap;
    g.roundCount = s.roundCount;
    g.hardMode = s.isHardMode;
    g.lastPatternIndex = s.lastPatternIndex;
    g.tutorialRowIndex = s.tutorialRowIndex;
    g.fixedMode = s.isFixedMode;
    g.fixedIndex = s.fixedIndex;
    g.fixedCount = s.fixedCount;
    g.fixedChance = s.fixedChance;
    g.fixedGroup = s.model.fixedGroup;
    return g;
}

// Every difference between the scene and the model, one a line; empty when they agree.
std::string differences(const GameScene& s, const rules::Game& g, bool coloursKnown) {
    std::ostringstream out;
    const auto check = [&out](bool same, const char* what) {
        if (!same) out << what << " differs\n";
    };
    check(s.map == g.grid, "the grid");
    check(s.preData == g.preview, "the preview row");
    check(s.score == g.score, "the score");
    check(s.highScore == g.best, "the best");
    check(s.comboCount == g.combo, "the combo");
    check(s.eliminateLevel == g.soundLevel, "the sound level");
    check(phaseOf(s.gameState) == g.phase, "the phase");
    check(s.addRowPending == g.rowPending, "the row flag");
    check(s.addTwoRowsPending == g.twoRowsPending, "the two-rows flag");
    check(s.pendingRows == g.pendingRows, "the pending rows");
    check(s.continueCount == g.continueCount, "the continues");
    check(s.hasLastStep == g.hasLastStep && s.lastStepUsed == g.lastStepUsed, "the undo flags");
    if (s.hasLastStep) check(s.undoMap == g.undoGrid, "the undo board");
    check(s.roundCount == g.roundCount, "the round count");
    check(s.isHardMode == g.hardMode, "the library");
    check(s.lastPatternIndex == g.lastPatternIndex, "the last library row");
    check(s.tutorialRowIndex == g.tutorialRowIndex, "the tutorial row");
    check(s.isFixedMode == g.fixedMode && s.fixedIndex == g.fixedIndex && s.fixedCount == g.fixedCount, "the fixed run");
    check(s.fixedChance == g.fixedChance, "the fixed chance");
    if (s.isFixedMode) check(s.model.fixedGroup == g.fixedGroup, "the fixed group");
    if (s.blocks.size() != g.blocks.size()) {
        out << "blocks: the scene has " << s.blocks.size() << ", the model " << g.blocks.size() << "\n";
        return out.str();
    }
    for (size_t i = 0; i < g.blocks.size(); ++i) {
        const Block& b = *s.blocks[i];
        const rules::GameBlock& m = g.blocks[i];
        if (b.row != m.row || b.col != m.col || b.width != m.width || static_cast<int>(b.velocity.x) != m.drift)
            out << "block " << i << ": scene r" << b.row << " c" << b.col << " w" << b.width << ", model r" << m.row << " c" << m.col << " w" << m.width << "\n";
        else if (coloursKnown && (b.color != m.colour || b.isBreakBlock != m.breakMark))
            out << "block " << i << ": scene colour " << b.color << (b.isBreakBlock ? " break" : "") << ", model colour " << m.colour
                << (m.breakMark ? " break" : "") << "\n";
    }
    return out.str();
}

struct GameRun {
    uint32_t seed;
    int storedRounds;  // games begun before (4 and up: no first-game easing; 30 and up: hard by chance)
    int storedBest;
    int games;         // to their final end
    int continues;     // taken per game
    bool tutorial = false;  // the first game begins with the tutorial
};

struct Tally {
    int turns = 0, moves = 0, hinted = 0, undos = 0, continues = 0, games = 0, waves = 0, explosions = 0, fixedRuns = 0, hardTurns = 0, bests = 0, tutorialMoves = 0,
        draws = 0;
};

class ModelMatchesScene : public GameSceneTest {
protected:
    std::deque<Draw> drawn;
    int drawCount = 0;
    void SetUp() override {
        GameSceneTest::SetUp();
        engine::observeRandomDraws([this](int lo, int hi, int v) {
            drawn.push_back({lo, hi, v});
            ++drawCount;
        });
    }
    void TearDown() override {
        engine::observeRandomDraws(nullptr);
        GameSceneTest::TearDown();
    }

    // Frames until the board has stood still for longer than two of the turn driver's ticks
    // with no turn flag set, or the game is over; false when that never came.
    bool toRest() {
        int quiet = 0;
        rules::Grid lastMap = scene->map;
        int lastScore = scene->score;
        size_t lastBlocks = scene->blocks.size();
        for (int f = 0; f < 60 * 60; ++f) {
            frames(1);
            const GameScene& s = *scene;
            const bool still = !s.blocksIsRunningAction() && !s.addRowPending && !s.addTwoRowsPending && !s.isBreakingActionRunning &&
                               !s.isRelifing && !s.addingRow && s.map == lastMap && s.score == lastScore && s.blocks.size() == lastBlocks;
            quiet = still ? quiet + 1 : 0;
            lastMap = s.map;
            lastScore = s.score;
            lastBlocks = s.blocks.size();
            if (s.gameState == Over && !s.isRelifing) return true;
            if (quiet >= 15) return true;
        }
        return false;
    }

    // The popup's button, as the bot answers the continue offer.
    bool answerOffer(bool take) {
        const char* button = take ? "Button_playad" : "Button_close";
        for (engine::Node* layer : {scene->continueLayer, scene->continueFirstTimeLayer}) {
            engine::Node* node = layer && layer->isVisible() ? tools::findTapTarget(layer, button) : nullptr;
            if (!node) continue;
            auto& touches = engine::Director::instance().touchDispatcher();
            touches.touchBegan(9, tools::nodeCentre(node));
            touches.touchEnded(9, tools::nodeCentre(node));
            return true;
        }
        return false;
    }

    void play(const GameRun& run, Tally& tally) {
        SCOPED_TRACE("seed " + std::to_string(run.seed));
        store->setInt(rules::keys::roundCount, run.storedRounds);
        store->setInt(rules::keys::highScore, run.storedBest);
        store->setBool(rules::keys::hasOpen, true);  // the first launch's item counts are not set again
        store->setInt(rules::keys::itemReturn, 100000);
        store->setBool(rules::keys::tutorialFinished, !run.tutorial);
        engine::seedRandom(run.seed);
        start();
        // The tutorial's board is built when its first step comes up.
        for (int f = 0; run.tutorial && f < 600 && scene->gameState != TutorialStep1; ++f) frames(1);
        drawn.clear();  // the setup's numbers: the model starts from the state they made
        rules::Game model = modelOf(*scene);
        std::mt19937 choose(run.seed);  // the test's own choices, apart from the game's numbers
        rules::Events events;
        bool coloursKnown = true;
        int gamesEnded = 0;
        for (int turn = 0; turn < 2000 && gamesEnded < run.games; ++turn) {
            ASSERT_TRUE(toRest()) << "the scene never came to rest, turn " << turn;
            // Between the tutorial's steps the scene waits (rows may still come in).
            for (int f = 0; f < 600 && scene->gameState == Waiting; f += 15) ASSERT_TRUE(toRest());
            SceneDraws draws(drawn);
            events.clear();
            model.settle(draws, events);
            for (const rules::Event& e : events) {
                tally.waves += std::holds_alternative<rules::RowsCleared>(e);
                tally.explosions += std::holds_alternative<rules::BreakersLit>(e);
                tally.fixedRuns += std::holds_alternative<rules::FixedRunStarted>(e);
                tally.bests += std::holds_alternative<rules::BestReached>(e);
            }
            tally.hardTurns += model.hardMode;
            ++tally.turns;
            const std::string faults = draws.faults.str() + differences(*scene, model, coloursKnown);
            ASSERT_EQ(faults, "") << "turn " << turn << " (" << tally.moves << " moves so far)";
            ASSERT_TRUE(drawn.empty()) << "the scene drew " << drawn.size() << " numbers the model did not, first [" << drawn.front().lo
                                       << "," << drawn.front().hi << "], turn " << turn;

            if (scene->gameState == Over) {
                const bool take = scene->continueCount < run.continues;
                // The offer comes in with its popup (none after the last continue).
                bool answered = false;
                for (int f = 0; f < 600 && !answered && scene->continueCount < rules::kMaxContinues; f += 6) {
                    answered = answerOffer(take);
                    if (!answered) frames(6);
                }
                ASSERT_TRUE(answered || scene->continueCount >= rules::kMaxContinues) << "no continue offer, turn " << turn;
                if (take) {
                    frames(90);  // the scripted host rewards the video in the next frame
                    ASSERT_EQ(scene->gameState, Playing);
                    events.clear();
                    ASSERT_TRUE(model.continueGame(events));
                    ++tally.continues;
                    continue;
                }
                // The final end: the result card comes in and counts up, then "Play".
                frames(60 * 7);
                ++gamesEnded;
                ++tally.games;
                if (gamesEnded >= run.games) break;
                drawn.clear();  // the falling blocks' spins: the view's numbers
                engine::Node* play = tools::findTapTarget(scene->resultLayer, "Button_play");
                ASSERT_NE(play, nullptr);
                auto& touches = engine::Director::instance().touchDispatcher();
                touches.touchBegan(9, tools::nodeCentre(play));
                touches.touchEnded(9, tools::nodeCentre(play));
                ASSERT_EQ(scene->gameState, Playing);
                SceneDraws restartDraws(drawn);
                model.newGame(store->getInt(rules::keys::roundCount, 0), restartDraws, events);
                ASSERT_EQ(restartDraws.faults.str(), "");
                coloursKnown = true;
                continue;
            }

            // An undo now and then, while one is left.
            if (model.hasLastStep && !model.lastStepUsed && choose() % 9 == 0) {
                scene->backPressed();
                ASSERT_TRUE(scene->lastStepUsed) << "the scene took no undo, turn " << turn << ", undos left " << scene->backNum
                                                  << ", busy " << scene->gameIsBusy();
                SceneDraws undoDraws(drawn);
                ASSERT_TRUE(model.undo(undoDraws, events));
                ASSERT_EQ(undoDraws.faults.str(), "");
                ++tally.undos;
                // The blocks come back with their colours and break marks: the next turn's
                // comparison checks them with the rest.
                continue;
            }

            // The scene's hint search and the model's find the same move, or both none.
            const std::optional<rules::HintMove> hint = rules::findHint(model);
            ASSERT_EQ(scene->canTipUser(), hint.has_value()) << "turn " << turn;
            // The hinted move half the time, shown and read off the screen as the bot does,
            // else any move the rules take.
            int index = -1, column = -1;
            const bool tutorialStep = model.phase != rules::Phase::Playing;
            ASSERT_TRUE(hint || !tutorialStep) << "no hint in the tutorial, turn " << turn;
            if (hint && (tutorialStep || choose() % 2)) {
                index = model.indexOf(hint->block);
                column = hint->column;
                ASSERT_TRUE(scene->tipUser());
                int shown = -1;
                for (size_t i = 0; i < scene->blocks.size(); ++i)
                    if (scene->blocks[i]->isHinting) shown = static_cast<int>(i);
                ASSERT_EQ(shown, index) << "the scene hints another block, turn " << turn;
                const float cells = (scene->hintTarget->getPositionX() - scene->blocks[static_cast<size_t>(shown)]->hintOrigin.x) / rules::kCellSize;
                ASSERT_EQ(model.blocks[static_cast<size_t>(index)].col + static_cast<int>(std::lround(cells)), column)
                    << "the scene hints another column, turn " << turn;
                ++tally.hinted;
            } else {
                std::vector<std::pair<int, int>> moves;
                for (int i = 0; i < static_cast<int>(model.blocks.size()); ++i)
                    for (int c = 0; c < rules::kCols; ++c)
                        if (model.canDrop(i, c)) moves.emplace_back(i, c);
                ASSERT_FALSE(moves.empty()) << "no move left, turn " << turn;
                std::tie(index, column) = moves[choose() % moves.size()];
            }
            const rules::GameBlock b = model.blocks[static_cast<size_t>(index)];
            drag(b.row, b.col, column - b.col);
            ASSERT_EQ(scene->blocks[static_cast<size_t>(index)]->col, column) << "the scene did not take the move, turn " << turn;
            ASSERT_TRUE(model.drop(index, column, events));
            ++tally.moves;
            tally.tutorialMoves += tutorialStep;
            // Leaving the tutorial brings the stored best into play (the tutorial shows 0).
            if (tutorialStep && model.phase == rules::Phase::Playing) model.best = scene->highScore;
        }
        EXPECT_EQ(gamesEnded, run.games);
        tally.draws += drawCount;
    }
};

TEST_F(ModelMatchesScene, WholeGamesWithContinuesAndUndosAgreeAfterEveryTurn) {
    const GameRun runs[] = {
        {1, 4, 0, 2, 3},
        {2, 40, 300, 2, 1},
        {3, 1, 0, 2, 0},
        {4, 29, 1500, 1, 3},
        {5, 100, 5000, 2, 2},
        {6, 10, 0, 3, 2},
        {7, 60, 800, 2, 3},
        {8, 2, 50, 2, 1},
        {9, 0, 0, 1, 1, true},
    };
    Tally all;
    for (const GameRun& run : runs) {
        TearDown();
        SetUp();
        play(run, all);
        if (HasFatalFailure()) return;
    }
    // The runs must have reached every part of the rules they claim to check.
    EXPECT_GT(all.waves, 50);
    EXPECT_GT(all.explosions, 0);
    EXPECT_GT(all.fixedRuns, 0);
    EXPECT_GT(all.hardTurns, 0);
    EXPECT_GT(all.bests, 0);
    EXPECT_EQ(all.tutorialMoves, 3) << "the tutorial's three moves";
    EXPECT_GT(all.undos, 5);
    EXPECT_GT(all.continues, 3);
    std::printf("compared %d turns at rest: %d games, %d moves (%d hinted, %d in the tutorial), %d undos, %d continues, %d waves, %d explosions, "
                "%d fixed runs, %d bests reached, %d turns in the hard library, %d numbers drawn\n",
                all.turns, all.games, all.moves, all.hinted, all.tutorialMoves, all.undos, all.continues, all.waves, all.explosions, all.fixedRuns,
                all.bests, all.hardTurns, all.draws);
}

}  // namespace
