// A block held by the finger while the board changes under it: a restart or an undo from a
// second finger, the app leaving mid-drag, and a tutorial move released short.
#include "Classes/GameApp.h"
#include "game_scene_fixture.h"

using namespace engine;

class HeldBlockTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        store->setBool(rules::keys::hasOpen, true);
        store->setInt(rules::keys::itemReturn, 3);
    }
    TouchDispatcher& touches() { return Director::instance().touchDispatcher(); }
    // Finger 1 down on cell (r, c), moved dx cells and kept down.
    void hold(int r, int c, float dxCells) { at = slideFinger(r, c, dxCells); }
    void release() { touches().touchEnded(1, at); }
    bool shows(Node* n) const { return n && n->isVisible(); }
    enum class Expect { EmptyBoard, BoardBeforeTheMove };
    void secondFingerWhileHolding(const std::function<void()>& secondFinger, Expect expect);
    Vec2 at;
};

// A second finger changes the board while the first holds a block: the held block is gone,
// the first finger's release ends without effect, a save in between writes the board as it
// is, and the board plays on.
void HeldBlockTest::secondFingerWhileHolding(const std::function<void()>& secondFinger, Expect expect) {
    storeBoard({"22033322", "10000000"});
    start();
    frames(70);  // the entrance is over, the board at rest
    // A real move first, so that undo has a board to go back to.
    const rules::Grid beforeMove = scene->map;
    hold(1, 0, 2);
    release();
    frames(180);
    ASSERT_TRUE(scene->hasLastStep);
    hold(1, 1, 0.4f);
    ASSERT_NE(scene->pressingBlock, nullptr);
    secondFinger();
    EXPECT_EQ(scene->pressingBlock, nullptr) << "nothing keeps the block the board removed";
    const rules::Grid boardAfter = expect == Expect::EmptyBoard ? rules::Grid{} : beforeMove;
    EXPECT_EQ(scene->map, boardAfter);
    EXPECT_FALSE(shows(scene->columnHighlight));
    EXPECT_FALSE(shows(scene->dragSprite));

    GameApp::getInstance()->applicationDidEnterBackground();
    GameApp::getInstance()->applicationWillEnterForeground();
    for (int r = 0; r < rules::kRows; ++r)
        for (int col = 0; col < rules::kCols; ++col)
            EXPECT_EQ(store->getInt(rules::savedataKey(r, col), -1), boardAfter[static_cast<size_t>(r)][static_cast<size_t>(col)])
                << r << "," << col;

    const rules::Grid before = scene->map;
    release();
    EXPECT_EQ(scene->map, before) << "the release ends without effect";
    frames(240);
    EXPECT_FALSE(scene->blocks.empty()) << "the board fills and plays";
    EXPECT_FALSE(scene->gameIsBusy());
}

TEST_F(HeldBlockTest, ARestartFromThePausePanelWhileABlockIsHeld) {
    secondFingerWhileHolding(
        [this] {
            ASSERT_TRUE(tapOnScreen("Button_head_pause", 2));
            frames(1);
            ASSERT_TRUE(tapOnScreen("Button_15", 2));
        },
        Expect::EmptyBoard);
}

TEST_F(HeldBlockTest, AnUndoWhileABlockIsHeld) {
    secondFingerWhileHolding([this] { ASSERT_TRUE(tapOnScreen("btn_back", 2)); }, Expect::BoardBeforeTheMove);
}

TEST_F(HeldBlockTest, LeavingTheAppMidDragPutsTheBlockBackAndMakesNoMove) {
    storeBoard({"22033322", "10000000"});
    start();
    stopTurnDriver();
    frames(70);
    hold(1, 0, 1.6f);  // past half a cell over two cells: released, it would move
    ASSERT_NE(scene->pressingBlock, nullptr);
    const Vec2 home = scene->geometry.cellPos[1][0];
    GameApp::getInstance()->applicationDidEnterBackground();
    EXPECT_EQ(scene->pressingBlock, nullptr);
    EXPECT_EQ(row(1), "10000000") << "back on its pick-up cell";
    EXPECT_EQ(store->getInt(rules::savedataKey(1, 0), -1), 1);
    GameApp::getInstance()->applicationWillEnterForeground();
    EXPECT_FALSE(scene->addRowPending);
    EXPECT_FALSE(scene->hasLastStep) << "no undo snapshot: there was no move";
    EXPECT_FALSE(shows(scene->columnHighlight));
    EXPECT_FALSE(shows(scene->dragSprite));

    // The finger's later events reach nothing, and the next touch starts afresh.
    touches().touchMoved(1, at + Vec2(rules::kCellSize, 0));
    release();
    EXPECT_EQ(row(1), "10000000");
    Block* back = nullptr;
    for (auto& b : scene->blocks)
        if (b->row == 1) back = b.get();
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->getPositionX(), home.x);
    hold(1, 0, 2);
    release();
    EXPECT_TRUE(scene->addRowPending) << "the next drag is a move as usual";
}

