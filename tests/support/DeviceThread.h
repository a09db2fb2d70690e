#pragma once
// A render thread for the dummy backend's manual clock: pumps block after block until stopped, so
// main-thread changes can be made while the device renders. As fast as it can, or, given a rate, at a
// real device's pace (a test of audio produced ahead by other threads: an unpaced device outruns any
// producer on a loaded machine). Waits are bounded: a device that stops rendering fails the test
// instead of hanging it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/audio_hw/backends/dummy/DummyAudioHardware.h"

namespace qv::test {

class DeviceThread {
public:
    DeviceThread(audiohw::DummyAudioHardware& hardware, int blockFrames, double pacedAtRate = 0)
        : thread_([this, &hardware, blockFrames, pacedAtRate] {
              id_.store(std::this_thread::get_id());
              const auto start = std::chrono::steady_clock::now();
              while (!stop_.load()) {
                  hardware.pump(blockFrames);
                  const auto n = blocks_.fetch_add(1) + 1;
                  if (pacedAtRate > 0)
                      std::this_thread::sleep_until(
                          start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(double(n) * blockFrames / pacedAtRate)));
              }
          }) {}
    ~DeviceThread() { stop(); }
    DeviceThread(const DeviceThread&) = delete;
    DeviceThread& operator=(const DeviceThread&) = delete;

    void stop() {
        stop_.store(true);
        if (thread_.joinable()) thread_.join();
    }
    /// Blocks rendered so far.
    std::int64_t blocks() const { return blocks_.load(); }
    /// Returns once `count` more blocks have been rendered (false after 10 s without them).
    bool waitForBlocks(std::int64_t count) const {
        const std::int64_t until = blocks() + count;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (blocks() < until) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the device stopped rendering";
                return false;
            }
            std::this_thread::yield();
        }
        return true;
    }
    std::thread::id id() const { return id_.load(); }

private:
    std::atomic<bool> stop_{false};
    std::atomic<std::int64_t> blocks_{0};
    std::atomic<std::thread::id> id_{};
    std::thread thread_;
};

} // namespace qv::test
