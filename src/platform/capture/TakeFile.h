#pragma once
// The file a take goes into, as the capture writer's thread sees it: stereo frames appended, then the
// file completed where it is, or discarded. The formats' writers stand behind it (24-bit WAV and AIFF
// through libsndfile with the header current after every write, AAC in an M4A indexed every second), so
// a process killed mid-take leaves a readable file. Tests put a file of their own in front of a real one
// to make its disk slow or stall.
//
// Threads: one thread at a time (the capture writer's). Blocking I/O: a write may wait on the disk.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/capture/RecordingFormat.h"

namespace qv::capture {

class TakeFile {
public:
    /// A new file of `format` at `wanted`, or "<stem>-N<ext>" when that name is taken: a take never opens,
    /// replaces or removes a file it did not make. Nothing, with the operator's text in `error`, when the
    /// folder takes no new file.
    static std::unique_ptr<TakeFile> create(const std::filesystem::path& wanted, RecordingFormat format,
                                            std::string* error = nullptr);
    virtual ~TakeFile() = default;

    /// Where the take is written (the counter included).
    virtual const std::filesystem::path& path() const = 0;
    /// Appends `frames` interleaved stereo frames at the recording rate. False, with the reason in
    /// `error`, when the file takes no more.
    virtual bool write(const float* interleavedStereo, std::int64_t frames, std::string& error) = 0;
    /// Completes the file where it is. False, with the reason (empty when there is none), when it could
    /// not be.
    virtual bool complete(std::string& error) = 0;
    /// Closes and removes the file (a take that got no audio, or a cancelled one).
    virtual void discard() = 0;
    /// Frames in the file so far.
    virtual std::int64_t framesWritten() const = 0;
};

} // namespace qv::capture
