// The one shared random generator (32-bit Mersenne Twister) and uniform integers from it.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

// Uniform integer on the closed range [a, b] (a > b is taken as [b, a]). The mapping from
// generator output is our own, so one seed gives one sequence with every standard library.
int randomInt(int a, int b);
// Next raw 32-bit output.
uint32_t randomU32();
// For tests and tools only: the game never seeds. Without a call, the first draw seeds
// from the system's random device.
void seedRandom(uint32_t seed);
// For tests and tools only: `observer` sees every randomInt draw as it is made (its range,
// low end first, and the value drawn); an empty one stops the watching.
void observeRandomDraws(std::function<void(int lo, int hi, int value)> observer);

}  // namespace engine
