// Rejection sampling over the generator's 32-bit output keeps every value equally likely.
#include "engine/random.h"

#include <random>

namespace engine {
namespace {
struct Shared {
    std::mt19937 engine;
    bool seeded = false;
    std::function<void(int, int, int)> observer;
};
Shared& shared() {
    static Shared s;
    return s;
}
}  // namespace

void seedRandom(uint32_t seed) {
    shared().engine.seed(seed);
    shared().seeded = true;
}

uint32_t randomU32() {
    Shared& s = shared();
    if (!s.seeded) {
        std::random_device device;
        s.engine.seed(device());
        s.seeded = true;
    }
    return static_cast<uint32_t>(s.engine());
}

void observeRandomDraws(std::function<void(int lo, int hi, int value)> observer) { shared().observer = std::move(observer); }

namespace {
int drawInt(int a, int b) {
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a) + 1;  // 1 .. 2^32
    if (span == (uint64_t{1} << 32)) return static_cast<int>(static_cast<int64_t>(a) + randomU32());
    // Largest multiple of span that fits in 2^32: outputs above it would favour small values.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t x;
    do {
        x = randomU32();
    } while (x >= limit);
    return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(x % span));
}
}  // namespace

int randomInt(int a, int b) {
    if (a > b) std::swap(a, b);
    const int value = drawInt(a, b);
    if (shared().observer) shared().observer(a, b, value);
    return value;
}

}  // namespace engine
