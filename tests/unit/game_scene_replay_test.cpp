// The scene's replay: each thing is recorded where the scene commits it, from the first move.
#include "Classes/ReplayViewer.h"
#include "Classes/rules/preview_cell.h"
#include "Classes/rules/replay_code.h"
#include "Classes/rules/replay_play.h"
#include "game_scene_fixture.h"

using rules::ReplayAction;

class SceneReplayTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        store->setBool(rules::keys::hasOpen, true);
        store->setInt(rules::keys::itemReturn, 3);
    }
    // Frames until the board is at rest and the turn has nothing left to do.
    void settle() {
        for (int i = 0; i < 600 && (scene->gameIsBusy() || scene->addingRow || !rules::turnIsOver(sceneGame()) || i < 30); ++i) frames(1);
        frames(12);  // two ticks of the turn driver at rest: the one that saves the game
    }
    // The scene's game as the rules see it, its blocks read from the sprites.
    rules::Game sceneGame() const {
        rules::Game g = scene->model;
        g.blocks.clear();
        for (auto& b : scene->blocks) g.blocks.push_back({0, b->row, b->col, b->width, b->color, b->isBreakBlock, 0});
        g.phase = scene->gameState == Over ? rules::Phase::Over : rules::Phase::Playing;
        return g;
    }
    const rules::Replay& replay() {
        const rules::Replay* r = scene->replayRecorder.replay();
        EXPECT_NE(r, nullptr);
        static const rules::Replay none;
        return r ? *r : none;
    }
    // The scene's board as a start: its grid, the looks of its sprites, the model's counters.
    rules::ReplayStart startOfScene() {
        rules::Game g = scene->model;
        g.blocks.clear();
        for (auto& b : scene->blocks) g.blocks.push_back({0, b->row, b->col, b->width, b->color, b->isBreakBlock, 0});
        return rules::replayStartOf(g);
    }
    // Some block one cell sideways, onto an empty cell; the move, or row -1 when none can go.
    ReplayAction slideAnyBlock() {
        for (auto& b : scene->blocks) {
            const auto& cells = scene->map[static_cast<size_t>(b->row)];
            const int end = b->col + b->width;
            for (const int side : {1, -1}) {
                const int cell = side > 0 ? end : b->col - 1;
                if (cell < 0 || cell >= rules::kCols || cells[static_cast<size_t>(cell)] != 0) continue;
                const ReplayAction move = ReplayAction::move(b->row, b->col, b->col + side);
                drag(b->row, b->col, side);
                return move;
            }
        }
        return ReplayAction::move(-1, 0, 0);
    }
    // The preview row as its blocks will enter: a fixed run's row without break marks.
    rules::RowPattern previewAsItEnters() const {
        rules::RowPattern row = scene->preData;
        if (scene->isFixedMode)
            for (int& v : row) v = rules::encodePreviewCell(rules::previewWidth(v), rules::previewColor(v), false);
        return row;
    }
    void expectCodeDecodesToReplay() {
        const rules::ReplayDecoding d = rules::decodeReplayCode(scene->replayRecorder.code());
        ASSERT_TRUE(d.replay.has_value()) << d.refusal.line;
        EXPECT_EQ(*d.replay, replay());
    }
};

// The first move takes the board it was made on as the start; what the first turn brought in
// before it is part of that board. Then every row dealt and each action in order: a move, the
// undo button's undo, another move, a continue.
TEST_F(SceneReplayTest, RecordsFromTheFirstMoveOnEachThingWhereTheSceneCommitsIt) {
    storeBoard({"11101111", "10000000", "10000000", "10000000"});
    start();
    settle();
    EXPECT_EQ(scene->replayRecorder.code(), "");
    const rules::ReplayStart atRest = startOfScene();

    std::vector<rules::RowPattern> previews;
    drag(3, 0, 3);
    settle();
    previews.push_back(scene->preData);
    ASSERT_NE(scene->replayRecorder.replay(), nullptr);
    EXPECT_EQ(replay().start, atRest);
    EXPECT_EQ(replay().actions, std::vector<ReplayAction>{ReplayAction::move(3, 0, 3)});
    ASSERT_FALSE(replay().rowsDealt.empty());
    EXPECT_EQ(replay().rowsDealt.back(), previewAsItEnters());

    scene->backPressed();
    settle();
    const size_t dealtBeforeMove = replay().rowsDealt.size();
    drag(3, 0, 1);
    settle();
    EXPECT_GT(replay().rowsDealt.size(), dealtBeforeMove);
    EXPECT_EQ(replay().rowsDealt.back(), previewAsItEnters());

    scene->gameState = Over;
    scene->reLife();
    const std::vector<ReplayAction> actions = {ReplayAction::move(3, 0, 3), ReplayAction::undo(), ReplayAction::move(3, 0, 1),
                                               ReplayAction::continueTaken()};
    EXPECT_EQ(replay().actions, actions);
    EXPECT_EQ(replay().start, atRest);  // later moves never take a start again
    expectCodeDecodesToReplay();
}

