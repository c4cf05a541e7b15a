/*
 * Counts the heap by standing in for the C library's allocation functions. Each one passes the
 * request to glibc's own allocator and adds or takes away the usable size of the block, so a block
 * counts the same when it comes and when it goes. The two totals are atomics, because any thread
 * may allocate.
 */
#include "heap_count.h"

#include <malloc.h>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

// glibc's allocator under its own names, which it exports for this use.
extern "C" {
void* __libc_malloc(size_t size);
void __libc_free(void* block);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
}

namespace {

std::atomic<long long> bytesInUse{0};
std::atomic<long long> mostInUse{0};

long long sizeOf(void* block) {
    return block ? static_cast<long long>(malloc_usable_size(block)) : 0;
}

void counted(long long change) {
    const long long now = bytesInUse.fetch_add(change, std::memory_order_relaxed) + change;
    long long most = mostInUse.load(std::memory_order_relaxed);
    // A failed exchange reloads most, so the loop ends once this total is stored or another thread
    // has stored one at least as high.
    while (now > most && !mostInUse.compare_exchange_weak(most, now, std::memory_order_relaxed)) {
    }
}

void* added(void* block) {
    counted(sizeOf(block));
    return block;
}

}  // namespace

namespace heapcount {

long long inUse() { return bytesInUse.load(); }
long long peak() { return mostInUse.load(); }
void startPeak() { mostInUse.store(bytesInUse.load()); }

}  // namespace heapcount

extern "C" {

void* malloc(size_t size) noexcept { return added(__libc_malloc(size)); }

void free(void* block) noexcept {
    // The size must be read before the block is freed.
    counted(-sizeOf(block));
    __libc_free(block);
}

void* calloc(size_t count, size_t size) noexcept { return added(__libc_calloc(count, size)); }

void* realloc(void* block, size_t size) noexcept {
    const long long before = sizeOf(block);
    void* moved = __libc_realloc(block, size);
    // Nothing back: either size 0 freed the block, or it failed and the block stays.
    if (moved || size == 0) {
        // Counts only the difference: a block growing from 24 to 40 usable bytes adds 16.
        counted(sizeOf(moved) - before);
    }
    return moved;
}

void* memalign(size_t alignment, size_t size) noexcept {
    return added(__libc_memalign(alignment, size));
}

void* aligned_alloc(size_t alignment, size_t size) noexcept {
    return added(__libc_memalign(alignment, size));
}

int posix_memalign(void** result, size_t alignment, size_t size) noexcept {
    // Alignment must be a power of two and a multiple of the pointer size: 16 passes, 24 does not.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) {
        return EINVAL;
    }
    void* block = __libc_memalign(alignment, size);
    // Failure comes back as the return value, with the caller's pointer left untouched.
    if (!block) {
        return ENOMEM;
    }
    *result = added(block);
    return 0;
}

void* valloc(size_t size) noexcept { return added(__libc_valloc(size)); }

void* pvalloc(size_t size) noexcept { return added(__libc_pvalloc(size)); }

}  // extern "C"
