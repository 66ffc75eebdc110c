// Wave scoring and levels; the level also picks the band of incoming rows.
#include "Classes/rules/scoring.h"

#include <cmath>

namespace rules {

int levelForScore(int score) {
    if (score < 50) return 1;
    if (score < 400) return 2;
    if (score < 800) return 3;
    return 4;
}

int wavePoints(int rows, int combo, int level, int bonus) {
    // A zero factor with an infinite power would be NaN; the game never asks for these anyway.
    if (rows <= 0 || level <= 0 || bonus <= -8) return 0;
    // The exponent is formed in 64 bits and clamped: past 2^64 the cap applies anyway, and
    // ldexp then saturates cleanly instead of any integer overflowing.
    long long exponent = static_cast<long long>(rows - 1) + combo;
    if (exponent > 64) return kMaxWavePoints;
    if (exponent < -64) exponent = -64;
    const double points =
        std::ldexp(static_cast<double>(rows) * level * (static_cast<double>(bonus) + 8.0), static_cast<int>(exponent));
    if (!(points < kMaxWavePoints)) return kMaxWavePoints;
    return static_cast<int>(points);
}

}  // namespace rules
