#pragma once
// The latest meter readings, handed from the capture and writer threads to the main thread without a
// lock: each publish keeps the loudest levels and peaks (and any clip) since the main thread last took
// them, so a meter timer that reads 30 times a second misses no peak and never waits.
#include <atomic>
#include <optional>

#include "platform/capture/RecorderSampleProcessor.h"

namespace qv::capture {

class LevelMailbox {
public:
    /// Any thread; wait-free apart from a compare-and-swap retry under contention; never allocates.
    void publish(const Analysis& a) noexcept {
        raise(levelL_, a.levelL);
        raise(levelR_, a.levelR);
        raise(peakL_, a.peakL);
        raise(peakR_, a.peakR);
        if (a.clipped) clipped_.store(true, std::memory_order_relaxed);
        fresh_.store(true, std::memory_order_release);
    }

    /// Main thread: what was published since the last take, or nothing when nothing was.
    std::optional<Analysis> take() noexcept {
        if (!fresh_.exchange(false, std::memory_order_acquire)) return std::nullopt;
        return Analysis{levelL_.exchange(0), levelR_.exchange(0), peakL_.exchange(0), peakR_.exchange(0),
                        clipped_.exchange(false)};
    }

private:
    static void raise(std::atomic<float>& slot, float v) noexcept {
        float seen = slot.load(std::memory_order_relaxed);
        while (v > seen && !slot.compare_exchange_weak(seen, v, std::memory_order_relaxed)) {
        }
    }

    std::atomic<float> levelL_{0}, levelR_{0}, peakL_{0}, peakR_{0};
    std::atomic<bool> clipped_{false};
    std::atomic<bool> fresh_{false};
};

} // namespace qv::capture
