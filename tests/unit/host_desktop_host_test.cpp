// The desktop host without a window: ad readiness modes, the reports an ad card makes (a
// rewarded video closed early earns nothing), the leaderboard file, and the device id.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/director.h"
#include "engine/draw_list.h"
#include "engine/sprite.h"
#include "host/DesktopHost.h"
#include "gtest/gtest.h"
#include "log_capture.h"

using namespace engine;

// Plays a desktop host through its public calls: update() supplies the passing of time, and
// presses are aimed at rectangles the host itself returns. What an ad card did is read from the
// strings its report observer receives. The temporary folder belongs to the fixture, so two hosts
// made one after the other in a test behave like two launches over the same stored files.
class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::instance().reset();
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/tessary-desktop-host-XXXXXX";
        folder = mkdtemp(pattern);
    }
    void TearDown() override {
        Director::instance().reset();  // the host's answers queued for the game go with it
        std::filesystem::remove_all(folder);
    }
    // Every call gives fresh options over the same folder. The observer captures the fixture, so a
    // host made from them must not outlive it.
    DesktopHost::Options options() {
        DesktopHost::Options o;
        o.dataDir = folder;
        o.version = "9.9";
        o.reportObserver = [this](const std::string& r) { reports.push_back(r); };
        return o;
    }
    std::string folder;
    LogCapture quiet;  // the host logs every call; these tests read what it stores
    std::vector<std::string> reports;
};

TEST_F(DesktopHostTest, ReadinessModesAnswerAsNamed) {
    struct Case {
        const char* mode;
        std::vector<bool> answers;
    };
    const Case cases[] = {
        {"always", {true, true, true, true}},
        {"never", {false, false, false, false}},
        {"alternate", {true, false, true, false}},
    };
    for (const Case& c : cases) {
        DesktopHost::Options o = options();
        ASSERT_TRUE(parseAdReadiness(c.mode, o.interstitials));
        ASSERT_TRUE(parseAdReadiness(c.mode, o.rewarded));
        DesktopHost host(o);
        std::vector<bool> interstitial, rewarded;
        // Both kinds are asked within each turn. If they shared one alternating flag, the
        // interstitial would answer yes on all four turns and the rewarded video no, and the
        // "alternate" row would fail.
        for (size_t i = 0; i < c.answers.size(); ++i) {
            interstitial.push_back(host.isInterstitialReady());
            rewarded.push_back(host.isRewardedReady());
        }
        EXPECT_EQ(interstitial, c.answers) << c.mode;
        EXPECT_EQ(rewarded, c.answers) << c.mode << ": each kind keeps its own turn";
    }
    AdReadiness r;
    EXPECT_FALSE(parseAdReadiness("sometimes", r));
    EXPECT_FALSE(parseAdReadiness("", r));
}

TEST_F(DesktopHostTest, ARewardedVideoEarnsOnlyWhenWatchedToTheEnd) {
    struct Case {
        double watched;
        bool closable;
        const char* closing;
    };
    const Case cases[] = {
        {0.5, false, nullptr},                     // the close button is not there yet
        {2.0, true, "rewarded closed unearned"},   // skipped
        {5.0, true, "rewarded closed earned"},
    };
    for (const Case& c : cases) {
        // The list belongs to the fixture, so the reports of the previous row have to go first.
        reports.clear();
        DesktopHost host(options());
        host.showRewarded();
        ASSERT_EQ(host.card(), DesktopHost::Card::Rewarded);
        // One call moves the card's clock by the whole time: after 0.5 s it cannot be closed,
        // after 2.0 s it can but earns nothing, after 5.0 s it has earned.
        host.update(c.watched);
        EXPECT_EQ(host.mayClose(), c.closable) << c.watched;
        const Rect close = host.closeButtonRect();
        const Vec2 at(close.origin.x + close.size.width / 2, close.origin.y + close.size.height / 2);
        // The press is aimed at the button even in the row where closing is not yet allowed; the
        // card still consumes it, so it cannot fall through to the game.
        EXPECT_TRUE(host.pointerDown(at)) << "the card takes the pointer";
        EXPECT_TRUE(host.pointerUp(at));
        std::vector<std::string> expected{"rewarded shown"};
        if (c.closing) expected.push_back(c.closing);
        EXPECT_EQ(reports, expected) << c.watched;
        EXPECT_EQ(host.card(), c.closing ? DesktopHost::Card::None : DesktopHost::Card::Rewarded);
    }
}

