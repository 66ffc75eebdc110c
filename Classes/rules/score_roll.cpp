// Score roll-up step: one pass of six band tests, so one step may subtract in several bands.
#include "Classes/rules/score_roll.h"

namespace rules {

int rollUpStep(int remaining) {
    int r = remaining;
    if (r <= 0) return r;
    if (r >= 100000) r -= 100000;
    if (r >= 10000 && r <= 99999) r -= 10000;
    if (r >= 1000 && r <= 9999) r -= 1000;
    if (r >= 100 && r <= 999) r -= 100;
    if (r >= 10 && r <= 99) r -= 10;
    if (r >= 1 && r <= 9) r -= 1;
    return r;
}

}  // namespace rules