TEST_F(HeldBlockTest, ATutorialMoveReleasedShortBringsTheStepsGuidanceBack) {
    store->setBool(rules::keys::tutorialFinished, false);
    start();
    frames(60 * 2);  // step 1 shows after 1.8 s
    ASSERT_EQ(scene->gameState, TutorialStep1);
    Block* shown = scene->blocks[2].get();
    auto guidance = [&] {
        return std::vector<bool>{shows(scene->hintArrow), shows(scene->hintTarget), shown->isHinting, shows(scene->columnHighlight)};
    };
    const auto before = guidance();
    ASSERT_EQ(before, (std::vector<bool>{true, true, true, false}));
    const Vec2 arrowAt = scene->hintArrow->getPosition();
    for (float cells : {1.0f, 0.2f, 2.9f}) {  // one short, barely moved, past the target
        SCOPED_TRACE(cells);
        at = shown->getPosition();
        touches().touchBegan(1, at);
        at.x += cells * rules::kCellSize;
        touches().touchMoved(1, at);
        release();
        EXPECT_EQ(scene->gameState, TutorialStep1);
        EXPECT_EQ(guidance(), before);
        EXPECT_FALSE(shows(scene->dragSprite)) << "no copy left at the start";
        EXPECT_NEAR(scene->hintArrow->getPositionX(), arrowAt.x, 31) << "by the block again, wiggling";
        EXPECT_EQ(scene->hintArrow->getPositionY(), arrowAt.y);
        frames(30);
    }
    // The demonstrated move still works afterwards.
    at = shown->getPosition();
    touches().touchBegan(1, at);
    at.x += 2 * rules::kCellSize;
    touches().touchMoved(1, at);
    release();
    EXPECT_EQ(scene->gameState, Waiting) << "on to step 2";
}

// A drag cut short by the pause panel or by the system taking the touch back: the held block
// goes back to its pick-up cells, the finger's later moves and release do nothing, and the
// board makes no move.
TEST_F(HeldBlockTest, AnInterruptedDragPutsTheBlockBack) {
    const struct {
        const char* how;
        std::function<void()> interrupt;
    } cases[] = {
        {"the pause button tapped by a second finger", [this] { ASSERT_TRUE(tapOnScreen("Button_head_pause", 2)); }},
        {"the touch cancelled", [this] { touches().touchCancelled(1, at); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        storeBoard({"22033322", "10000000"});
        start();
        stopTurnDriver();
        frames(70);
        hold(1, 0, 1.6f);  // released here, it would move two cells
        ASSERT_NE(scene->pressingBlock, nullptr);
        c.interrupt();
        EXPECT_EQ(scene->pressingBlock, nullptr);
        EXPECT_EQ(row(1), "10000000") << "back on its pick-up cell";
        EXPECT_FALSE(shows(scene->columnHighlight));
        EXPECT_FALSE(shows(scene->dragSprite));
        touches().touchMoved(1, at + Vec2(rules::kCellSize, 0));
        touches().touchEnded(1, at + Vec2(rules::kCellSize, 0));
        EXPECT_EQ(row(1), "10000000") << "the later release moves nothing";
        EXPECT_FALSE(scene->addRowPending) << "no row for a move never made";
        EXPECT_FALSE(scene->hasLastStep);
        Block* block = nullptr;
        for (auto& b : scene->blocks)
            if (b->row == 1) block = b.get();
        ASSERT_NE(block, nullptr);
        EXPECT_NEAR(block->getPositionX(), scene->geometry.cellPos[1][0].x, 0.01f) << "drawn on its cell";
        scene->removeFromParent();
        Director::instance().reset();
        scene.reset();
    }
}
