#pragma once
// A moment on a render clock: a sample time (frames) at a rate (Hz). Value type; any thread.
#include <cstdint>

namespace qv::audio {

struct AudioTime {
    std::int64_t sampleTime = 0;
    double sampleRate = 0;
    /// False for a time that was not measured (the engine has not rendered yet).
    bool sampleTimeValid = false;

    static AudioTime atSampleTime(std::int64_t sampleTime, double sampleRate) {
        return AudioTime{sampleTime, sampleRate, true};
    }
    bool isSampleTimeValid() const { return sampleTimeValid; }
    /// Seconds since sample time 0; 0 when not valid.
    double seconds() const { return sampleTimeValid && sampleRate > 0 ? double(sampleTime) / sampleRate : 0; }

    friend bool operator==(const AudioTime&, const AudioTime&) = default;
};

} // namespace qv::audio