// Releases that make no move (back on its cells, a refused undo) record nothing.
TEST_F(SceneReplayTest, NoMoveNoAction) {
    storeBoard({"11101111", "10000000", "10000000", "10000000"});
    start();
    settle();
    drag(3, 0, 0.2);  // lands on its own cells
    scene->backPressed();  // nothing to undo
    settle();
    EXPECT_EQ(scene->replayRecorder.replay(), nullptr);
    drag(3, 0, 3);
    settle();
    scene->backPressed();
    settle();
    scene->backPressed();  // only one step back
    settle();
    EXPECT_EQ(replay().actions, (std::vector<ReplayAction>{ReplayAction::move(3, 0, 3), ReplayAction::undo()}));
}

// A new game (restart) starts a new replay on its empty board, score 0, before the rows of
// its first turn, which are its first dealt rows; a move later it re-plays to the scene's
// board under the ranked checks.
TEST_F(SceneReplayTest, RestartStartsANewReplayOnItsEmptyBoard) {
    storeBoard({"11101111", "10000000", "10000000", "10000000"});
    start();
    settle();
    drag(3, 0, 3);
    settle();
    ASSERT_NE(scene->replayRecorder.replay(), nullptr);
    scene->restart();
    ASSERT_NE(scene->replayRecorder.replay(), nullptr);
    EXPECT_EQ(replay().start.grid, rules::Grid{});
    EXPECT_TRUE(replay().start.looks.empty());
    EXPECT_EQ(replay().start.score, 0);
    EXPECT_EQ(replay().start.continueCount, 0);
    EXPECT_EQ(replay().start.roundCount, scene->model.roundCount);
    EXPECT_EQ(replay().start.preview, scene->preData);
    EXPECT_TRUE(replay().rowsDealt.empty());
    EXPECT_TRUE(replay().actions.empty());
    expectCodeDecodesToReplay();
    settle();
    EXPECT_FALSE(replay().rowsDealt.empty());  // the first turn's fill
    const ReplayAction move = slideAnyBlock();
    ASSERT_GE(move.row, 0);
    settle();
    EXPECT_EQ(replay().actions, std::vector<ReplayAction>{move});
    const rules::ReplayOutcome outcome = rules::playReplay(replay(), {.rowsTheRulesDeal = true, .startsAtNewGame = true});
    ASSERT_TRUE(outcome.ok) << outcome.refusal;
    EXPECT_TRUE(rules::sameAsReplayed(outcome.final, sceneGame()));
    expectCodeDecodesToReplay();
}

// The tutorial's moves are no game of the player's; the first game after it is recorded from
// its first move, on the board the tutorial left.
TEST_F(SceneReplayTest, FirstGameAfterTheTutorial) {
    store->setBool(rules::keys::tutorialFinished, false);
    start();
    const auto wait = [this](double seconds) { frames(static_cast<int>(seconds * 60 + 0.5)); };
    wait(1.8);
    drag(1, 0, 2);
    wait(2.2);
    drag(4, 5, -1);
    wait(2.6);
    drag(0, 0, 2);
    EXPECT_EQ(scene->replayRecorder.replay(), nullptr);  // the tutorial's last move is not the first
    settle();
    ASSERT_EQ(scene->gameState, Playing);
    EXPECT_EQ(scene->replayRecorder.replay(), nullptr);
    const rules::ReplayStart atRest = startOfScene();
    const ReplayAction move = slideAnyBlock();
    ASSERT_GE(move.row, 0);
    EXPECT_EQ(replay().start, atRest);
    EXPECT_EQ(replay().actions, std::vector<ReplayAction>{move});
    expectCodeDecodesToReplay();
}

