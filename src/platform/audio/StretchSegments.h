#pragma once
// A long file's range at another rate and pitch, rendered ahead in segments: the stretcher the live path
// runs (TimePitchStream, from the range's start) is driven here as fast as it goes and its output cut into
// buffers of kSegmentSeconds, one a call, so that every voice of the file at that rate and pitch plays them
// as plain buffers. Laid end to end the segments are the stream's output exactly (its decay included):
// frame t of them all is input frame t x rate of the range.
//
// Threads: one non-audio thread at a time (a render worker); the file is read here (blocking I/O).
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/audio/PcmBuffer.h"

namespace qv::audio {

class TimePitchStream;

class StretchSegments {
public:
    /// Seconds of output a segment holds (the last holds what is left).
    static constexpr double kSegmentSeconds = 4.0;

    /// Frames [first, first + count) of the file at `path`, opened here; nothing when it cannot be.
    static std::unique_ptr<StretchSegments> make(const std::filesystem::path& path, std::int64_t first,
                                                 std::int64_t count, float rate, float cents, double engineRate);
    ~StretchSegments();
    StretchSegments(const StretchSegments&) = delete;
    StretchSegments& operator=(const StretchSegments&) = delete;

    /// Renders the next segment; null once everything is out (or when no memory was left).
    std::shared_ptr<PcmBuffer> next();
    /// Output frames of a whole segment.
    std::int64_t segmentFrames() const { return segmentFrames_; }

private:
    StretchSegments() = default;

    std::shared_ptr<TimePitchStream> stream_;
    std::int64_t segmentFrames_ = 0;
    double engineRate_ = 48000;
};

} // namespace qv::audio
