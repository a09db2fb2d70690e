#pragma once
// Why an audio file, buffer or conversion operation failed: a code to branch on and a clear
// one-line message (path and cause) to show or print.
#include <string>

namespace qv::audio {

struct AudioError {
    enum class Code {
        none,
        notFound,              // no file at the path
        unreadable,            // exists but cannot be opened (permissions, a folder, I/O error)
        empty,                 // zero bytes or no audio frames
        notAudio,              // no decodable audio stream in it (a file cut inside its header too)
        unsupportedChannels,   // 0 or more than 64 channels
        unsupportedSampleRate, // outside AudioFormat::kMinSampleRate..kMaxSampleRate
        decodeFailed,          // the codec gave up inside the stream
        badArgument,           // a buffer of the wrong format or capacity, a range outside the file
        outOfMemory,
        conversionFailed,
    };
    Code code = Code::none;
    std::string message;

    explicit operator bool() const { return code != Code::none; }
};

/// Fills `*error` (when given) and returns false, so failure paths stay one line.
inline bool setAudioError(AudioError* error, AudioError::Code code, std::string message) {
    if (error) *error = AudioError{code, std::move(message)};
    return false;
}

} // namespace qv::audio