TEST_F(DesktopHostTest, AnInterstitialReportsShownClickedOnceAndClosed) {
    DesktopHost host(options());
    host.showGameOverAd();
    // Had this replaced or followed the first card, a second "interstitial shown" would be in the
    // list below.
    host.showBackgroundAd();  // one card at a time: dropped
    const Rect art = host.clickAreaRect();
    const Vec2 centre(art.origin.x + art.size.width / 2, art.origin.y + art.size.height / 2);
    for (int i = 0; i < 2; ++i) {
        host.pointerDown(centre);
        host.pointerUp(centre);
    }
    host.update(3.0);
    const Rect close = host.closeButtonRect();
    const Vec2 at(close.origin.x + 10, close.origin.y + 10);
    host.pointerDown(at);
    host.pointerUp(at);
    EXPECT_EQ(reports, (std::vector<std::string>{"interstitial shown", "interstitial clicked", "interstitial closed"}));
    EXPECT_FALSE(host.pointerDown(at)) << "with no card the game gets the pointer";
}

TEST_F(DesktopHostTest, TheLeaderboardKeepsTheTenBestDistinctScoresAndSkipsBadLines) {
    // Of the seven lines two survive, sorted with the highest first. The second 120 repeats a
    // score and the earlier line's date stays; -4 is negative, 77 has text after the date, and 50
    // has a month and day without leading zeros.
    const auto read = DesktopHost::readLeaderboard(
        "120 2026-01-02\nnot a line\n300 2026-01-01\n120 2026-01-05\n-4 2026-01-01\n77 2026-01-03 extra\n50 2026-1-1\n");
    EXPECT_EQ(read, (std::vector<LeaderboardEntry>{{300, "2026-01-01"}, {120, "2026-01-02"}}));
    std::vector<LeaderboardEntry> board;
    // Scores 10 to 120 arrive in rising order, so each new one goes to the front. With room for
    // ten, 10 and 20 fall off and 30 is last.
    for (int s = 1; s <= 12; ++s) DesktopHost::addScore(board, {s * 10, "2026-01-01"});
    ASSERT_EQ(board.size(), DesktopHost::kLeaderboardSize);
    EXPECT_EQ(board.front().score, 120);
    EXPECT_EQ(board.back().score, 30);
    EXPECT_EQ(DesktopHost::readLeaderboard(DesktopHost::writeLeaderboard(board)), board);

    {
        // The inner block ends this host before the next one is made, so the entry found
        // afterwards must have come from the folder.
        DesktopHost host(options());
        host.submitScoreToLeaderBoard(500);
        host.submitScoreToLeaderBoard(500);  // the same best reported at the next game over
        host.submitScoreToLeaderBoard(0);
    }
    DesktopHost again(options());
    ASSERT_EQ(again.leaderboard().size(), 1u);
    EXPECT_EQ(again.leaderboard().front().score, 500);
}

// The list is read without streams (the web build links none); each line must be taken or
// skipped exactly as `line >> score >> date` with nothing after them took it before.
TEST_F(DesktopHostTest, TheLeaderboardReadsEachLineAsAStreamWould) {
    const auto asAStreamReadsIt = [](const std::string& text) {
        std::vector<LeaderboardEntry> entries;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            LeaderboardEntry e;
            std::string rest;
            if (!(words >> e.score >> e.date) || (words >> rest) || e.score <= 0 || e.date.size() != 10) continue;
            DesktopHost::addScore(entries, e);
        }
        return entries;
    };
    const std::vector<std::string> lines = {
        "120 2026-01-02", "  +7\t2026-01-03 \r", "+ 8 2026-01-03", "-9 2026-01-03", "0 2026-01-03", "-0 2026-01-03",
        "2147483647 2026-01-04", "2147483648 2026-01-04", "99999999999999999999 2026-01-04", "007 2026-01-05",
        "12abcdefghij", "12abc 2026-01-05", "13 2026-01-05x", "14 2026-01-05 x", "15\v2026-01-05\f", "16", "", "\t",
        "17 2026-01-0\xc3\xa9", "18 \xc2\xa0" "026-01-0", "0x1A 2026-01-06", "+", "20\n2026-01-07",
    };
    for (const std::string& line : lines)
        EXPECT_EQ(DesktopHost::readLeaderboard(line), asAStreamReadsIt(line)) << "line \"" << line << "\"";
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    EXPECT_EQ(DesktopHost::readLeaderboard(all), asAStreamReadsIt(all));
    EXPECT_EQ(DesktopHost::readLeaderboard(all).size(), 6u) << "the list above takes 120, 7 (twice), 2147483647, 12, 15 and 18";
}

