#pragma once
// Audio a player reads from a lock-free ring while a producer (a reader thread, or the thread that primes
// it) writes ahead into it: a file segment being read (FileStream), a voice being shifted in rate and
// pitch (TimePitchStream). The render thread only reads the ring; it never waits for the producer.
//
// Producer side: `prime`, `fill` (any non-audio threads, serialised by an internal mutex), and what the
// subclass's `produce` calls (`write`, `markEnd`, `hasRoomFor`).
// Consumer side: `readyToStart`, `readable`, `plane`, `mask`, `readPosition`, `consume`, `drained` (one thread: the
// audio thread, or the producer of a stream that reads this one).
// The fill level (`bufferedFrames`, `framesBeforeRefill`) may be read from any thread.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/audio/AudioError.h"

namespace qv::audio {

class RingStream {
public:
    virtual ~RingStream() = default;
    RingStream(const RingStream&) = delete;
    RingStream& operator=(const RingStream&) = delete;

    int channelCount() const { return channels_; }
    /// The rate (Hz) the ring holds.
    double outputRate() const { return outputRate_; }

    /// Producer. Produces until the ring holds `frames` frames (or is full) or everything is written.
    void prime(std::int64_t frames);
    /// Producer. Produces ahead while the ring has room. False once everything is written (or cancelled).
    bool fill();
    /// Any thread. Stops further production; a reader drops the stream.
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    /// Any thread. True once the producer has written the last frame.
    bool fullyRead() const { return endOfStream_.load(std::memory_order_acquire); }
    /// Any thread. Frames in the ring not yet played.
    std::int64_t bufferedFrames() const noexcept {
        return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
    }
    /// Any thread. Frames the player must still take from the ring before a quarter of the lead (at least
    /// one production step) is free again, so a reader knows how long it may rest.
    std::int64_t framesBeforeRefill() const noexcept { return framesBeforeRoom(std::max(stepFrames(), lead() / 4)); }
    /// Any thread. Frames the ring holds at most.
    std::int64_t capacity() const noexcept { return capacity_; }
    /// Before the stream is shared: the producer keeps only `frames` ahead at first, and half a frame more
    /// for every frame played, up to the whole ring. For a stream likely to be left within moments: what
    /// it would write ahead of that is thrown away.
    void startWithShortLead(std::int64_t frames) noexcept {
        shortLead_ = std::clamp<std::int64_t>(frames, 1, capacity_);
    }
    /// Any thread. Frames the producer keeps ahead now.
    std::int64_t lead() const noexcept {
        return shortLead_ > 0 ? std::min(capacity_, shortLead_ + read_.load(std::memory_order_acquire) / 2) : capacity_;
    }

    /// Consumer. Whether a player may start on the stream (a queued start, a switch taking over): it holds
    /// its start lead, or everything it will ever hold. From then on the producer must keep ahead of the
    /// player; a lead of one step only would leave it no slack at all.
    bool readyToStart() const noexcept { return fullyRead() || readable() >= std::min(startLead_, lead() / 2); }

    /// Consumer. Frames ready in the ring.
    std::int64_t readable() const noexcept {
        return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed);
    }
    /// Consumer. Channel c of the ring; frame n of the stream is at index (n & mask()).
    const float* plane(int c) const noexcept { return ring_.data() + std::size_t(c) * std::size_t(capacity_); }
    std::int64_t mask() const noexcept { return capacity_ - 1; }
    /// Consumer. Ring index of the next frame to read.
    std::int64_t readPosition() const noexcept { return read_.load(std::memory_order_relaxed); }
    void consume(std::int64_t frames) noexcept { read_.fetch_add(frames, std::memory_order_release); }
    /// Consumer. Everything was written and played.
    bool drained() const noexcept { return fullyRead() && readable() == 0; }

protected:
    RingStream() = default;
    /// Before the stream is shared: `channels` planes of at least `frames` frames (a power of two).
    /// False with `error` set when there is no memory for it.
    bool allocateRing(int channels, double outputRate, std::int64_t frames, AudioError* error);

    /// With the fill lock held: one step of production. False when there is no room for a step or
    /// nothing is left (then markEnd has been called).
    virtual bool produce() = 0;
    /// Ring frames one step may write at most.
    virtual std::int64_t stepFrames() const noexcept = 0;

    /// Before the stream is shared: frames it must hold before a player starts on it (1 unless set).
    void setStartLead(std::int64_t frames) noexcept { startLead_ = std::max<std::int64_t>(frames, 1); }
    /// Producer. Whether `frames` frames fit into the ring now.
    bool hasRoomFor(std::int64_t frames) const noexcept { return framesBeforeRoom(frames) == 0; }
    /// Producer. Appends `frames` frames of `planes[0 .. channelCount)` and publishes them.
    void write(const float* const* planes, std::int64_t frames);
    /// Producer. Nothing more will be written.
    void markEnd() { endOfStream_.store(true, std::memory_order_release); }
    /// Producer. Frames written since the start.
    std::int64_t writtenFrames() const noexcept { return written_.load(std::memory_order_relaxed); }

private:
    std::int64_t framesBeforeRoom(std::int64_t room) const noexcept {
        const std::int64_t ahead = lead();
        const std::int64_t lacking = std::max<std::int64_t>(0, room - (ahead - bufferedFrames()));
        // While a short lead grows, each frame played frees one and a half.
        return ahead < capacity_ ? (2 * lacking + 2) / 3 : lacking;
    }

    int channels_ = 0;
    double outputRate_ = 0;
    std::vector<float> ring_;
    std::int64_t capacity_ = 0;  // frames, a power of two
    std::int64_t shortLead_ = 0; // 0: the whole ring
    std::int64_t startLead_ = 1;
    alignas(64) std::atomic<std::int64_t> written_{0};
    alignas(64) std::atomic<std::int64_t> read_{0};
    std::atomic<bool> endOfStream_{false};
    std::atomic<bool> cancelled_{false};
    std::mutex fillMutex_;
};

} // namespace qv::audio
