#pragma once
// The operator's input gain as a linear factor, shared by the recorder (which writes it on the main
// thread) with every meter output and capture writer (which read it on their own threads, the capture
// callback included). One atomic float: no lock, so a capture callback never waits on the main thread.
#include <atomic>

namespace qv::capture {

class RecorderGainLinearBox {
public:
    /// Any thread, wait-free.
    float load() const noexcept { return value_.load(std::memory_order_relaxed); }
    /// Main thread (any thread is safe), wait-free.
    void store(float linear) noexcept { value_.store(linear, std::memory_order_relaxed); }

private:
    std::atomic<float> value_{1.0f};
    static_assert(std::atomic<float>::is_always_lock_free);
};

} // namespace qv::capture
