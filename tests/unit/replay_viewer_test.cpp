// The replay viewer on the real scene, launched as an app launches it: a replay plays to its
// end through the scene's own entry points, nothing of the player's is read or written, the
// player's touches do not reach the board, the bar's controls, and refused codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Classes/GameApp.h"
#include "Classes/GameScene.h"
#include "Classes/NetLogTool.h"
#include "Classes/ReplayBar.h"
#include "Classes/ReplayViewer.h"
#include "Classes/rules/replay_code.h"
#include "Classes/rules/replay_play.h"
#include "Classes/rules/settings_keys.h"
#include "apps/common/headless_harness.h"
#include "apps/common/tap_target.h"
#include "engine/content/button.h"
#include "engine/content/text_label.h"
#include "engine/director.h"
#include "engine/random.h"
#include "engine/settings_store.h"
#include "host/ScriptedHost.h"
#include "replay_recording.h"

using namespace engine;

namespace {

// Rows bottom first as 8 digits each, the rest empty.
rules::Grid gridOf(const std::vector<std::string>& rows) {
    rules::Grid g{};
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < 8; ++c) g[r][c] = rows[r][c] - '0';
    return g;
}

// A board at rest (four rows, none full, nothing hanging), a row of four 1s waiting below,
// and two moves: a 1 slid onto the 3 below it, and after the row came in, a 1 slid off the
// edge of the 3, so that it falls to the bottom. Its rows are the ones the rules deal on the
// model with a seeded stream, as the game would have dealt them.
rules::Replay twoMoveReplay() {
    rules::Replay r;
    r.start.grid = gridOf({"22033300", "10010000", "10000000", "10000000"});
    r.start.looks = {{1, false}, {2, false}, {3, false}, {4, false}, {5, false}, {1, true}};
    r.start.preview = {11, 12, 13, 14, 0, 0, 0, 0};
    r.start.score = 40;
    r.start.best = 90;
    r.start.roundCount = 7;
    r.actions = {rules::ReplayAction::move(1, 3, 5), rules::ReplayAction::move(2, 5, 7)};
    rules::Game g = rules::gameAtReplayStart(r);
    rules_test::SeededDraws random(7);
    rules::Events events;
    for (const rules::ReplayAction& a : r.actions) {
        int index = -1;
        for (size_t i = 0; i < g.blocks.size(); ++i)
            if (g.blocks[i].row == a.row && g.blocks[i].col == a.fromCol) index = static_cast<int>(i);
        EXPECT_TRUE(g.drop(index, a.toCol, events));
        events.clear();
        g.settle(random, events);
        rules_test::recordRowsDealt(events, r.rowsDealt);
    }
    return r;
}

// Where the rules' re-play of a replay ends.
rules::Game replayedEnd(const rules::Replay& r) { return rules::playReplay(r).final; }

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The player's host, counting every call that would show, count or send something.
class CountingHost : public ScriptedHost {
public:
    std::vector<std::string> calls;
    void share(int, const std::string&) override { calls.push_back("share"); }
    void submitScoreToLeaderBoard(int) override { calls.push_back("submitScoreToLeaderBoard"); }
    void showLeaderBoard() override { calls.push_back("showLeaderBoard"); }
    bool isInterstitialReady() override { calls.push_back("isInterstitialReady"); return true; }
    bool isRewardedReady() override { calls.push_back("isRewardedReady"); return true; }
    void loadAllAds() override { calls.push_back("loadAllAds"); }
    void showBanner() override { calls.push_back("showBanner"); }
    void showLoadingAd() override { calls.push_back("showLoadingAd"); }
    void showGameOverAd() override { calls.push_back("showGameOverAd"); }
    void showBackgroundAd() override { calls.push_back("showBackgroundAd"); }
    void showRewarded() override { calls.push_back("showRewarded"); }
    void logUmengEvent(const std::string& e) override { calls.push_back("logUmengEvent " + e); }
    void rate() override { calls.push_back("rate"); }
    // A first visit's host makes and keeps an id when asked: watching must not ask.
    std::string getDeviceID() override {
        calls.push_back("getDeviceID");
        return ScriptedHost::getDeviceID();
    }
};

}  // namespace

class ReplayViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        tools::HeadlessHarness::Options options;
        options.temporaryName = "tessary-replay-viewer";
        options.host = playerHost;
        harness.emplace(std::move(options));
        ASSERT_TRUE(harness->ready()) << harness->error();
        seedRandom(20270102);
        // The player's own game: past the tutorial, a board of their own, their best.
        SettingsStore& store = *harness->settings();
        store.setBool(rules::keys::tutorialFinished, true);
        store.setInt(rules::keys::highScore, 500);
        store.setInt(rules::keys::savedScore, 120);
        store.setInt(rules::savedataKey(0, 0), 4);
        for (int c = 1; c < 4; ++c) store.setInt(rules::savedataKey(0, c), 4);
        playerFile = harness->settings()->filePath();
        playerBytesBefore = fileBytes(playerFile);
        ReplayViewer::instance().lineObserver = [this](const std::string& line) { lines.push_back(line); };
    }
    void TearDown() override {
        ReplayViewer::instance().lineObserver = nullptr;
        ReplayViewer::instance().close();
        harness.reset();
    }
    // The launch as an app makes it, then frames until the viewer is done or `seconds` pass.
    void launch() {
        GameApp* app = GameApp::getInstance();
        app->reset();
        NetLogTool::resetInstance();
        ASSERT_TRUE(app->applicationDidFinishLaunching(Size(GameApp::kDesignWidth, GameApp::kDesignHeight)));
    }
    void runUntilDone(double seconds = 60) {
        Director& d = Director::instance();
        for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
            const ReplayViewer::Phase p = ReplayViewer::instance().phase();
            if (p == ReplayViewer::Phase::Finished || p == ReplayViewer::Phase::Stopped) return;
            d.step(d.getFrameInterval());
        }
    }
    void frames(int n) {
        Director& d = Director::instance();
        for (int i = 0; i < n; ++i) d.step(d.getFrameInterval());
    }
    void tap(const std::string& name, int touchId = 1) {
        Node* node = tools::findTapTarget(Director::instance().getRunningScene(), name);
        ASSERT_NE(node, nullptr) << name;
        const Vec2 at = tools::nodeCentre(node);
        Director::instance().touchDispatcher().touchBegan(touchId, at);
        Director::instance().touchDispatcher().touchEnded(touchId, at);
    }

    std::optional<tools::HeadlessHarness> harness;
    std::shared_ptr<CountingHost> playerHost = std::make_shared<CountingHost>();
    std::vector<std::string> lines;
    std::string playerFile;
    std::string playerBytesBefore;
};

TEST_F(ReplayViewerTest, AReplayPlaysToItsEndAndLeavesThePlayersStoreAsItWas) {
    std::string why;
    const std::string code = rules::encodeReplayCode(twoMoveReplay());
    ASSERT_TRUE(ReplayViewer::instance().open(code, why)) << why;
    launch();
    runUntilDone();
    ASSERT_EQ(ReplayViewer::instance().phase(), ReplayViewer::Phase::Finished) << ReplayViewer::instance().stopReason();
    ASSERT_NE(pGameScene, nullptr);
    EXPECT_EQ(ReplayViewer::instance().actionsPlayed(), 2);
    EXPECT_EQ(pGameScene->score, replayedEnd(twoMoveReplay()).score);
    EXPECT_EQ(pGameScene->map, replayedEnd(twoMoveReplay()).grid);
    EXPECT_EQ(pGameScene->replayRecorder.code(), code) << "the game played back records the very replay it played";
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), ReplayViewer::finishedLine(pGameScene->score));
    EXPECT_EQ(fileBytes(playerFile), playerBytesBefore) << "the player's settings file is untouched";
    EXPECT_EQ(harness->settings()->getInt(rules::keys::highScore, 0), 500);
    EXPECT_EQ(playerHost->calls, std::vector<std::string>{}) << "no ad, leaderboard, analytics or device id reaches the player's host";
    EXPECT_TRUE(harness->http()->urls.empty()) << "no usage record or probe leaves: " << harness->http()->urls.front();
}

