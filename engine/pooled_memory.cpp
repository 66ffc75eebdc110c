// Kept blocks: one free list per size class and thread, linked through the blocks
// themselves. Under AddressSanitizer nothing is kept: every block comes from the heap and
// goes back to it, so the sanitizer sees each use after free and each leak as it is (kept
// blocks hid them: its leak check at exit reported blocks still kept as lost).
#include "engine/pooled_memory.h"

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define TESSARY_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSARY_POOL_ASAN 1
#endif
#endif
#ifdef TESSARY_POOL_ASAN
constexpr bool kKeeps = false;
#else
constexpr bool kKeeps = true;
#endif

namespace engine::pooled_memory {
namespace {

constexpr size_t kStep = 16;
constexpr size_t kClasses = kLargestKept / kStep;

size_t classOf(size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kStep; }
size_t classBytes(size_t index) { return (index + 1) * kStep; }

struct KeptBlock {
    KeptBlock* next;
};

// Trivially destructible, so it can be used to the thread's very end: an object dropped
// after the thread's kept blocks were released goes straight back to the heap.
struct FreeLists {
    KeptBlock* heads[kClasses];
    uint32_t counts[kClasses];
    bool releaserArmed;
    bool released;
};
thread_local FreeLists lists{};

void releaseAll() {
    for (size_t i = 0; i < kClasses; ++i) {
        while (KeptBlock* b = lists.heads[i]) {
                        lists.heads[i] = b->next;
            ::operator delete(b, classBytes(i));
        }
        lists.counts[i] = 0;
    }
    lists.released = true;
}

struct Releaser {
    ~Releaser() { releaseAll(); }
};

void armReleaser() {
    static thread_local Releaser releaser;
    (void)releaser;
    lists.releaserArmed = true;
}

}  // namespace

bool keeps() { return kKeeps; }

void* take(size_t bytes) {
    if (bytes > kLargestKept) return ::operator new(bytes);
    const size_t index = classOf(bytes);
    if (KeptBlock* b = lists.heads[index]) {
        lists.heads[index] = b->next;
        --lists.counts[index];
        return b;
    }
    return ::operator new(classBytes(index));
}

void give(void* block, size_t bytes) noexcept {
    if (block == nullptr) return;
    if (bytes > kLargestKept) {
        ::operator delete(block, bytes);
        return;
    }
    const size_t index = classOf(bytes);
    if (!kKeeps || lists.released || lists.counts[index] >= kMostKeptPerClass) {
        ::operator delete(block, classBytes(index));
        return;
    }
    if (!lists.releaserArmed) armReleaser();
    auto* b = static_cast<KeptBlock*>(block);
    b->next = lists.heads[index];
    lists.heads[index] = b;
    ++lists.counts[index];
}

size_t keptBlocks(size_t bytes) { return bytes > kLargestKept ? 0 : lists.counts[classOf(bytes)]; }

}  // namespace engine::pooled_memory
