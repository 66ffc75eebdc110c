// Percent-encoding of query values and the http(s) scheme check.
#include <gtest/gtest.h>

#include "engine/net/url_text.h"

using engine::isHttpUrl;
using engine::percentEncode;

// Runs the URL text helpers over tables of inputs and expected results. The calls share no state,
// and each failure prints the case it came from.
TEST(HttpUrlText, PercentEncodeKeepsOnlyUnreservedCharacters) {
    struct Case {
        std::string text, encoded;
    };
    // The text with a zero byte is built with an explicit length of 3, since a plain literal would
    // end at the zero. Bytes from 0x80 up must come out as two hex digits even where char is
    // signed.
    const Case cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"my phone", "my%20phone"},
        {"a&b=c", "a%26b%3Dc"},
        {"?#/+%", "%3F%23%2F%2B%25"},
        {"\xC3\xA9\xE4\xB8\xAD", "%C3%A9%E4%B8%AD"},  // é 中: every UTF-8 byte
        {std::string("a\0b", 3), "a%00b"},
        {"\x7F\xFF", "%7F%FF"},
    };
    for (const Case& c : cases) EXPECT_EQ(percentEncode(c.text), c.encoded) << c.encoded;
}

TEST(HttpUrlText, OnlyHttpAndHttpsAddressesPass) {
    struct Case {
        const char* url;
        bool http;
    };
    // The scheme matches in either case, but must stand at the very start and have something after
    // the slashes.
    const Case cases[] = {
        {"http://127.0.0.1/", true},   {"https://example.org", true}, {"HTTPS://EXAMPLE.ORG/", true},
        {"http://", false},            {"https://", false},           {"", false},
        {"ftp://127.0.0.1/", false},   {"file:///etc/passwd", false}, {"127.0.0.1:8080/x", false},
        {" http://127.0.0.1/", false}, {"httpx://a/", false},         {"javascript:alert(1)", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isHttpUrl(c.url), c.http) << c.url;
}

TEST(HttpUrlText, LogFormDropsQueryAndFragment) {
    EXPECT_EQ(engine::urlWithoutQuery("http://h/p.php?id=secret&x=1"), "http://h/p.php");
    // The cut is at whichever of ? and # comes first.
    EXPECT_EQ(engine::urlWithoutQuery("http://h/p#frag?x"), "http://h/p");
    EXPECT_EQ(engine::urlWithoutQuery("http://h/p"), "http://h/p");
}
