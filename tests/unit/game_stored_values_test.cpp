// Stored counters and scores at the limits of an int, as a damaged or edited settings file
// may hold them: the launch brings each back in range and names it, and play then goes on
// without an overflow (which the sanitizer build would stop at).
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

TEST_F(StoredValuesTest, NumbersPastTheirRangeAreBoundedAtLaunch) {
    struct Case {
        const char* key;
        int stored;
        int bounded;
    } cases[] = {
        {rules::keys::roundCount, INT_MAX, 1'000'000'000},
        {rules::keys::gameoverCount, INT_MAX, 1'000'000'000},
        {rules::keys::highScoreCount, INT_MAX - 1, 1'000'000'000},
        {rules::keys::itemTip, INT_MIN, 0},
        {rules::keys::itemReturn, -1, 0},
        {rules::keys::savedScore, 1'000'000'001, 1'000'000'000},
        {rules::keys::highScore, 1'000'000'000, 1'000'000'000},  // in range: kept, not named
    };
    store->setBool(rules::keys::hasOpen, true);  // else the first start hands out items
    for (auto& c : cases) store->setInt(c.key, c.stored);
    storeBoard({"22110000", "44440000"});
    engine::Services::instance().setHttp(std::make_shared<engine::RecordingHttp>());
    ASSERT_TRUE(GameApp::getInstance()->applicationDidFinishLaunching(engine::Size(720, 1280)));
    for (auto& c : cases) {
        const int now = store->getInt(c.key, -1);
        // A new round may already have counted itself.
        EXPECT_TRUE(now == c.bounded || (c.key == rules::keys::roundCount && now == c.bounded + 1)) << c.key << ": " << now;
        const bool named = std::any_of(logLines.begin(), logLines.end(), [&](const std::string& l) {
            return l.find(std::string("\"") + c.key + "\"") != std::string::npos && l.find("out of range") != std::string::npos;
        });
        EXPECT_EQ(named, c.stored != c.bounded) << c.key;
    }
    // A round, a move and its clearing all count up from there.
    frames(60);
    ASSERT_TRUE(pGameScene);
    auto& touch = engine::Director::instance().touchDispatcher();
    const engine::Vec2 at = pGameScene->geometry.cellPos[0][2];
    touch.touchBegan(1, at);
    touch.touchMoved(1, at + engine::Vec2(rules::kCellSize, 0));
    touch.touchEnded(1, at + engine::Vec2(rules::kCellSize, 0));
    frames(240);
    EXPECT_LE(store->getInt(rules::keys::roundCount, 0), 1'000'000'001);
}
