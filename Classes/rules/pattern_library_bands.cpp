// Level bands of the normal pattern library.
#include "Classes/rules/pattern_library.h"

namespace rules {

Band normalBandForLevel(int level) {
    if (level <= 1) return {0, 14};
    if (level == 2) return {15, 24};
    if (level == 3) return {25, 38};
    return {39, kNormalPatternLast};
}

}  // namespace rules
