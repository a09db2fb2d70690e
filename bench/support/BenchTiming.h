#pragma once
// Timing for the benchmarks that time whole operations: the best of several runs, in seconds.
#include <algorithm>
#include <chrono>
#include <functional>

namespace qv::bench {

inline double bestSeconds(int runs, const std::function<void()>& f) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

} // namespace qv::bench
