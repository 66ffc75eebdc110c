// Level by score and the points of one clearing wave.
#pragma once

namespace rules {

constexpr int kMaxWavePoints = 2048;

// getLevel: 1 while score < 50, 2 while < 400, 3 while < 800, otherwise 4.
int levelForScore(int score);

// rows * 2^(rows-1) * 2^combo * level * (bonus + 8), in floating point, truncated and capped
// at kMaxWavePoints. `combo` is the number of waves before this one since the last pick-up;
// `bonus` the total width of blocks taken by explosions. Any combo is safe: the power is
// taken in double and capped before conversion. Inputs outside the game's domain
// (rows, level or bonus + 8 not positive) give 0.
int wavePoints(int rows, int combo, int level, int bonus);

}  // namespace rules
