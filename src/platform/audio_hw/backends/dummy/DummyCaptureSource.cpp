/*
 * Feeds a fixed buffer to a consumer block by block, driven by a caller's pump() or by the clock
 * thread that start() launches. pump() splits the request and deliver() fills block_ and hands it
 * over. The position and the block are plain members of the pumping thread, so stop() and
 * endWithError() join the clock before they detach the consumer. Planned failures and the error
 * text are kept under errorMutex_, which the delivery path never takes.
 */
#include "platform/audio_hw/backends/dummy/DummyCaptureSource.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace qv::audiohw {

DummyCaptureSource::DummyCaptureSource(std::vector<float> interleaved, bool loop, Clock clock)
    : buffer_(std::move(interleaved)), loop_(loop), clock_(clock), block_(kBlockFrames * kCaptureChannels, 0.0f) {}

DummyCaptureSource::~DummyCaptureSource() { stop(); }

std::string DummyCaptureSource::error() const {
    std::lock_guard lock(errorMutex_);
    return error_;
}

bool DummyCaptureSource::start(CaptureConsumer& consumer) {
    if (isRunning()) return true;
    stop();
    {
        std::lock_guard lock(errorMutex_);
        endedByItself_ = false;
        // Taking the planned error out makes it fail one start only; without one, this clears the
        // last error.
        error_ = std::exchange(nextStartError_, {});
        if (!error_.empty()) return false;
    }
    position_ = 0;
    delivered_.store(0, std::memory_order_relaxed);
    consumer_.store(&consumer, std::memory_order_release);
    // Set last: a pump() that sees true also sees the consumer and the reset position.
    running_.store(true, std::memory_order_release);
    if (clock_ == Clock::realTime) {
        clockRunning_.store(true);
        clockThread_ = std::thread([this] {
            auto due = std::chrono::steady_clock::now();
            // 480 * 1000000 / 48000 = 10000 microseconds. The due time advances by this fixed
            // step, so late wake-ups do not add up.
            const auto period = std::chrono::microseconds(kBlockFrames * 1000000 / kCaptureSampleRate);
            while (clockRunning_.load()) {
                pump(kBlockFrames);
                due += period;
                std::this_thread::sleep_until(due);
            }
        });
    }
    return true;
}

// May wait for the rest of a period, as the sleep is not interrupted. Must not run on the clock
// thread, which cannot join itself.
void DummyCaptureSource::joinClock() {
    clockRunning_.store(false);
    if (clockThread_.joinable()) clockThread_.join();
}

bool DummyCaptureSource::stop() {
    joinClock();
    consumer_.store(nullptr, std::memory_order_release);
    running_.store(false, std::memory_order_release);
    std::lock_guard lock(errorMutex_);
    if (!nextStopError_.empty()) {
        error_ = std::exchange(nextStopError_, {});
        return false;
    }
    // A capture that ended by itself cannot end cleanly; its error stays.
    return !std::exchange(endedByItself_, false);
}

void DummyCaptureSource::failNextStart(std::string error) {
    std::lock_guard lock(errorMutex_);
    nextStartError_ = std::move(error);
}

void DummyCaptureSource::failNextStop(std::string error) {
    std::lock_guard lock(errorMutex_);
    nextStopError_ = std::move(error);
}

void DummyCaptureSource::endWithError(std::string error) {
    {
        // The reason is stored before the consumer hears of the end, so error() already answers
        // when captureEnded() arrives.
        std::lock_guard lock(errorMutex_);
        error_ = std::move(error);
        endedByItself_ = true;
    }
    joinClock();
    CaptureConsumer* consumer = consumer_.exchange(nullptr);
    // The exchange lets the end be announced once; on a stopped source the error is recorded but
    // no call is made.
    const bool wasRunning = running_.exchange(false);
    if (consumer && wasRunning) consumer->captureEnded();
}

void DummyCaptureSource::pump(std::size_t frames) noexcept {
    while (frames > 0 && running_.load(std::memory_order_acquire)) {
        // 1000 frames go out as 480, 480 and 40. The running flag is read again before each block.
        const std::size_t n = std::min(frames, kBlockFrames);
        deliver(n);
        frames -= n;
    }
}

// `frames` must fit block_, so at most kBlockFrames. With a three-frame buffer, looping plays 0,
// 1, 2, 0, 1; without looping the position runs on past the end and yields zeros. An empty buffer
// gives silence either way.
void DummyCaptureSource::deliver(std::size_t frames) noexcept {
    const std::size_t total = buffer_.size() / kCaptureChannels;
    for (std::size_t f = 0; f < frames; ++f) {
        if (position_ >= total && loop_ && total > 0) position_ = 0;
        for (int c = 0; c < kCaptureChannels; ++c)
            block_[f * kCaptureChannels + c] = position_ < total ? buffer_[position_ * kCaptureChannels + c] : 0.0f;
        ++position_;
    }
    if (CaptureConsumer* consumer = consumer_.load(std::memory_order_acquire))
        deliverCaptured(*consumer, block_.data(), frames, nullptr, 0);
    delivered_.fetch_add(frames, std::memory_order_relaxed);
}

} // namespace qv::audiohw
