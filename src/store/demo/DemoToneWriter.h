#pragma once
// The tones the demo falls back to when a stock sound cannot be had: a mono 16-bit WAV in the
// application-support folder "DemoAudio", so that every demo pad plays something.
// Threads: blocking file I/O on the caller's thread (the main thread when the demo show is built).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qv {

class DemoToneWriter {
public:
    static constexpr const char* kFolder = "DemoAudio";

    /// The tone's file: `name`, "_r2" for a rich tone, ".wav", in "DemoAudio". A whole tone file already
    /// there is used as it is, whatever the other arguments; a missing, cut or damaged one is written
    /// afresh, atomically. The path is returned even when the write failed (the caller's read reports it).
    static std::filesystem::path writeToneWAV(const std::string& name, double frequency, double duration,
                                              double sampleRate, bool rich);

    /// The file's bytes: duration × rate frames (truncated) of a sine (rich: three harmonics under a 3.5 Hz
    /// tremolo) with a 20 ms rise and a 50 ms fall. Nothing when the data would not fit the 32-bit size
    /// fields. Pure.
    static std::optional<std::string> toneBytes(double frequency, double duration, double sampleRate, bool rich);
};

} // namespace qv
