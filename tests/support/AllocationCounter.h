#pragma once
// Counts what the current thread asks of the heap and of mutexes while a CountAllocations is alive:
// every call of the C library's allocator (malloc, calloc, realloc, free, posix_memalign, aligned_alloc,
// memalign; operator new and delete end there too) and every pthread_mutex_lock and
// pthread_mutex_trylock. The test executable interposes these functions, so calls made inside shared
// libraries (the time-pitch library, FFTW, the C++ runtime) are counted as well as our own.
// Under AddressSanitizer the allocator is the sanitizer's: its allocation hooks count instead.
#include <cstddef>
#include <string>

namespace qv::test {

class CountAllocations {
public:
    CountAllocations();
    ~CountAllocations();
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;

    /// Allocations and frees since construction.
    std::size_t count() const;
    /// Mutex locks and lock attempts since construction.
    std::size_t locks() const;
    /// Bytes asked for by those allocations (a reallocation counts its new size): more than the heap ever
    /// held at once, so a bound on it bounds the peak.
    std::size_t bytes() const;
    /// For failure messages: "2 allocations, 1 free, 0 locks".
    std::string describe() const;

private:
    std::size_t allocations_;
    std::size_t frees_;
    std::size_t locks_;
    std::size_t bytes_;
};

} // namespace qv::test