TEST_F(DesktopHostTest, TheDeviceIdIsRandomKeptAndRemadeWhenDamaged) {
    std::string first;
    {
        DesktopHost host(options());
        first = host.getDeviceID();
        EXPECT_EQ(first.size(), 32u);
        EXPECT_EQ(host.getIdfa(), "");
        EXPECT_EQ(host.getAppVersionName(), "9.9");
    }
    EXPECT_EQ(DesktopHost(options()).getDeviceID(), first) << "kept across launches";
    // Replaces the stored id with text that is not an id. The next host must make a new one of 32
    // lowercase hex digits instead of returning what it read.
    std::ofstream(folder + "/device-id") << "../../etc/passwd\n";
    const std::string remade = DesktopHost(options()).getDeviceID();
    EXPECT_EQ(remade.size(), 32u);
    EXPECT_EQ(remade.find_first_not_of("0123456789abcdef"), std::string::npos);
    DesktopHost::Options elsewhere = options();
    std::filesystem::create_directories(folder + "/other");
    // Same machine, different folder: an id derived from the machine would come out equal here.
    elsewhere.dataDir = folder + "/other";
    EXPECT_NE(DesktopHost(elsewhere).getDeviceID(), remade) << "made at random, not from the machine";
}

// A watched replay plays on a host of its own while the player's stands by: a host that is
// only made reads and writes nothing, and what it keeps comes at the first ask.
TEST_F(DesktopHostTest, AHostOnlyMadeTouchesNothingOfThePlayers) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    { DesktopHost host(options()); }
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "no device id made before it is asked for";
    std::ofstream(folder + "/leaderboard.txt") << "300 2026-01-01\n";
    DesktopHost host(options());
    std::filesystem::remove(folder + "/leaderboard.txt");
    EXPECT_TRUE(host.leaderboard().empty()) << "the list is read at the first ask, not when the host is made";
    const std::string id = host.getDeviceID();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(host.getDeviceID(), id);
    EXPECT_EQ(DesktopHost(options()).getDeviceID(), id) << "kept at the first ask";
}

namespace {
std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}
}  // namespace

