#pragma once
// One scheduled file segment being streamed: a reader (one of the engine's stream reader threads, or the
// thread that primes it) decodes the frame range, converts it to the engine's rate, and writes it
// into the ring the render thread reads (RingStream). The render thread never touches the file.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioConverter.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/AudioFile.h"
#include "platform/audio/RingStream.h"

namespace qv::audio {

class FileStream final : public RingStream {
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

    const AudioFile& file() const { return *file_; }
    /// Any thread. Read errors met (the segment then ends early).
    std::uint32_t readErrors() const { return readErrors_.load(std::memory_order_relaxed); }

private:
    FileStream() = default;
    /// With the fill lock held: one chunk. False when there is no room or nothing left.
    bool produce() override;
    /// Ring frames one read may write.
    std::int64_t stepFrames() const noexcept override { return converter_ ? convertCapacity_ : kChunkFrames; }

    std::shared_ptr<AudioFile> file_;
    std::unique_ptr<AudioConverter> converter_;
    std::int64_t next_ = 0; // next file frame to read
    std::int64_t end_ = 0;  // one past the last file frame
    bool tailDrained_ = false;
    std::atomic<std::uint32_t> readErrors_{0};

    std::vector<float> fileScratch_;
    std::vector<float> convertScratch_;
    std::vector<float*> filePlanes_;
    std::vector<float*> convertPlanes_;
    std::int64_t convertCapacity_ = 0;
};

} // namespace qv::audio