// Games recorded on the rules (random legal moves, undos and continues) and played back in
// the real scene end on exactly the recorded game's board and score.
TEST_F(ReplayViewerTest, RecordedGamesOfSeveralSeedsEndOnTheirBoardAndScore) {
    int undos = 0, continues = 0, resumes = 0, endedOver = 0;
    // Seed 22's game ends at a game over after a continue (its result card then comes).
    for (unsigned seed : {3u, 11u, 22u, 29u, 57u}) {
        rules_test::RecordedGameSetup setup;
        setup.seed = seed;
        setup.moves = 40;
        setup.undoPercent = 15;
        setup.resumePercent = 5;
        const rules_test::RecordedGame game = rules_test::recordRandomGame(setup);
        endedOver += game.live.phase == rules::Phase::Over;
        for (const rules::ReplayAction& a : game.replay.actions) {
            undos += a.kind == rules::ReplayActionKind::Undo;
            continues += a.kind == rules::ReplayActionKind::Continue;
            resumes += a.kind == rules::ReplayActionKind::Resume;
        }
        std::string why;
        ASSERT_TRUE(ReplayViewer::instance().open(rules::encodeReplayCode(game.replay), why)) << "seed " << seed << ": " << why;
        launch();
        runUntilDone(600);
        ASSERT_EQ(ReplayViewer::instance().phase(), ReplayViewer::Phase::Finished) << "seed " << seed << ": " << ReplayViewer::instance().stopReason();
        EXPECT_EQ(pGameScene->map, game.live.grid) << "seed " << seed;
        EXPECT_EQ(pGameScene->score, game.live.score) << "seed " << seed;
        EXPECT_EQ(lines.back(), ReplayViewer::finishedLine(game.live.score));
        EXPECT_EQ(pGameScene->gameState == Over, game.live.phase == rules::Phase::Over) << "seed " << seed;
        ReplayViewer::instance().close();
    }
    EXPECT_GT(undos, 0) << "the games take undos";
    EXPECT_GT(continues, 0) << "and continues";
    EXPECT_GT(resumes, 0) << "and resumes";
    EXPECT_GT(endedOver, 0) << "and one ends at a game over";
    EXPECT_EQ(fileBytes(playerFile), playerBytesBefore);
}