// A row pushed a moment after its step (the one after a lone row) is a step of the turn: a
// move made after it says so, and the re-play makes it after that push, as the scene did.
// The move fills row 0, whose break block blasts the block fallen onto it: the board is
// left empty and the move's row comes in alone, the next a moment later.
TEST_F(SceneReplayTest, AMoveAfterTheRowPushedAMomentLaterCountsThatPush) {
    storeBoard({"04444111", "01000000", "01000000"});
    start();
    settle();
    for (auto& b : scene->blocks)
        if (b->width == 4) markBreakBlock(b.get());
    drag(1, 1, -1);
    ASSERT_NE(scene->replayRecorder.replay(), nullptr);
    bool lateRowSeen = false, moved = false;
    for (int i = 0; i < 600 && !moved; ++i) {
        frames(1);
        lateRowSeen = lateRowSeen || scene->model.lateRowDue;
        if (!lateRowSeen || scene->model.lateRowDue || scene->isBusy() || scene->addingRow || rules::turnIsOver(sceneGame())) continue;
        const size_t before = replay().actions.size();
        moved = slideAnyBlock().row >= 0 && replay().actions.size() > before;
    }
    ASSERT_TRUE(moved) << "a move between the late row and the turn's next step";
    settle();
    const ReplayAction late = replay().actions.back();
    ASSERT_EQ(late.kind, rules::ReplayActionKind::MoveMidTurn);
    const rules::ReplayOutcome outcome = rules::playReplay(replay(), {.rowsTheRulesDeal = false});
    ASSERT_TRUE(outcome.ok) << outcome.refusal;
    EXPECT_TRUE(rules::sameAsReplayed(outcome.final, sceneGame()));
    expectCodeDecodesToReplay();
}

// Games played on the real scene as a player plays them (touches, the undo button, the
// continue offer's button), from several seeds: at rest after every action and at the game's
// end, the replay recorded so far, decoded and played again on the model, stands exactly
// where the scene stands (board, looks, preview, score, best, continues); at the end the
// whole game's replay, from its empty board, plays so under the ranked checks, and the viewer
// plays its code in the real scene to the same board and score.
// How a test player plays: a seed, and whether it waits for the turn to be over before it
// touches (an eager one touches whenever the scene takes a touch, also between two steps of
// a turn: its moves there, and its blocks picked up and put back, are kept with the steps
// of the turn they came after).
struct TestPlayer {
    unsigned seed;
    bool eager;
};

class SceneReplayPlaysBackTest : public SceneReplayTest, public ::testing::WithParamInterface<TestPlayer> {
protected:
    void expectReplayEndsHere(const std::string& when, const rules::ReplayChecks& asked = {}) {
        SCOPED_TRACE(when);
        const rules::ReplayDecoding d = rules::decodeReplayCode(scene->replayRecorder.code());
        ASSERT_TRUE(d.replay.has_value()) << d.refusal.line;
        const rules::ReplayOutcome outcome = rules::playReplay(*d.replay, asked);
        ASSERT_TRUE(outcome.ok) << outcome.refusal;
        const rules::Game here = sceneGame();
        EXPECT_TRUE(rules::sameAsReplayed(outcome.final, here))
            << "score " << outcome.final.score << " vs " << here.score << ", stack " << outcome.final.stackHeight() << " vs "
            << here.stackHeight();
        ++checks;
    }
    // A random block a random way, as the bot plays when it takes no hint.
    void randomDrag() {
        Block* block = scene->blocks[static_cast<size_t>(engine::randomInt(0, static_cast<int>(scene->blocks.size()) - 1))].get();
        const float cells = static_cast<float>(engine::randomInt(-3, 3));
        auto& touch = engine::Director::instance().touchDispatcher();
        const engine::Vec2 from = block->getPosition();
        const std::vector<engine::Vec2> path = tools::quarterCellDrag(from, cells);
        touch.touchBegan(1, from);
        for (const engine::Vec2 at : path) touch.touchMoved(1, at);
        touch.touchEnded(1, path.back());
    }
    bool answerContinueOffer() {
        for (engine::Node* layer : {scene->continueLayer, scene->continueFirstTimeLayer}) {
            if (!layer || !layer->isVisible() || !tools::findTapTarget(layer, "Button_playad")) continue;
            engine::Node* button = tools::findTapTarget(layer, "Button_playad");
            auto& touches = engine::Director::instance().touchDispatcher();
            touches.touchBegan(9, tools::nodeCentre(button));
            touches.touchEnded(9, tools::nodeCentre(button));
            return true;
        }
        return false;
    }
    // Whether the turn has nothing left to do: one more step of it on the model changes nothing.
    bool turnIsOver() const { return rules::turnIsOver(sceneGame()); }
    size_t actionsSoFar() const { return scene->replayRecorder.hasStarted() ? scene->replayRecorder.replay()->actions.size() : 0; }
    int checks = 0;
};

