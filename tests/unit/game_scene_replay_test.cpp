// The scene's replay: each thing is recorded where the scene commits it, from the first move.
#include "Classes/rules/preview_cell.h"
#include "Classes/rules/replay_code.h"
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
        for (int i = 0; i < 600 && (scene->gameIsBusy() || scene->blocksIsRunningAction() || i < 30); ++i) frames(1);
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

// A new game (restart) starts a new replay: none until its first move, then one from its
// own board with a score of 0.
TEST_F(SceneReplayTest, RestartStartsANewReplay) {
    storeBoard({"11101111", "10000000", "10000000", "10000000"});
    start();
    settle();
    drag(3, 0, 3);
    settle();
    ASSERT_NE(scene->replayRecorder.replay(), nullptr);
    scene->restart();
    EXPECT_EQ(scene->replayRecorder.replay(), nullptr);
    EXPECT_EQ(scene->replayRecorder.code(), "");
    settle();
    const rules::ReplayStart atRest = startOfScene();
    // Any block that can go one cell sideways.
    const ReplayAction move = slideAnyBlock();
    ASSERT_GE(move.row, 0);
    ASSERT_NE(scene->replayRecorder.replay(), nullptr);
    EXPECT_EQ(replay().start, atRest);
    EXPECT_EQ(replay().start.score, 0);
    EXPECT_EQ(replay().actions.size(), 1u);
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
