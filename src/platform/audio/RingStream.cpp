/*
 * Producers take turns under fillMutex_, so written_ has one writer at a time, while the consumer
 * follows that counter without locking.
 */
#include "platform/audio/RingStream.h"

#include <new>

namespace qv::audio {

bool RingStream::allocateRing(int channels, double outputRate, std::int64_t frames, AudioError* error) {
    std::int64_t capacity = 1;
    // Doubling from 1 keeps mask() valid: 1000 frames become 1024, 0 becomes 1.
    while (capacity < frames)
        capacity <<= 1;
    try {
        ring_.assign(std::size_t(capacity) * std::size_t(std::max(channels, 0)), 0.0f);
    } catch (const std::bad_alloc&) {
        setAudioError(error, AudioError::Code::outOfMemory, "no memory for the stream buffer");
        return false;
    }
    channels_ = channels;
    outputRate_ = outputRate;
    capacity_ = capacity;
    return true;
}

void RingStream::prime(std::int64_t frames) {
    std::lock_guard lock(fillMutex_);
    const std::int64_t target = std::min(frames, capacity_);
    while (!cancelled() && readable() < target && produce()) {
    }
}

bool RingStream::fill() {
    std::lock_guard lock(fillMutex_);
    while (!cancelled() && produce()) {
    }
    // The loop also ends when the ring lacks room, so true means more remains to produce later.
    return !cancelled() && !fullyRead();
}

void RingStream::write(const float* const* planes, std::int64_t frames) {
    const std::int64_t start = written_.load(std::memory_order_relaxed);
    const std::int64_t at = start & mask();
    // With capacity 8, start 6 and 5 frames, 2 land at index 6 and 3 wrap to index 0.
    const std::int64_t first = std::min(frames, capacity_ - at);
    for (int c = 0; c < channels_; ++c) {
        float* dest = ring_.data() + std::size_t(c) * std::size_t(capacity_);
        std::copy(planes[c], planes[c] + first, dest + at);
        std::copy(planes[c] + first, planes[c] + frames, dest);
    }
    // Released after the copies, so a reader that acquires the new count also sees the samples.
    written_.store(start + frames, std::memory_order_release);
}

} // namespace qv::audio
