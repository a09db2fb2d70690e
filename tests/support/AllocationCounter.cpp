/*
 * Counts the allocations, frees, requested bytes and mutex locks a thread makes while a
 * CountAllocations object is alive on it. Replacements for the C allocation functions and the
 * pthread lock calls add to thread-local totals when tDepth is above zero, then forward the call.
 * Under the address sanitizer the allocator isn't replaced; its malloc and free hooks feed the
 * same totals. Each object remembers the totals at its start and reports the difference, so
 * objects can nest, but each must be created, read and destroyed on the thread it measures.
 */
#include "AllocationCounter.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define QV_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang answers through __has_feature; the nested #if keeps compilers without it from parsing the
// call.
#define QV_SANITIZER_ALLOCATOR 1
#endif
#endif

namespace {

// Plain thread-locals of the executable live in its static TLS block: reading them never allocates,
// so the interposers may use them from the first call on.
thread_local int tDepth = 0;
thread_local std::size_t tAllocations = 0;
thread_local std::size_t tFrees = 0;
thread_local std::size_t tLocks = 0;
thread_local std::size_t tBytes = 0;

inline void countAllocation(std::size_t bytes) {
    if (tDepth > 0) {
        ++tAllocations;
        tBytes += bytes;
    }
}
inline void countFree(const volatile void* p) {
    // Freeing a null pointer releases nothing and isn't counted.
    if (tDepth > 0 && p) ++tFrees;
}

// The next definitions in lookup order (the C library's, or a sanitizer's in front of it), found on
// first use: dlsym takes the loader's own lock, never these.
using MutexCall = int (*)(pthread_mutex_t*);
std::atomic<MutexCall> realLock{nullptr};
std::atomic<MutexCall> realTrylock{nullptr};

MutexCall next(std::atomic<MutexCall>& slot, const char* name) {
    MutexCall f = slot.load(std::memory_order_acquire);
    if (!f) {
        f = reinterpret_cast<MutexCall>(dlsym(RTLD_NEXT, name));
        // Threads that get here together each look the name up and store the same address, so no
        // lock is needed.
        slot.store(f, std::memory_order_release);
    }
    return f;
}
} // namespace

extern "C" {

#ifdef QV_SANITIZER_ALLOCATOR
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                              void (*freeHook)(const volatile void*));
#else
// glibc's allocator under its exported internal names: the interposers forward there.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size) noexcept {
    countAllocation(size);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    countAllocation(count * size);
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) noexcept {
    // Counts as one allocation of the whole new size and no free: growing 100 bytes to 150 adds
    // 150.
    countAllocation(size);
    return __libc_realloc(p, size);
}
void free(void* p) noexcept {
    countFree(p);
    __libc_free(p);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    countAllocation(size);
    // A power of two shares no bit with the number below it: 16 & 15 is 0, but 24 & 23 is 16, so
    // 24 is refused.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    countAllocation(size);
    return __libc_memalign(alignment, size);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
    countAllocation(size);
    return __libc_memalign(alignment, size);
}
#endif

int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept {
    if (tDepth > 0) ++tLocks;
    return next(realLock, "pthread_mutex_lock")(mutex);
}
int pthread_mutex_trylock(pthread_mutex_t* mutex) noexcept {
    // Counts the attempt, whether or not the mutex is obtained.
    if (tDepth > 0) ++tLocks;
    return next(realTrylock, "pthread_mutex_trylock")(mutex);
}

} // extern "C"

#ifdef QV_SANITIZER_ALLOCATOR
namespace {
const bool hooksInstalled =
    __sanitizer_install_malloc_and_free_hooks([](const volatile void*, std::size_t size) { countAllocation(size); },
                                              [](const volatile void* p) { countFree(p); });
} // namespace
#endif

namespace qv::test {

CountAllocations::CountAllocations() : allocations_(tAllocations), frees_(tFrees), locks_(tLocks), bytes_(tBytes) {
    ++tDepth;
}
CountAllocations::~CountAllocations() { --tDepth; }
std::size_t CountAllocations::count() const { return tAllocations - allocations_ + tFrees - frees_; }
std::size_t CountAllocations::locks() const { return tLocks - locks_; }
std::size_t CountAllocations::bytes() const { return tBytes - bytes_; }
std::string CountAllocations::describe() const {
    // Building this text allocates while the object is still counting, so a count() taken
    // afterwards is higher than one taken before.
    return std::to_string(tAllocations - allocations_) + " allocations, " + std::to_string(tFrees - frees_) +
           " frees, " + std::to_string(locks()) + " locks";
}

} // namespace qv::test