TEST_P(SceneReplayPlaysBackTest, ReplayEndsOnTheScenesBoardAndScore) {
    const TestPlayer player = GetParam();
    engine::seedRandom(player.seed);
    store->setInt(rules::keys::roundCount, static_cast<int>(3 + player.seed % 3));  // easy and later games
    host->rewardedReady = true;
    start();
    size_t lastChecked = 0;
    long movesMade = 0;
    for (int tick = 0; tick < 20000 && !(scene->resultLayer && scene->resultLayer->isVisible()); ++tick) {
        frames(6);
        if (scene->gameState == Over) {
            if (answerContinueOffer()) frames(90);
            continue;
        }
        if (scene->gameState != Playing || scene->gameIsBusy() || scene->addingRow || scene->blocks.empty()) continue;
        if (!player.eager && !turnIsOver()) continue;
        ASSERT_GE(actionsSoFar(), lastChecked) << "the replay never starts again";
        if (actionsSoFar() >= lastChecked + 1 && turnIsOver()) {
            expectReplayEndsHere("at rest after action " + std::to_string(actionsSoFar()));
            lastChecked = actionsSoFar();
        }
        if (actionsSoFar() > 0 && engine::randomInt(0, 99) < 8) {
            scene->backNum = 3;
            scene->backPressed();
            continue;
        }
        const size_t before = actionsSoFar();
        randomDrag();
        if (actionsSoFar() > before && replay().actions.back().isMove()) ++movesMade;
    }
    ASSERT_TRUE(scene->resultLayer && scene->resultLayer->isVisible()) << "the game did not end";
    ASSERT_TRUE(scene->replayRecorder.hasStarted()) << "every player's game keeps its replay";
    // One replay from the game's empty board to its end, one a server can rank.
    expectReplayEndsHere("at the game's end, under the ranked checks", {.rowsTheRulesDeal = true, .startsAtNewGame = true});
    const rules::Replay& r = replay();
    const auto count = [&r](rules::ReplayActionKind kind) {
        return std::count_if(r.actions.begin(), r.actions.end(), [kind](const ReplayAction& a) { return a.kind == kind; });
    };
    EXPECT_EQ(r.start.grid, rules::Grid{}) << "the replay starts at the new game's empty board";
    EXPECT_EQ(count(rules::ReplayActionKind::Move) + count(rules::ReplayActionKind::MoveMidTurn), movesMade);
    EXPECT_GE(movesMade, 10);
    EXPECT_EQ(r.start.continueCount, 0);
    EXPECT_GE(count(rules::ReplayActionKind::Undo), 1);
    EXPECT_EQ(count(rules::ReplayActionKind::Continue), scene->continueCount);
    EXPECT_GE(checks, 2);
    if (player.eager) EXPECT_GE(count(rules::ReplayActionKind::MoveMidTurn), 1) << "the eager player moves before turns are over";
    else EXPECT_EQ(count(rules::ReplayActionKind::MoveMidTurn) + count(rules::ReplayActionKind::PickUpMidTurn), 0);

    // The viewer plays it in the real scene to the same board and score.
    const rules::Grid endGrid = scene->map;
    const int endScore = scene->score;
    const std::string code = scene->replayRecorder.code();
    const rules::Replay played = r;
    scene.reset();
    std::string why;
    ASSERT_TRUE(ReplayViewer::instance().open(code, why)) << why;
    GameApp* app = GameApp::getInstance();
    app->reset();
    ASSERT_TRUE(app->applicationDidFinishLaunching(engine::Size(GameApp::kDesignWidth, GameApp::kDesignHeight)));
    for (int f = 0; f < 60 * 60 * 20 && ReplayViewer::instance().phase() != ReplayViewer::Phase::Finished &&
                    ReplayViewer::instance().phase() != ReplayViewer::Phase::Stopped;
         ++f)
        frames(1);
    ASSERT_EQ(ReplayViewer::instance().phase(), ReplayViewer::Phase::Finished) << ReplayViewer::instance().stopReason();
    ASSERT_NE(pGameScene, nullptr);
    EXPECT_EQ(pGameScene->map, endGrid);
    EXPECT_EQ(pGameScene->score, endScore);
    const rules::Replay* again = pGameScene->replayRecorder.replay();
    ASSERT_NE(again, nullptr);
    // (Its start is the viewer's own new game, whose row generator drew rows of its own
    // before the replay's were given: those counters are not the replay's.)
    EXPECT_EQ(again->actions, played.actions) << "the game played back records the very actions it played";
    EXPECT_EQ(again->rowsDealt, played.rowsDealt);
    ReplayViewer::instance().close();
}

