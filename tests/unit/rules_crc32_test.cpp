// CRC-32: the check values every zlib-compatible CRC-32 gives, and a flipped bit always seen.
#include <gtest/gtest.h>

#include <string>

#include "Classes/rules/crc32.h"

namespace {

TEST(RulesCrc32, KnownCheckValues) {
    struct Case {
        std::string bytes;
        uint32_t crc;
    };
    const Case cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {std::string(4, '\0'), 0x2144DF1Cu},
        {std::string(4, '\xff'), 0xFFFFFFFFu},
    };
    for (const Case& c : cases) EXPECT_EQ(rules::crc32(c.bytes), c.crc) << '"' << c.bytes << '"';
}

TEST(RulesCrc32, EveryFlippedBitChangesIt) {
    std::string bytes = "a replay's bytes, long enough to have a middle";
    const uint32_t clean = rules::crc32(bytes);
    for (size_t i = 0; i < bytes.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            bytes[i] = static_cast<char>(bytes[i] ^ (1 << bit));
            EXPECT_NE(rules::crc32(bytes), clean) << "byte " << i << " bit " << bit;
            bytes[i] = static_cast<char>(bytes[i] ^ (1 << bit));
        }
    }
}

}  // namespace
