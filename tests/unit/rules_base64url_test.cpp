// Base64url without padding: the standard's test vectors, both extra characters, every byte
// length round trip, and strictness (one text for one byte string).
#include <gtest/gtest.h>

#include <string>

#include "Classes/rules/base64url.h"

namespace {

TEST(RulesBase64Url, KnownTexts) {
    struct Case {
        std::string bytes, text;
    };
    const Case cases[] = {
        {"", ""},          {"f", "Zg"},           {"fo", "Zm8"},           {"foo", "Zm9v"},
        {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "-_8"},
        {std::string(3, '\0'), "AAAA"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rules::encodeBase64Url(c.bytes), c.text);
        const rules::Base64UrlDecoding d = rules::decodeBase64Url(c.text);
        EXPECT_EQ(d.problem, "") << c.text;
        EXPECT_EQ(d.bytes, c.bytes) << c.text;
    }
}

TEST(RulesBase64Url, EveryByteAndLengthRoundTrips) {
    std::string bytes;
    for (int i = 0; i < 300; ++i) {
        const rules::Base64UrlDecoding d = rules::decodeBase64Url(rules::encodeBase64Url(bytes));
        ASSERT_EQ(d.problem, "") << bytes.size();
        ASSERT_EQ(d.bytes, bytes);
        bytes += static_cast<char>(i * 7 + 3);
    }
}

TEST(RulesBase64Url, RefusesWhatIsNotOneOfItsTexts) {
    struct Case {
        std::string text, problem;
    };
    const Case cases[] = {
        {"Zg==", "bad character '=' at 2"},
        {"Zm+v", "bad character '+' at 2"},
        {"Zm/v", "bad character '/' at 2"},
        {"Zm9v\n", "bad character byte 0x0a at 4"},
        {"Z", "cut short"},       // a lone character is no byte
        {"Zm9vY", "cut short"},   // the same after whole groups
        {"Zh", "cut short"},      // "Zg" with a stray bit: a second byte was cut off
        {"Zm9", "cut short"},     // "Zm8" with a stray bit
    };
    for (const Case& c : cases) {
        const rules::Base64UrlDecoding d = rules::decodeBase64Url(c.text);
        EXPECT_EQ(d.problem, c.problem) << c.text;
        EXPECT_EQ(d.bytes, "") << c.text;
    }
}

}  // namespace
