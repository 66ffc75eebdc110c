// Counts and scores as read back from the settings store, and additions that stop at INT_MAX.
#pragma once

#include <climits>

namespace rules {

// A stored count, score or item number as the game uses it: a negative one reads as 0. The
// game never writes one; it comes from an edited file or from a count that wrapped past
// INT_MAX in a build without saturation, and 0, what a missing key reads, is the value every
// rule already handles (a fresh player), where any other guess would be one the rules were
// never made for. Large values stay as they are: the additions below hold them at INT_MAX.
constexpr int storedCount(int raw) { return raw < 0 ? 0 : raw; }

// a + b, held at INT_MAX (or INT_MIN) instead of wrapping round.
constexpr int saturatingAdd(int a, int b) {
    if (b > 0 && a > INT_MAX - b) return INT_MAX;
    if (b < 0 && a < INT_MIN - b) return INT_MIN;
    return a + b;
}

}  // namespace rules
