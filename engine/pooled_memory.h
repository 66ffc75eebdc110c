// Small blocks of memory kept for reuse by the thread that dropped them: the engine's
// short-lived objects (actions and their lists) are made and dropped by the dozen every
// turn, and the general heap was a large share of a turn's cost.
#pragma once

#include <cstddef>
#include <new>

namespace engine::pooled_memory {

// Blocks up to this size are kept, in classes of 16 bytes; larger ones go to the heap.
constexpr size_t kLargestKept = 256;
// At most this many blocks of each class are kept on a thread; more go back to the heap.
constexpr size_t kMostKeptPerClass = 512;

// A block of at least `bytes` bytes, aligned as operator new aligns: one kept for its class
// on this thread when there is one, else a new one. Throws std::bad_alloc as new does.
void* take(size_t bytes);
// Takes back a block that take(bytes) gave, with the same `bytes`, from any thread. It is
// kept on this thread for the next take of its class; a thread's kept blocks go back to the
// heap when it ends.
void give(void* block, size_t bytes) noexcept;
// Whether blocks are kept at all: not under AddressSanitizer, which must see every block
// come from the heap and go back to it.
bool keeps();
// How many blocks of the class of `bytes` this thread keeps now.
size_t keptBlocks(size_t bytes);

}  // namespace engine::pooled_memory

namespace engine {

// An allocator for standard containers drawing on the kept blocks.
template <class T>
struct PooledAllocator {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "kept blocks have operator new's alignment");
    using value_type = T;
    PooledAllocator() = default;
    template <class U>
    PooledAllocator(const PooledAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(pooled_memory::take(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { pooled_memory::give(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PooledAllocator<U>&) const noexcept { return true; }
};

}  // namespace engine
