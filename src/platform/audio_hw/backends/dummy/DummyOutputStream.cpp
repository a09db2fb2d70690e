/*
 * Renders a source for a virtual device into scratch buffers, block by block. With the manual
 * clock, starting only registers the stream, and renderInto mixes its output into the caller's
 * buffers; otherwise a thread renders one block per period and drops the samples. Both paths use
 * the same scratch buffers, which startBackend has to size first.
 */
#include "platform/audio_hw/backends/dummy/DummyOutputStream.h"

#include <chrono>
#include <pthread.h>

namespace qv::audiohw {

DummyOutputStream::DummyOutputStream(std::shared_ptr<DummyAudioHardware> hardware, RenderSource& source,
                                     DeviceId device, int engineChannels)
    : OutputStreamBase(hardware, source, device, engineChannels), dummy_(*hardware) {}

// Stops here because the base destructor can no longer reach this class's stopBackend.
DummyOutputStream::~DummyOutputStream() { stop(); }

Status DummyOutputStream::startBackend(const DeviceInfo& info) {
    const int channels = deviceChannels();
    const int block = maxFramesPerBlock();
    scratch_.assign(static_cast<std::size_t>(channels) * block, 0.0f);
    scratchPtrs_.clear();
    for (int d = 0; d < channels; ++d)
        scratchPtrs_.push_back(scratch_.data() + d * block);
    if (dummy_.clock() == DummyClock::manual) {
        dummy_.streamStarted(this);
        return kOk;
    }
    {
        std::lock_guard lock(clockWaitMutex_);
        // An earlier stop leaves the flag set, and a new thread that saw it would end before its
        // first block.
        stopClock_ = false;
    }
    clockThread_ = std::thread([this, rate = info.nominalSampleRate] { clockLoop(rate); });
    return kOk;
}

void DummyOutputStream::stopBackend() {
    if (clockThread_.joinable()) {
        {
            // Setting the flag under the mutex keeps the wake-up from falling between the thread's
            // check and its wait.
            std::lock_guard lock(clockWaitMutex_);
            stopClock_ = true;
        }
        clockWake_.notify_all();
        clockThread_.join();
    }
    dummy_.streamStopped(this);
}

void DummyOutputStream::renderInto(std::vector<std::vector<float>>& dest, std::size_t offset, std::int64_t frames) {
    const int channels = std::min<int>(deviceChannels(), static_cast<int>(dest.size()));
    std::int64_t done = 0;
    while (done < frames) {
        // The scratch holds one block, so 1200 frames with a block of 512 go as 512, 512 and 176.
        const int n = static_cast<int>(std::min<std::int64_t>(frames - done, maxFramesPerBlock()));
        renderPlanar(scratchPtrs_.data(), n);
        for (int d = 0; d < channels; ++d) {
            float* out = dest[d].data() + offset + done;
            for (int i = 0; i < n; ++i)
                out[i] += scratchPtrs_[d][i];
        }
        done += n;
    }
}

// The headless device: one block per block period on the steady clock. Falling more than a block
// behind counts as an underrun and restarts the schedule from now instead of rushing to catch up.
void DummyOutputStream::clockLoop(double rate) {
    pthread_setname_np(pthread_self(), "qv-dummy-clock");
    using clock = std::chrono::steady_clock;
    const int block = maxFramesPerBlock();
    const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(block / rate));
    auto deadline = clock::now();
    std::unique_lock lock(clockWaitMutex_);
    while (!stopClock_) {
        lock.unlock();
        renderPlanar(scratchPtrs_.data(), block);
        deadline += period;
        const auto now = clock::now();
        // With 480 frames at 48000 Hz the period is 10 ms: the first block, begun at 0, has its
        // deadline at 10 and counts as late only past 20.
        if (now > deadline + period) {
            countUnderrun();
            deadline = now;
        }
        lock.lock();
        clockWake_.wait_until(lock, deadline, [this] { return stopClock_; });
    }
}

} // namespace qv::audiohw
