// Base64 as property lists embed it.
#include <gtest/gtest.h>

#include "engine/content/base64.h"

using namespace engine;

// Decodes a table of inputs and compares optionals, so an empty result stays distinct from a
// refusal. Whitespace is skipped and missing padding accepted, but "TQ=A", with data after
// padding, gives nullopt.
TEST(ContentBase64, DecodesWithAndWithoutPaddingAndRefusesStrangers) {
    struct Case {
        const char* in;
        std::optional<std::string> out;
    } cases[] = {
        {"", std::string()},        {"TWFu", std::string("Man")}, {"TWE=", std::string("Ma")}, {"TWE", std::string("Ma")},
        {"TQ==", std::string("M")}, {"T W\nF u", std::string("Man")}, {"TQ=A", std::nullopt},  {"T", std::nullopt},
        {"TW*u", std::nullopt},     {"TQ===", std::nullopt},
    };
    for (auto& c : cases) EXPECT_EQ(decodeBase64(c.in), c.out) << c.in;
}