INSTANTIATE_TEST_SUITE_P(Players, SceneReplayPlaysBackTest,
                         ::testing::Values(TestPlayer{1, false}, TestPlayer{2, false}, TestPlayer{3, false}, TestPlayer{4, false},
                                           TestPlayer{5, false}, TestPlayer{6, false}, TestPlayer{1, true}, TestPlayer{2, true},
                                           TestPlayer{3, true}, TestPlayer{4, true}, TestPlayer{5, true}, TestPlayer{6, true}));

// The replay is saved with the game, in the same batch, and a start on that saved game goes
// on with it: the next move is added to the same replay, which still plays back to the board.
TEST_F(SceneReplayTest, TheSavedGamesReplayGoesOnAfterTheResume) {
    storeBoard({"11101111", "10000000", "10000000", "10000000"});
    start();
    settle();
    ASSERT_GE(slideAnyBlock().row, 0);
    settle();
    const std::string saved = scene->replayRecorder.code();
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(store->getText(rules::keys::savedReplay), saved);  // saved at rest with the board
    const rules::Replay before = replay();

    start();  // the app started again on its saved game
    settle();
    ASSERT_NE(scene->replayRecorder.replay(), nullptr) << logs.text();
    rules::Replay resumed = before;
    resumed.actions.push_back(ReplayAction::resumed());
    EXPECT_EQ(replay(), resumed);
    const ReplayAction next = slideAnyBlock();
    ASSERT_GE(next.row, 0);
    settle();
    ASSERT_EQ(replay().actions.size(), before.actions.size() + 2);
    EXPECT_EQ(replay().actions.back(), next);
    EXPECT_EQ(replay().start, before.start);
    const rules::ReplayOutcome outcome = rules::playReplay(replay());
    ASSERT_TRUE(outcome.ok) << outcome.refusal;
    EXPECT_TRUE(rules::sameAsReplayed(outcome.final, sceneGame()));
}