// A full disk mid-write (here a file-size limit, which fails write() the same way): the
// file keeps its old content whole, and a line says what could not be kept.
TEST_F(DesktopHostTest, AFailedWriteLeavesTheOldFileAndLogsALine) {
    const std::string board = "300 2026-01-01\n200 2026-01-02\n100 2026-01-03\n";
    struct Case {
        const char* file;
        const char* oldText;
        const char* logged;
        std::function<void(DesktopHost::Options)> act;  // run with writes past the old size failing
    };
    const Case cases[] = {
        {"leaderboard.txt", board.c_str(), "the leaderboard could not be kept",
         [](DesktopHost::Options o) { DesktopHost(std::move(o)).submitScoreToLeaderBoard(999); }},
        {"device-id", "damaged\n", "the device id could not be kept",
         [](DesktopHost::Options o) { DesktopHost(std::move(o)).getDeviceID(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::ofstream(folder + "/leaderboard.txt") << board;
        std::ofstream(folder + "/" + c.file) << c.oldText;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // EFBIG from write() instead of the signal, as ENOSPC would come.
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{8, 8};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            quiet.lines.clear();
            c.act(options());
            _exit(quiet.count({c.logged, c.file}) == 1 ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "3: no single log line naming the file";
        EXPECT_EQ(fileText(folder + "/" + c.file), c.oldText);
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

TEST_F(DesktopHostTest, SharingCopiesTheLineAndShowsIt) {
    std::string clipboard;
    DesktopHost::Options o = options();
    o.copyToClipboard = [&](const std::string& t) {
        clipboard = t;
        return true;
    };
    DesktopHost host(o);
    host.share(1234, "");
    EXPECT_EQ(clipboard, "I scored 1234 in Tessary");
    EXPECT_NE(host.toast().find("I scored 1234 in Tessary"), std::string::npos);
    host.update(3);
    EXPECT_EQ(host.toast(), "");
    // A game with a replay: the link to it on the web game's address (a build setting).
    host.share(1234, "JAEAAAUB");
    EXPECT_EQ(clipboard, shareLine(1234, gameWebAddress(), "JAEAAAUB"));
    EXPECT_NE(clipboard.find("#replay=JAEAAAUB"), std::string::npos);
}

// The game reports its best at every game over, and a continued game ends twice: one game is
// one entry, the best it reached by its end.
TEST_F(DesktopHostTest, TheLeaderboardKeepsOneEntryPerFinishedGame) {
    struct Case {
        const char* what;
        std::vector<std::string> calls;  // "SCORE" reports a best, "end" finishes the game
        std::vector<int> board;
    };
    const Case cases[] = {
        {"a continued game with a new best at each end", {"300", "450", "end"}, {450}},
        {"two games, each a new best", {"300", "end", "450", "end"}, {450, 300}},
        {"a game without a new best keeps the old game's entry", {"300", "end", "300", "end", "500", "end"}, {500, 300}},
        {"a continued game whose first end was no new best", {"300", "end", "300", "420", "end"}, {420, 300}},
        {"a game closed before its end, then a new one", {"300", "end", "350", "400"}, {400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder + "/leaderboard.txt");
        DesktopHost host(options());
        for (const std::string& call : c.calls) {
            if (call == "end") host.logUmengEvent(SimulatedHost::kGameFinishedEvent);
            else host.submitScoreToLeaderBoard(std::stoi(call));
        }
        std::vector<int> scores;
        for (const LeaderboardEntry& e : host.leaderboard()) scores.push_back(e.score);
        EXPECT_EQ(scores, c.board);
        EXPECT_EQ(DesktopHost(options()).leaderboard(), host.leaderboard()) << "kept as shown";
    }
}

// The promotion art's frames are small: drawn bigger, they blur.
TEST_F(DesktopHostTest, TheAdArtIsNeverScaledUp) {
    struct Case {
        float side;
        float scale;
    };
    const Case cases[] = {{110, 1.0f}, {360, 0.5f}};
    const char* names[] = {"aniad_fenmoor99", "aniad_corvalin_108", "aniad_fenmoor99_cat", "aniad_ostrel_108"};
    std::vector<Ref<Animation>> kept;  // the game's own, for the tests that follow
    for (const char* name : names) kept.emplace_back(AnimationCache::instance().find(name));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        for (const char* name : names) {
            auto animation = make<Animation>();
            animation->addFrame(make<SpriteFrame>(std::string(name) + "_000.png", nullptr, Rect(0, 0, c.side, c.side)));
            AnimationCache::instance().add(name, animation);
        }
        DesktopHost host(options());
        host.showRewarded();
        host.update(0.1);
        EXPECT_FLOAT_EQ(host.artScale(), c.scale);
        const Rect area = host.clickAreaRect();
        EXPECT_GE(area.size.width, c.side * c.scale) << "the click area holds the art";
    }
    for (size_t i = 0; i < kept.size(); ++i) AnimationCache::instance().add(names[i], kept[i]);
}

// A card hides the game whole: the result card must not show through the leaderboard.
TEST_F(DesktopHostTest, EveryCardIsOpaque) {
    struct Case {
        const char* what;
        void (*open)(DesktopHost&);
    };
    const Case cases[] = {
        {"leaderboard", [](DesktopHost& h) { h.showLeaderBoard(); }},
        {"interstitial", [](DesktopHost& h) { h.showLoadingAd(); }},
        {"rewarded video", [](DesktopHost& h) { h.showRewarded(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesktopHost host(options());
        host.layOut(Vec2(0, 0), Size(720, 1280));
        c.open(host);
        DrawList list;
        buildDrawList(host.overlay(), list);
        ASSERT_FALSE(list.quads().empty());
        const Quad& back = list.quads().front();  // the card's background, under everything on it
        EXPECT_EQ(back.texture, nullptr);
        EXPECT_FLOAT_EQ(back.corners[0].x, 0);
        EXPECT_FLOAT_EQ(back.corners[3].x, 720);
        EXPECT_FLOAT_EQ(back.corners[3].y, 1280);
        for (const Vertex& v : back.corners) EXPECT_EQ(v.a, 255);
    }
}
