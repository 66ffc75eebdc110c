// The normal and hard pattern libraries and the level bands of the normal one.
#pragma once

#include <array>

#include "Classes/rules/grid.h"

namespace rules {

constexpr int kLibraryRows = 200;
// Last row each library's generation can reach; the rows after it are all zero.
constexpr int kNormalPatternLast = 55;
constexpr int kHardPatternLast = 53;

extern const std::array<RowPattern, kLibraryRows> normalPatterns;
extern const std::array<RowPattern, kLibraryRows> hardPatterns;

struct Band {
    int lo, hi;  // inclusive
    bool operator==(const Band&) const = default;
};

// Rows of the normal library drawn at each level: 1→[0,14] 2→[15,24] 3→[25,38] 4→[39,55].
// Levels below 1 take band 1 and above 4 take band 4, so a bad level never reads past the bands.
Band normalBandForLevel(int level);

}  // namespace rules