// A code the rules refuse is never shown: the reason in one line, over the player's own
// game, which launches as always on the player's store.
TEST_F(ReplayViewerTest, ARefusedReplayShowsItsReasonOverThePlayersOwnGame) {
    const rules::Replay good = twoMoveReplay();
    const struct {
        const char* name;
        rules::Replay replay;
        const char* reason;
    } cases[] = {
        {"a move the rules refuse", [&] { rules::Replay r = good; r.actions[0] = rules::ReplayAction::move(1, 3, 2); return r; }(),
         "is not one the rules allow"},
        {"an undo with no move", [&] { rules::Replay r = good; r.actions.insert(r.actions.begin(), rules::ReplayAction::undo()); return r; }(),
         "has no move to take back"},
        {"a continue in play", [&] { rules::Replay r = good; r.actions.push_back(rules::ReplayAction::continueTaken()); return r; }(),
         "while the game is not over"},
        {"a row no rule can deal", [&] { rules::Replay r = good; r.rowsDealt[0] = {11, 12, 13, 14, 15, 11, 12, 13}; return r; }(),
         "is not one the rules can deal there"},
        {"a row too few", [&] { rules::Replay r = good; r.rowsDealt.pop_back(); return r; }(), "needs a row past"},
        {"a move after more steps than its turn has",
         [&] { rules::Replay r = good; r.actions[1] = rules::ReplayAction::moveMidTurn(40, 2, 5, 7); return r; }(),
         "after 40 steps of the turn comes after the turn is over"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> alerts;
        std::string why;
        EXPECT_FALSE(ReplayViewer::instance().open(rules::encodeReplayCode(c.replay), why)) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
        EXPECT_EQ(why.find('\n'), std::string::npos) << c.name;
        launch();
        frames(60);
        ASSERT_NE(pGameScene, nullptr);
        EXPECT_EQ(ReplayViewer::instance().phase(), ReplayViewer::Phase::Closed);
        EXPECT_EQ(pGameScene->score, 120) << c.name << ": the player's own saved game";
        EXPECT_EQ(pGameScene->highScore, 500) << c.name;
        const auto* said = dynamic_cast<const TextLabel*>(GameScene::findNode(pGameScene, "replay_refusal"));
        ASSERT_NE(said, nullptr) << c.name << ": the reason is shown over the player's game";
        EXPECT_NE(said->getString().find(why), std::string::npos) << said->getString();
        ReplayViewer::instance().close();
    }
}

// Play leaves the replay for the player's own game, on the player's store; the player's
// touches never reach the replay's board.
TEST_F(ReplayViewerTest, PlayLeavesForThePlayersGameAndThePlayersTouchesDoNotPlay) {
    std::string why;
    ASSERT_TRUE(ReplayViewer::instance().open(rules::encodeReplayCode(twoMoveReplay()), why)) << why;
    launch();
    frames(90);
    ASSERT_EQ(ReplayViewer::instance().phase(), ReplayViewer::Phase::Playing);
    const rules::Grid before = pGameScene->map;
    // A player's drag of the 1 at row 1, column 3, before the viewer's first move.
    TouchDispatcher& touch = Director::instance().touchDispatcher();
    const Vec2 at = pGameScene->geometry.cellPos[1][3];
    touch.touchBegan(1, at);
    touch.touchMoved(1, at + Vec2(rules::kCellSize, 0));
    touch.touchEnded(1, at + Vec2(rules::kCellSize, 0));
    EXPECT_EQ(pGameScene->map, before) << "the player's drag did not move a block";
    tap("btn_back");
    EXPECT_EQ(pGameScene->map, before);

    tap("replay_play");
    frames(120);
    EXPECT_EQ(ReplayViewer::instance().phase(), ReplayViewer::Phase::Closed);
    ASSERT_NE(pGameScene, nullptr);
    EXPECT_EQ(pGameScene->score, 120) << "the player's own saved game";
    const rules::RowPattern playersRow{4, 4, 4, 4, 0, 0, 0, 0};
    EXPECT_TRUE(std::find(pGameScene->map.begin(), pGameScene->map.end(), playersRow) != pGameScene->map.end())
        << "the player's own board (rows came in below it)";
    EXPECT_EQ(&Services::instance().settings(), harness->settings().get()) << "on the player's own store";
    EXPECT_EQ(GameScene::findNode(pGameScene, "replay_bar"), nullptr);
}

// The bar's pause stops game time, x2 and x4 run it faster, and from the start plays the
// replay again on a fresh run.
TEST_F(ReplayViewerTest, TheBarPausesSpeedsUpAndStartsOver) {
    std::string why;
    ASSERT_TRUE(ReplayViewer::instance().open(rules::encodeReplayCode(twoMoveReplay()), why)) << why;
    launch();
    frames(60);
    ASSERT_EQ(ReplayViewer::instance().phase(), ReplayViewer::Phase::Playing);
    tap("replay_x4");
    EXPECT_EQ(Director::instance().getTimeScale(), 4);
    tap("replay_x2");
    EXPECT_EQ(Director::instance().getTimeScale(), 2);
    tap("replay_pause");
    EXPECT_TRUE(ReplayViewer::instance().isPaused());
    EXPECT_EQ(Director::instance().tickRealTime(2.0), 0) << "no game time passes while paused";
    // No frame runs while paused, so the bar shows it at once, from the tap.
    const auto* bar = dynamic_cast<const ReplayBar*>(GameScene::findNode(pGameScene, "replay_bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->button("replay_pause")->getNormalName(), "btn_head_play.png");
    EXPECT_NE(bar->status().find("paused at step"), std::string::npos) << bar->status();
    tap("replay_pause");
    EXPECT_EQ(Director::instance().getTimeScale(), 2);
    runUntilDone();
    ASSERT_EQ(ReplayViewer::instance().phase(), ReplayViewer::Phase::Finished);
    tap("replay_from_start");
    frames(60);
    EXPECT_EQ(ReplayViewer::instance().phase(), ReplayViewer::Phase::Playing);
    EXPECT_EQ(ReplayViewer::instance().actionsPlayed(), 0);
    runUntilDone();
    EXPECT_EQ(ReplayViewer::instance().phase(), ReplayViewer::Phase::Finished);
    EXPECT_EQ(pGameScene->score, replayedEnd(twoMoveReplay()).score);
    EXPECT_EQ(fileBytes(playerFile), playerBytesBefore);
}
