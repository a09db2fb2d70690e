#pragma once
// Timing for the benchmarks that time whole operations: the best or the median of several runs, in
// seconds.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <utility>
#include <vector>

#include <sched.h>

namespace qv::bench {

/// Processor seconds of the calling thread: "fraction of one core" even on a busy machine.
inline double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

/// Processor seconds of every thread of the process.
inline double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

/// Keeps the calling thread, and the threads and commands it starts from now on, on the processor it runs
/// on: both sides of a comparison then meet the same core, its clock and its cache.
inline void stayOnThisProcessor() {
    const int cpu = ::sched_getcpu();
    if (cpu < 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    ::sched_setaffinity(0, sizeof one, &one);
}

inline double bestSeconds(int runs, const std::function<void()>& f) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

/// The middle value of `v` (the upper of the two middle ones for an even count).
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

/// The median time of `runs` calls of `f`; `between` runs after each call, outside the timing (to free
/// or undo what the call made).
inline double medianSeconds(
    int runs, const std::function<void()>& f, const std::function<void()>& between = [] {}) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        between();
    }
    return median(std::move(t));
}

} // namespace qv::bench
