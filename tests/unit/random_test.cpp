// The shared random generator.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

#include "engine/random.h"

using namespace engine;

// Checks the one generator that seedRandom, randomInt and randomU32 share. Each test seeds it
// first, since the sequence depends on that shared state. The first test replays a seed to compare
// whole runs and to tie randomInt to the raw 32-bit draws; the second samples several ranges for
// bounds and evenness.
TEST(RandomTest, OneSeedGivesOneSequence) {
    auto run = [] {
        seedRandom(20261223);
        std::vector<int> v;
        for (int i = 0; i < 50; ++i) v.push_back(randomInt(0, 1000));
        return v;
    };
    EXPECT_EQ(run(), run());
    // The mapping is ours, not the library's: pin the first values so a change shows.
    seedRandom(1);
    std::vector<int> first;
    for (int i = 0; i < 5; ++i) first.push_back(randomInt(1, 5));
    seedRandom(1);
    std::vector<uint32_t> raw;
    for (int i = 0; i < 5; ++i) raw.push_back(randomU32());
    // A raw draw of 12 must give 1 + 12 % 5 = 3. This holds only while each randomInt consumes
    // exactly one raw draw.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(first[i], 1 + static_cast<int>(raw[i] % 5)) << "no rejection expected this early";
}

TEST(RandomTest, ValuesStayInRangeAndSpreadEvenly) {
    seedRandom(7);
    struct Range {
        int a, b;
    };
    for (Range r : {Range{1, 5}, Range{-600, 600}, Range{0, 100}, Range{3, 3}, Range{5, 1}}) {
        const int lo = std::min(r.a, r.b), hi = std::max(r.a, r.b);
        std::map<int, int> counts;
        const int n = 20000 * (hi - lo + 1 > 20 ? 1 : 5);
        for (int i = 0; i < n; ++i) {
            const int v = randomInt(r.a, r.b);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            ++counts[v];
        }
        // Over -600..600 a value is expected about 17 times, too few for a 25% tolerance; over
        // 0..100 it is about 198.
        if (hi - lo + 1 <= 101) {
            const double expected = static_cast<double>(n) / (hi - lo + 1);
            EXPECT_EQ(counts.size(), static_cast<size_t>(hi - lo + 1)) << "every value appears";
            for (auto& [value, count] : counts) EXPECT_NEAR(count, expected, expected * 0.25) << value;
        }
    }
    // The full 32-bit range does not overflow.
    for (int i = 0; i < 100; ++i) (void)randomInt(INT32_MIN, INT32_MAX);
}

TEST(RandomTest, AWatcherSeesEveryDrawLowEndFirstAndChangesNoNumber) {
    seedRandom(3);
    std::vector<int> plain;
    for (int i = 0; i < 4; ++i) plain.push_back(randomInt(i % 2 ? 9 : 1, 5));
    seedRandom(3);
    std::vector<std::array<int, 3>> seen;
    observeRandomDraws([&seen](int lo, int hi, int v) { seen.push_back({lo, hi, v}); });
    std::vector<int> watched;
    for (int i = 0; i < 4; ++i) watched.push_back(randomInt(i % 2 ? 9 : 1, 5));
    observeRandomDraws(nullptr);
    (void)randomInt(1, 5);  // no longer watched
    EXPECT_EQ(watched, plain);
    ASSERT_EQ(seen.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(seen[i], (std::array<int, 3>{i % 2 ? 5 : 1, i % 2 ? 9 : 5, plain[i]})) << i;
}
