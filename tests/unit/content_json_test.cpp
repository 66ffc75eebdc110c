// The layout JSON reader: every RFC 8259 form, and a clear, located error for the rest.
#include <gtest/gtest.h>

#include "engine/content/json.h"

using namespace engine;

// These tests run parseJson on literal texts and look at both sides of its result: a value tree on
// success, or no value and an error message on failure. Accepted text is walked through find,
// items and members, while refused text is judged by fragments of the message, one for the line
// and one for the reason. Nesting depth is tried far beyond kMaxJsonDepth and exactly at it.
TEST(ContentJson, ReadsEveryKindOfValue) {
    auto r = parseJson(R"( {"a": [1, -2.5, 3e2, 0], "b": {"c": true, "d": false, "e": null},
        "s": "q\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00"} )");
    ASSERT_TRUE(r.value) << r.error;
    const JsonValue& v = *r.value;
    const JsonValue* a = v.find("a");
    ASSERT_TRUE(a && a->isArray());
    ASSERT_EQ(a->items.size(), 4u);
    EXPECT_EQ(a->items[1].number, -2.5);
    EXPECT_EQ(a->items[2].asInt(), 300);
    // asInt returns an optional: 3e2 counts as the integer 300, but -2.5 has no integer form and
    // gives nothing rather than a truncated -2.
    EXPECT_FALSE(a->items[1].asInt().has_value());
    EXPECT_TRUE(v.find("b")->find("c")->boolean);
    EXPECT_TRUE(v.find("b")->find("e")->isNull());
    EXPECT_EQ(v.find("s")->text, "q\"\\/\b\f\n\r\t\xc3\xa9\xf0\x9f\x98\x80");
    // Members keep the file's order.
    EXPECT_EQ(v.members[0].first, "a");
    EXPECT_EQ(v.members[2].first, "s");
}

TEST(ContentJson, RejectsWhatIsNotStrictJsonWithItsLine) {
    struct Case {
        const char* text;
        const char* where;
        const char* what;
    } cases[] = {
        {"{\"a\": 1,}", "line 1", "expected a key"},
        {"[1, 2,]", "line 1", "unexpected character"},
        {"{\n  // note\n  \"a\": 1}", "line 2", "expected a key"},
        {"[01]", "line 1", "expected ','"},
        {"[NaN]", "line 1", "unexpected character"},
        {"[1e999]", "line 1", "out of range"},
        {"{\"a\": 1,\n \"a\": 2}", "line 2", "duplicate key"},
        {"[\"tab\there\"]", "line 1", "control character"},
        {"[\"\\ud800\"]", "line 1", "lone surrogate"},
        {"[\"\\x\"]", "line 1", "bad escape"},
        {"[\"\xff\"]", "line 1", "invalid UTF-8"},
        {"[\"open", "line 1", "unterminated string"},
        {"{\"a\":\n\n", "line 3", "unexpected end"},
        {"{} {}", "line 1", "after the value"},
        {"", "line 1", "unexpected end"},
        {"[-]", "line 1", "bad number"},
        {"[1.]", "line 1", "bad number"},
        {"{'a': 1}", "line 1", "expected a key"},
    };
    for (auto& c : cases) {
        auto r = parseJson(c.text);
        EXPECT_FALSE(r.value) << c.text;
        EXPECT_NE(r.error.find(c.where), std::string::npos) << c.text << " -> " << r.error;
        EXPECT_NE(r.error.find(c.what), std::string::npos) << c.text << " -> " << r.error;
    }
}

TEST(ContentJson, DeepNestingIsRefusedNotRecursedInto) {
    // Recursion without a bound would go 200000 calls deep here and could exhaust the stack, so
    // the depth has to be checked on the way down.
    const std::string deep(200000, '[');
    auto r = parseJson(deep);
    EXPECT_FALSE(r.value);
    EXPECT_NE(r.error.find("nesting deeper"), std::string::npos);
    // The limit itself is fine.
    std::string ok(kMaxJsonDepth, '[');
    ok += std::string(kMaxJsonDepth, ']');
    EXPECT_TRUE(parseJson(ok).value);
}
