#pragma once
// How an operation on a whole show grows with the show: the same operation on shows of 100, 1,000 and
// 10,000 pads, the sizes by turns in rounds so that a busy moment of the machine falls on each of them,
// and the median of each size's rounds. A small show's operation is repeated within a round so that each
// sample is long enough for the clock.
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <vector>

#include "support/BenchTiming.h"

namespace qv::bench {

inline constexpr std::array<int, 3> kGrowthPads = {100, 1'000, 10'000};

/// Seconds per operation at each of kGrowthPads. `once(i)` runs the operation once on the i-th size and
/// returns the seconds it counts (so that it can leave waiting or undoing out); a size is run
/// min(10,000 / pads, maxRepeats) times a round.
inline std::array<double, kGrowthPads.size()> growthSeconds(int rounds, int maxRepeats,
                                                            const std::function<double(std::size_t)>& once) {
    std::array<std::vector<double>, kGrowthPads.size()> samples;
    for (int round = 0; round < rounds; ++round)
        for (std::size_t i = 0; i < kGrowthPads.size(); ++i) {
            const int repeats = std::max(1, std::min(kGrowthPads.back() / kGrowthPads[i], maxRepeats));
            double sum = 0;
            for (int r = 0; r < repeats; ++r)
                sum += once(i);
            samples[i].push_back(sum / repeats);
        }
    std::array<double, kGrowthPads.size()> middle{};
    for (std::size_t i = 0; i < kGrowthPads.size(); ++i)
        middle[i] = median(std::move(samples[i]));
    return middle;
}

/// Prints one table row per size (total ms, µs per pad) under `title`, and returns the growth: the largest
/// show's time per pad over the smallest's (1 is linear).
inline double printGrowth(const char* title, const std::array<double, kGrowthPads.size()>& seconds) {
    std::printf("%s\n  %8s %10s %12s\n", title, "pads", "total ms", "us per pad");
    for (std::size_t i = 0; i < kGrowthPads.size(); ++i)
        std::printf("  %8d %10.2f %12.2f\n", kGrowthPads[i], seconds[i] * 1e3, seconds[i] * 1e6 / kGrowthPads[i]);
    return (seconds.back() / kGrowthPads.back()) / (seconds.front() / kGrowthPads.front());
}

} // namespace qv::bench
