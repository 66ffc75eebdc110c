// Claimed scores over HTTP, on any store.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <vector>

#include "Classes/rules/replay_code.h"
#include "apps/logserver/store.h"
#include "tests/logserver/checks.h"
#include "tests/logserver/running_server.h"
#include "tests/unit/replay_recording.h"
#include "tests/unit/replay_tampering.h"

using namespace logserver;

namespace checks {

namespace {

std::string claim(const std::string& code, int64_t score, const std::string& encodedName) {
    return "replay=" + code + "&score=" + std::to_string(score) + "&name=" + encodedName;
}

std::vector<StoredScore> kept(Store& store) {
    std::vector<StoredScore> scores;
    std::string error;
    EXPECT_TRUE(store.bestScores(100, scores, error)) << error;
    return scores;
}

}  // namespace

void scoreAnswers(Store& store) {
    Running running(store);
    httplib::Client client("127.0.0.1", running.server.port());
    client.set_read_timeout(10, 0);
    const auto post = [&client](const std::string& body) { return client.Post("/scores", body, "application/x-www-form-urlencoded"); };

    // Two real games from their new game's empty board.
    const rules_test::RecordedGame first = rules_test::recordRandomGame({21, 12, 0, 60});
    const rules_test::RecordedGame second = rules_test::recordRandomGame({22, 45, 0, 90});
    const std::string firstCode = rules::encodeReplayCode(first.replay);
    const int64_t firstScore = first.live.score;
    ASSERT_GT(firstScore, 0);

    // Every tampered form refused with its line, nothing kept.
    std::vector<std::pair<std::string, std::string>> refused;  // body, reason
    for (const rules_test::TamperedCode& t : rules_test::tamperedCodes(first.replay))
        refused.emplace_back(claim(t.code, firstScore, "Ada"), t.refusal);
    refused.emplace_back(claim(firstCode, firstScore + 1, "Ada"),
                         "the replay ends on a score of " + std::to_string(firstScore) + ", not " + std::to_string(firstScore + 1));
    refused.emplace_back(claim(firstCode, firstScore, "%E6%BC%A2" + std::string(20, 'x')), "the name is 21 characters, at most 20 allowed");
    refused.emplace_back(claim(firstCode, firstScore, "a%0Ab"), "text 'name' is not printable UTF-8");
    refused.emplace_back("score=" + std::to_string(firstScore) + "&replay=" + firstCode + "&name=Ada",
                         "key 'score' out of order: expected 'replay' here");
    ASSERT_EQ(refused.size(), 12u);
    for (const auto& [body, reason] : refused) {
        const auto res = post(body);
        ASSERT_TRUE(res) << reason;
        EXPECT_EQ(res->status, 400) << reason;
        EXPECT_EQ(res->body, reason + "\n");
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "*");
    }
    EXPECT_TRUE(kept(store).empty());
    EXPECT_EQ(running.server.refused(), refused.size());

    // Taken; the same code again is answered as kept, and kept once.
    const std::string name = "%3Cb%3EAda%20%26%20%22Bo%22%3C%2Fb%3E";  // <b>Ada & "Bo"</b>
    for (const char* expected : {"ok\n", "ok: kept already\n"}) {
        const auto res = post(claim(firstCode, firstScore, name));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << res->body;
        EXPECT_EQ(res->body, expected);
    }
    const auto other = post(claim(rules::encodeReplayCode(second.replay), second.live.score, "%E6%BC%A2%E5%AD%97"));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 200) << other->body;
    const std::vector<StoredScore> scores = kept(store);
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_EQ(running.server.stored(), 2u);
    const StoredScore& ada = scores[0].replay == firstCode ? scores[0] : scores[1];
    EXPECT_EQ(ada.score, firstScore);
    EXPECT_EQ(ada.name, "<b>Ada & \"Bo\"</b>");
    EXPECT_GE(scores[0].score, scores[1].score);

    // The page lists both, the name escaped, each with its watch link.
    const auto page = client.Get("/leaderboard");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page->body.find("&lt;b&gt;Ada &amp; &quot;Bo&quot;&lt;/b&gt;"), std::string::npos);
    EXPECT_EQ(page->body.find("<b>Ada"), std::string::npos);
    EXPECT_NE(page->body.find("\u6f22\u5b57"), std::string::npos);
    EXPECT_NE(page->body.find("href=\"" TESSARY_LOGSERVER_WEB_URL "#replay=" + firstCode + "\""), std::string::npos);
    EXPECT_NE(page->body.find("name=\"viewport\""), std::string::npos);

    // Other methods on the score path; a preflight from the web page.
    const auto get = client.Get("/scores");
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 405);
    EXPECT_EQ(get->get_header_value("Allow"), "POST, OPTIONS");
    const auto preflight = client.Options("/scores");
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 204);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Methods"), "POST");
    EXPECT_EQ(kept(store).size(), 2u);
}

}  // namespace checks
