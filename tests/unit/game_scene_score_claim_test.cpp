// A finished game's score goes to the logging server with its replay: once, at the final end,
// and only with a server set and a replay to send.
#include <cstdlib>

#include "Classes/NetLogTool.h"
#include "Classes/rules/replay_code.h"
#include "engine/net/url_text.h"
#include "game_scene_fixture.h"

namespace {

constexpr const char* kServer = "http://127.0.0.1:9";  // the harness's HTTP records, sends nothing

class ScoreClaimTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        store->setBool(rules::keys::hasOpen, true);
        setenv("TESSARY_LOG_SERVER", kServer, 1);
        NetLogTool::resetInstance();
    }
    void TearDown() override {
        unsetenv("TESSARY_LOG_SERVER");
        NetLogTool::resetInstance();
        GameSceneTest::TearDown();
    }
    void settle() {
        for (int i = 0; i < 600 && (scene->gameIsBusy() || scene->addingRow || i < 30); ++i) frames(1);
        frames(12);
    }
    // A board with a move to make, and that move made: the game has a replay.
    void startAndMove() {
        storeBoard({"11101111", "10000000", "10000000", "10000000"});
        start();
        stopTurnDriver();
        settle();
        drag(3, 0, 3);
        settle();
        ASSERT_FALSE(scene->replayRecorder.code().empty());
    }
    // The POST requests listed since the start, as "POST URL BODY".
    std::vector<std::string> posts() const {
        std::vector<std::string> out;
        for (const std::string& r : harness->http()->urls)
            if (r.rfind("POST ", 0) == 0) out.push_back(r);
        return out;
    }
    std::string claimOf(const std::string& code, int score) const {
        return engine::RecordingHttp::postEntry(std::string(kServer) + "/scores",
                                                "replay=" + engine::percentEncode(code) + "&score=" + std::to_string(score) + "&name=");
    }
};

}  // namespace

TEST_F(ScoreClaimTest, TheFinalEndSendsTheScoreWithItsReplayOnce) {
    startAndMove();
    scene->score = 70;
    scene->gameState = Over;
    scene->realOver(true);
    const std::string code = scene->replayRecorder.code();
    EXPECT_EQ(posts(), std::vector<std::string>{claimOf(code, 70)});
    // The code is base64url, so it travels as it is, and it is the game's whole replay.
    EXPECT_EQ(engine::percentEncode(code), code);
    const rules::ReplayDecoding d = rules::decodeReplayCode(code);
    ASSERT_TRUE(d.replay.has_value()) << d.refusal.line;
    EXPECT_EQ(*d.replay, *scene->replayRecorder.replay());
    frames(60);
    EXPECT_EQ(posts().size(), 1u) << "its answer sends nothing more";
}

TEST_F(ScoreClaimTest, AContinuedEndSendsNothingTheFinalOneAfterItDoes) {
    startAndMove();
    scene->gameState = Over;
    scene->rewardPurpose = RewardPurpose::Continue;
    scene->rewardedClosed(true);
    ASSERT_EQ(scene->gameState, Playing) << "the continue was taken";
    frames(90);
    EXPECT_TRUE(posts().empty()) << "the game goes on: no score yet";
    scene->gameState = Over;
    scene->realOver(true);
    EXPECT_EQ(posts(), std::vector<std::string>{claimOf(scene->replayRecorder.code(), scene->score)});
}

TEST_F(ScoreClaimTest, NothingIsSentWithoutAServerOrWithoutAReplay) {
    struct Case {
        const char* name;
        bool server;
        bool move;  // a move made, so the game has a replay
    };
    const Case cases[] = {{"no server set", false, true}, {"no move since a resumed board", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.server) setenv("TESSARY_LOG_SERVER", "", 1);
        NetLogTool::resetInstance();
        if (c.move) {
            startAndMove();
        } else {
            storeBoard({"11101111", "10000000"});
            start();
            stopTurnDriver();
            ASSERT_TRUE(scene->replayRecorder.code().empty());
        }
        scene->gameState = Over;
        scene->realOver(true);
        EXPECT_TRUE(posts().empty()) << posts().front();
        EXPECT_EQ(store->getInt(rules::keys::gameoverCount, 0), 1) << "the game did end";
        setenv("TESSARY_LOG_SERVER", kServer, 1);
        scene->removeFromParent();
        engine::Director::instance().reset();
        scene.reset();
        store->setInt(rules::keys::gameoverCount, 0);
        harness->http()->urls.clear();
    }
}