// A saved game without its replay (a file from before it was kept), or with one that does
// not play back to the saved board, resumes with a new replay from its first move.
TEST_F(SceneReplayTest, AResumeWithoutItsReplayStartsANewOne) {
    storeBoard({"11101111", "10000000", "10000000", "10000000"});
    start();
    settle();
    ASSERT_GE(slideAnyBlock().row, 0);
    settle();
    const std::string saved = scene->replayRecorder.code();
    scene->saveGame();
    const struct {
        const char* what;
        std::string code;
        bool otherBoard;
        const char* log;
    } cases[] = {
        {"no replay kept", "", false, nullptr},
        {"a code that does not decode", saved.substr(0, saved.size() / 2), false, "the saved replay is not taken"},
        {"a replay of another board", saved, true, "the saved replay does not go on (it does not end on the saved board)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store->setText(rules::keys::savedReplay, c.code);
        if (c.otherBoard) storeBoard({"22033300", "10000000", "10000000"});
        logs.lines.clear();
        start();
        EXPECT_EQ(scene->replayRecorder.replay(), nullptr);
        EXPECT_TRUE(scene->replayRecorder.isRecording());
        if (c.log) {
            EXPECT_NE(logs.text().find(c.log), std::string::npos) << logs.text();
        }
        settle();
        const rules::ReplayStart atRest = startOfScene();
        ASSERT_GE(slideAnyBlock().row, 0);
        EXPECT_EQ(replay().start, atRest);
        EXPECT_EQ(replay().actions.size(), 1u);
    }
}

// The result card's share button hands the host the game's score and its replay code.
TEST_F(SceneReplayTest, TheResultCardSharesTheGamesReplay) {
    struct SharingHost : ScriptedHost {
        std::vector<std::pair<int, std::string>> shared;
        void share(int score, const std::string& code) override { shared.emplace_back(score, code); }
    };
    auto sharing = std::make_shared<SharingHost>();
    setHost(sharing);
    storeBoard({"11101111", "10000000", "10000000", "10000000"});
    start();
    settle();
    ASSERT_GE(slideAnyBlock().row, 0);
    settle();
    const std::string code = scene->replayRecorder.code();
    ASSERT_FALSE(code.empty());
    scene->gameState = Over;
    scene->realOver(true);
    frames(60 * 7);  // the card comes in and its buttons with it
    ASSERT_TRUE(tapOnScreen("Button_4"));
    EXPECT_EQ(sharing->shared, (std::vector<std::pair<int, std::string>>{{scene->score, code}}));
    setHost(host);
}

// A game from a new game (a launch with no stored board) to its end, played as a player
// who waits for rest plays it, with the app closed and started again on its saved game
// twice on the way (a new scene on the same store). The replay goes on over each resume
// with a resume action, and the whole of it re-plays under the ranked checks (every row
// one the rules can deal, the start a new game's) to the scene's board and score: at rest
// every so often and at the end. Round counts where a resume crosses into the later
// games' rules, where the hard library comes by chance, and in between.
struct ResumedGame {
    unsigned seed;
    int roundsBefore;  // the stored count before the new game counts its own
    int best;
};

class SceneReplayOverResumesTest : public SceneReplayPlaysBackTest {
protected:
    static constexpr rules::ReplayChecks kRanked{.rowsTheRulesDeal = true, .startsAtNewGame = true};
};

TEST_F(SceneReplayOverResumesTest, NewGamesWithResumesReplayRankedToTheScenesBoardAndScore) {
    const ResumedGame games[] = {{1, 2, 0}, {2, 2, 0}, {3, 7, 400}, {4, 7, 0}, {5, 28, 1200}, {6, 28, 0}, {7, 40, 0}};
    for (const ResumedGame& game : games) {
        SCOPED_TRACE("seed " + std::to_string(game.seed) + ", rounds before " + std::to_string(game.roundsBefore));
        engine::seedRandom(game.seed);
        store->setInt(rules::keys::roundCount, game.roundsBefore);
        store->setInt(rules::keys::highScore, game.best);
        storeBoard({});  // no stored game: the launch starts a new one
        store->setInt(rules::keys::savedScore, 0);
        host->rewardedReady = true;
        start();
        ASSERT_NE(scene->replayRecorder.replay(), nullptr) << "a launch with no stored board is a new game";
        const std::vector<size_t> resumeAfter = {4, 14};
        size_t resumes = 0, lastChecked = 0;
        long movesMade = 0;
        for (int tick = 0; tick < 20000 && !(scene->resultLayer && scene->resultLayer->isVisible()); ++tick) {
            frames(6);
            if (scene->gameState == Over) {
                if (answerContinueOffer()) frames(90);
                continue;
            }
            if (scene->gameState != Playing || scene->gameIsBusy() || scene->addingRow || scene->blocks.empty() || !turnIsOver()) continue;
            if (actionsSoFar() >= lastChecked + 10) {
                expectReplayEndsHere("at rest after action " + std::to_string(actionsSoFar()), kRanked);
                lastChecked = actionsSoFar();
            }
            // Not while the preview is a fixed run's row: its break marks, drawn and never
            // shown, come onto the board after a resume, which no replay holds, so the replay
            // starts again there (docs/replay.md).
            if (resumes < resumeAfter.size() && actionsSoFar() >= resumeAfter[resumes] && !scene->isFixedMode) {
                settle();
                scene->saveGame();  // the app leaving
                const size_t before = actionsSoFar();
                start();
                ++resumes;
                ASSERT_TRUE(scene->replayRecorder.hasStarted()) << logs.text();
                ASSERT_EQ(actionsSoFar(), before + 1) << logs.text();
                EXPECT_EQ(scene->replayRecorder.replay()->actions.back(), ReplayAction::resumed());
                continue;
            }
            if (actionsSoFar() > 0 && engine::randomInt(0, 99) < 8) {
                scene->backNum = 3;
                scene->backPressed();
                continue;
            }
            const size_t before = actionsSoFar();
            randomDrag();
            if (actionsSoFar() > before) ++movesMade;
        }
        ASSERT_TRUE(scene->resultLayer && scene->resultLayer->isVisible()) << "the game did not end";
        ASSERT_EQ(resumes, resumeAfter.size()) << "the game ended before its resumes, after " << actionsSoFar() << " actions, " << movesMade << " moves";
        expectReplayEndsHere("at the game's end", kRanked);
        const rules::Replay& r = replay();
        EXPECT_EQ(std::count(r.actions.begin(), r.actions.end(), ReplayAction::resumed()), 2);
        EXPECT_EQ(std::count_if(r.actions.begin(), r.actions.end(), [](const ReplayAction& a) { return a.kind == rules::ReplayActionKind::Move; }),
                  movesMade);
        EXPECT_EQ(r.start.roundCount, game.roundsBefore + 1);
    }
}
