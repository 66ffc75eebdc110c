// Stored counters and scores at the limits of an int, as a damaged or edited settings file
// may hold them: the launch takes them, and play goes on without an overflow (which the
// sanitizer build would stop at); counts that would pass INT_MAX stay at it.
#include <climits>

#include "Classes/GameApp.h"
#include "Classes/NetLogTool.h"
#include "game_scene_fixture.h"

class StoredValuesTest : public GameSceneTest {
protected:
    void TearDown() override {
        NetLogTool::resetInstance();
        GameSceneTest::TearDown();
    }
};

TEST_F(StoredValuesTest, PlayGoesOnFromNumbersAtTheLimitsOfAnInt) {
    const struct {
        const char* key;
        int stored;
    } cases[] = {
        {rules::keys::roundCount, INT_MAX},   {rules::keys::gameoverCount, INT_MAX}, {rules::keys::highScoreCount, INT_MAX - 1},
        {rules::keys::itemTip, INT_MIN},      {rules::keys::itemReturn, -1},         {rules::keys::savedScore, INT_MAX - 3},
        {rules::keys::highScore, INT_MAX - 3},
    };
    store->setBool(rules::keys::hasOpen, true);  // else the first start hands out items
    for (auto& c : cases) store->setInt(c.key, c.stored);
    storeBoard({"22110000", "44440000"});
    engine::Services::instance().setHttp(std::make_shared<engine::RecordingHttp>());
    GameApp::getInstance()->reset();
    ASSERT_TRUE(GameApp::getInstance()->applicationDidFinishLaunching(engine::Size(720, 1280)));
    frames(60);  // the loading frames, then the play scene
    ASSERT_TRUE(pGameScene);
    EXPECT_EQ(pGameScene->tipsNum, 0) << "a negative count reads as none";
    EXPECT_EQ(store->getInt(rules::keys::roundCount, 0), INT_MAX) << "the new round stays at the limit";
    // A move and its clearing count up from there.
    auto& touch = engine::Director::instance().touchDispatcher();
    const engine::Vec2 at = pGameScene->geometry.cellPos[0][2];
    touch.touchBegan(1, at);
    touch.touchMoved(1, at + engine::Vec2(rules::kCellSize, 0));
    touch.touchEnded(1, at + engine::Vec2(rules::kCellSize, 0));
    frames(240);
    EXPECT_EQ(pGameScene->score, INT_MAX) << "the score stops at the limit";
    pGameScene->gameOver();
    EXPECT_EQ(store->getInt(rules::keys::gameoverCount, 0), INT_MAX);
}

// A saved cell that is no width at all, down to the least int, is a damaged saved game: the
// launch names the key and its value and starts on an empty board.
TEST_F(StoredValuesTest, ASavedCellAtTheLimitsOfAnIntIsReadAsDamaged) {
    for (const int cell : {INT_MIN, INT_MIN + 1, -1, INT_MAX}) {
        SCOPED_TRACE(cell);
        store->setInt(rules::keys::savedScore, 40);
        storeBoard({"22110000", "44440000"});
        store->setInt(rules::savedataKey(1, 4), 1);
        store->setInt(rules::savedataKey(1, 5), cell);
        logs.lines.clear();
        start();
        EXPECT_EQ(logs.count({"saved game is damaged", rules::savedataKey(1, 5), "value " + std::to_string(cell)}), 1) << logs.text();
        EXPECT_EQ(scene->map, rules::Grid{}) << "no block of the damaged board is built";
        EXPECT_EQ(scene->score, 0);
        engine::Director::instance().reset();
        scene.reset();
    }
}
