#pragma once
// Streams stereo audio into a new M4A file as AAC: frames in (interleaved or planar float at the file's
// rate), FFmpeg's "aac" encoder, the "ipod" muxer writing through the file descriptor createNewFile()
// made, so the writer never opens, replaces or removes an item it did not create. Nothing is re-read:
// each encoder frame is encoded as soon as it is full.
//
// Threads: any non-audio thread; one writer is used by one thread at a time. Blocking I/O, allocates
// while it opens; writing reuses one frame and one packet.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/audio/AudioError.h"

namespace qv::audio {

/// How the M4A file is laid out. `whole`: one index written at the end (the common layout; a writer
/// that never finishes leaves a file no player reads). `fragmented`: an index per second of audio, each
/// on disk as soon as it is cut, so a process killed mid-write leaves a file that plays up to there.
enum class M4aLayout { whole, fragmented };

class AacFileWriter {
public:
    /// A writer of a new file at `wanted` (or "<stem>-N.m4a" when that name is taken): stereo AAC at
    /// `bitRate` bit/s and `sampleRate` Hz (one of AAC's rates). Nothing (with `error`) when the folder
    /// takes no new file or FFmpeg lacks the encoder or muxer; no file is left then.
    static std::unique_ptr<AacFileWriter> createDirect(const std::filesystem::path& wanted, int sampleRate,
                                                       int bitRate, AudioError* error = nullptr,
                                                       M4aLayout layout = M4aLayout::whole);
    /// Finishes the file when finish() was not called, so what was written stays playable.
    ~AacFileWriter();
    AacFileWriter(const AacFileWriter&) = delete;
    AacFileWriter& operator=(const AacFileWriter&) = delete;

    /// Appends `count` stereo frames, left and right alternating. False (with `error`) on an encoder or
    /// write error; the writer is unusable after one.
    bool writeInterleaved(const float* frames, std::int64_t count, AudioError* error = nullptr);
    /// Appends `count` frames from a left and a right plane.
    bool writePlanar(const float* const* planes, std::int64_t count, AudioError* error = nullptr);
    /// Encodes what is pending and writes the file's index. Closes the file either way.
    bool finish(AudioError* error = nullptr);
    /// Closes and removes the writer's own file.
    void discard();

    const std::filesystem::path& target() const { return target_; }
    std::int64_t framesWritten() const { return written_; }

private:
    struct Impl;
    explicit AacFileWriter(std::unique_ptr<Impl> impl);
    template <class Fill> bool append(std::int64_t count, AudioError* error, Fill fill);

    std::unique_ptr<Impl> impl_;
    std::filesystem::path target_;
    std::int64_t written_ = 0;
};

} // namespace qv::audio
