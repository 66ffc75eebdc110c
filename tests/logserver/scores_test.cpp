// Claimed scores without a socket: the digest that keys them, the claim's check and re-play,
// and the leaderboard's page and text.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Classes/rules/replay_code.h"
#include "apps/logserver/leaderboard.h"
#include "apps/logserver/scores.h"
#include "apps/logserver/sha256.h"
#include "tests/unit/replay_recording.h"

using namespace logserver;

TEST(LogserverSha256, KnownDigests) {
    const struct {
        std::string data;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits in the last block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) EXPECT_EQ(sha256Hex(c.data), c.digest) << c.data.size() << " bytes";
    // Every length around the block's end pads into a block of its own: all different.
    std::set<std::string> digests;
    for (size_t n = 50; n < 140; ++n) digests.insert(sha256Hex(std::string(n, 'x')));
    EXPECT_EQ(digests.size(), 90u);
}

TEST(LogserverScoreClaim, AGoodClaimIsTakenWithItsFields) {
    const rules_test::RecordedGame game = rules_test::recordRandomGame({31, 12, 0, 40});
    const std::string code = rules::encodeReplayCode(game.replay);
    VerifiedScore score;
    std::string reason;
    // Twenty characters, one of them three bytes long.
    ASSERT_TRUE(verifyScoreClaim("replay=" + code + "&score=" + std::to_string(game.live.score) + "&name=%E6%BC%A2" +
                                     std::string(19, 'y'),
                                 score, reason))
        << reason;
    EXPECT_EQ(score.score, game.live.score);
    EXPECT_EQ(score.replay, code);
    EXPECT_EQ(score.name, "\u6f22" + std::string(19, 'y'));
    EXPECT_EQ(score.replayKey, sha256Hex(code));
    // An empty name is a name.
    EXPECT_TRUE(verifyScoreClaim("replay=" + code + "&score=" + std::to_string(game.live.score) + "&name=", score, reason)) << reason;
}

TEST(LogserverScoreClaim, MalformedBodiesAreRefused) {
    const rules_test::RecordedGame game = rules_test::recordRandomGame({31, 12, 0, 40});
    const std::string code = rules::encodeReplayCode(game.replay);
    const std::string score = std::to_string(game.live.score);
    const struct {
        std::string body;
        std::string reason;
    } cases[] = {
        {"", "missing key 'replay'"},
        {"replay=" + code, "missing key 'score'"},
        {"replay=" + code + "&score=" + score, "missing key 'name'"},
        {"replay=" + code + "&score=" + score + "&name=a&more=1", "unexpected 'more' after the last key 'name'"},
        {"replay=" + code + "&score=-1&name=a", "'score' -1 is out of range 0 to 2147483647"},
        {"replay=" + code + "&score=1e3&name=a", "'score' is not a decimal integer: '1e3'"},
        {"replay=" + code + "&score=" + score + "&name=%G0", "bad percent-encoding in 'name'"},
        {"replay=&score=" + score + "&name=a", "text 'replay' is 0 bytes, allowed 1 to 1048576"},
        {"replay=" + code + "&score=" + score + "&name=" + std::string(21, 'n'), "the name is 21 characters, at most 20 allowed"},
        {"replay=" + code + "&score=" + score + "&name=%C3", "text 'name' is not printable UTF-8"},
        {"replay=" + code + "!&score=" + score + "&name=a", rules::decodeReplayCode(code + "!").refusal.line},
    };
    for (const auto& c : cases) {
        VerifiedScore out;
        std::string reason;
        EXPECT_FALSE(verifyScoreClaim(c.body, out, reason)) << c.reason;
        EXPECT_EQ(reason, c.reason);
    }
}

TEST(LogserverLeaderboard, ThePageEscapesEveryStoredTextAndLinksEachGame) {
    const std::vector<StoredScore> scores = {
        {1, 86400 * 20000, 5000, "<script>alert(1)</script>", "AAAA"},
        {2, 86400 * 20001, 4000, "", "BB\"><x"},
    };
    const std::string html = leaderboardHtml(scores, "https://example.org/play/#old");
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(html.find("href=\"https://example.org/play/#replay=AAAA\""), std::string::npos);
    EXPECT_NE(html.find("href=\"https://example.org/play/#replay=BB&quot;&gt;&lt;x\""), std::string::npos);
    EXPECT_NE(html.find("(no name)"), std::string::npos);
    EXPECT_NE(html.find("2024-10-04"), std::string::npos);
    EXPECT_LT(html.find("5000"), html.find("4000"));
    EXPECT_NE(leaderboardHtml({}, "https://example.org/").find("No verified scores yet."), std::string::npos);

    EXPECT_EQ(leaderboardText(scores, "https://example.org/"),
              "1\t5000\t2024-10-04\t<script>alert(1)</script>\thttps://example.org/#replay=AAAA\n"
              "2\t4000\t2024-10-05\t(no name)\thttps://example.org/#replay=BB\"><x\n");
}

TEST(LogserverLeaderboard, OnlyWebAddressesGoInLinks) {
    for (const char* good : {"https://tessary.app/", "http://127.0.0.1:8000/play", "https://a.b/c?d=e"}) EXPECT_TRUE(isWebAddress(good)) << good;
    for (const char* bad : {"", "javascript:alert(1)", "https://", "ftp://x/", "https://a b/", "https://a/\"x", "https://a/<x>", "//a/"})
        EXPECT_FALSE(isWebAddress(bad)) << bad;
}
