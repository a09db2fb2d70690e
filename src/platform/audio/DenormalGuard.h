#pragma once
// Flush-to-zero for the span of one process call. Feedback networks (reverb tanks, IIR filters) decay
// towards subnormal numbers, which cost a hundred times a normal multiply on x86; with FTZ/DAZ they
// become exact zeros. The previous mode is restored so a host thread's own setting is kept.
#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace qv::audio {

class ScopedFlushDenormals {
public:
#if defined(__SSE__) || defined(__x86_64__)
    ScopedFlushDenormals() noexcept : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | kFtz | kDaz); }
    ~ScopedFlushDenormals() { _mm_setcsr(saved_); }

private:
    static constexpr unsigned kFtz = 0x8000; // flush results to zero
    static constexpr unsigned kDaz = 0x0040; // treat subnormal inputs as zero
    unsigned saved_;
#elif defined(__aarch64__)
    ScopedFlushDenormals() noexcept {
        asm volatile("mrs %0, fpcr" : "=r"(saved_));
        unsigned long v = saved_ | (1ul << 24); // FZ
        asm volatile("msr fpcr, %0" : : "r"(v));
    }
    ~ScopedFlushDenormals() { asm volatile("msr fpcr, %0" : : "r"(saved_)); }

private:
    unsigned long saved_;
#else
    ScopedFlushDenormals() noexcept {}
#endif
    ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;
};

} // namespace qv::audio
