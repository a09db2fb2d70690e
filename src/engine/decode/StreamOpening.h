#pragma once
// A long file readied for a streamed voice off the main thread: opened, its played range found, its
// start checked for digital silence and its first pass read ahead, so the main thread only schedules.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/AudioError.h"
#include "platform/audio/AudioFile.h"
#include "engine/core/VoiceShift.h"
#include "platform/audio/FileStream.h"
#include "platform/audio/TimePitchStream.h"

namespace qv {

/// Opens a media file for streaming (AudioFile::openForReading unless a test gives a slow or failing one).
using StreamFileOpener =
    std::function<std::shared_ptr<audio::AudioFile>(const std::string& path, audio::AudioError* error)>;

struct OpenedStream {
    std::shared_ptr<audio::AudioFile> file;
    double sampleRate = 0; // the file's (Hz)
    double start = 0;      // the played range, seconds
    double end = 0;
    std::int64_t startFrame = 0;
    std::uint32_t frameCount = 0;
    /// The first pass at the engine's rate, read ahead; a loop's second pass behind it, left to the reader.
    std::shared_ptr<audio::FileStream> firstPass;
    std::shared_ptr<audio::FileStream> secondPass;
    /// Instead of the passes, for a pad with a time-pitch stage: the range shifted, looping or not, its
    /// start written ahead.
    std::shared_ptr<audio::TimePitchStream> shifted;
    /// The first two seconds of the range are digital silence (a bad export).
    bool silentStart = false;
};

/// The operator's note, why the file gives no sound (audio::unplayableReason) and the log
/// line of a file that cannot be streamed.
struct StreamFailure {
    std::string note;
    std::string reason;
    std::string log;
};

/// Cache queue (any non-audio thread; blocking I/O, allocates). `path` opened through `open` and readied
/// over the range its marks give at `engineRate` Hz; with `loops`, a second pass too (or, with a
/// `shift`, one stream shifting the range). A missing, unreadable or empty file fails with the note the
/// engine shows.
std::optional<OpenedStream> openForStreaming(const std::string& path, double markIn, std::optional<double> markOut,
                                             bool loops, double engineRate, const StreamFileOpener& open,
                                             StreamFailure* failure, engine::VoiceShift shift = {});

} // namespace qv
