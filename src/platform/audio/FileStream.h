#pragma once
// One scheduled file segment being streamed: a reader (one of the engine's stream reader threads, or the
// thread that primes it) decodes the frame range, converts it to the engine's rate, and writes it
// into a lock-free ring; the render thread reads the ring. The render thread never touches the file.
//
// Producer side: `prime`, `fill` (any non-audio thread, serialised by an internal mutex).
// Consumer side: `readable`, `plane`, `consume`, `drained` (audio thread only).
// The ring's fill level (`bufferedFrames`, `framesBeforeRefill`) may be read from any thread.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioConverter.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/AudioFile.h"

namespace qv::audio {

class FileStream {
public:
    /// Seconds of audio the ring holds.
    static constexpr double kRingSeconds = 2.0;
    /// File frames decoded per read.
    static constexpr std::int64_t kChunkFrames = 4096;
    /// Seconds read ahead before a segment is handed to the player, so its start never waits for the disk.
    static constexpr double kPrimeSeconds = 0.25;

    /// Any non-audio thread. Streams frames [start, start + count) of `file` at `outputRate` Hz; the
    /// channel count stays the file's. Nothing when the converter or ring cannot be made.
    static std::shared_ptr<FileStream> make(std::shared_ptr<AudioFile> file, std::int64_t start, std::int64_t count,
                                            double outputRate, AudioError* error = nullptr);

    int channelCount() const { return channels_; }
    const AudioFile& file() const { return *file_; }
    /// The rate (Hz) the ring holds.
    double outputRate() const { return outputRate_; }

    /// Producer. Reads until the ring holds `frames` frames (or is full) or the segment is read.
    void prime(std::int64_t frames);
    /// Producer. Reads ahead while the ring has room. False once the segment is fully read (or cancelled).
    bool fill();
    /// Any thread. Stops further reading; the stream reader drops it.
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    /// Any thread. True once the reader has written the segment's last frame.
    bool fullyRead() const { return endOfSegment_.load(std::memory_order_acquire); }
    /// Any thread. Read errors met (the segment then ends early).
    std::uint32_t readErrors() const { return readErrors_.load(std::memory_order_relaxed); }
    /// Any thread. Frames in the ring not yet played.
    std::int64_t bufferedFrames() const noexcept {
        return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
    }
    /// Any thread. Frames the player must still take from the ring before a quarter of it (at least one
    /// read) is free again, so a reader knows how long it may rest.
    std::int64_t framesBeforeRefill() const noexcept { return framesBeforeRoom(std::max(readSpan(), capacity_ / 4)); }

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
    /// Consumer. Everything was read and played.
    bool drained() const noexcept { return fullyRead() && readable() == 0; }

private:
    FileStream() = default;
    /// With fillMutex_ held: one chunk. False when there is no room or nothing left.
    bool readChunk();
    /// Ring frames one read may write.
    std::int64_t readSpan() const noexcept { return converter_ ? convertCapacity_ : kChunkFrames; }
    std::int64_t framesBeforeRoom(std::int64_t room) const noexcept {
        return std::max<std::int64_t>(0, room - (capacity_ - bufferedFrames()));
    }
    void write(float* const* planes, std::int64_t frames);

    std::shared_ptr<AudioFile> file_;
    std::unique_ptr<AudioConverter> converter_;
    int channels_ = 0;
    double outputRate_ = 0;
    std::int64_t next_ = 0; // next file frame to read
    std::int64_t end_ = 0;  // one past the last file frame
    bool tailDrained_ = false;

    std::vector<float> ring_;
    std::int64_t capacity_ = 0; // frames, a power of two
    alignas(64) std::atomic<std::int64_t> written_{0};
    alignas(64) std::atomic<std::int64_t> read_{0};
    std::atomic<bool> endOfSegment_{false};
    std::atomic<bool> cancelled_{false};
    std::atomic<std::uint32_t> readErrors_{0};

    std::mutex fillMutex_;
    std::vector<float> fileScratch_;
    std::vector<float> convertScratch_;
    std::vector<float*> filePlanes_;
    std::vector<float*> convertPlanes_;
    std::int64_t convertCapacity_ = 0;
};

} // namespace qv::audio
