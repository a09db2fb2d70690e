#pragma once
// What the forms of the time-stretcher share (the real-time stage, the stream shifted ahead, the offline
// rendering).
#include <rubberband/RubberBandStretcher.h>

#include <memory>

namespace qv::audio {

/// Below this level (-80 dBFS) the stretcher's decay after the audio counts as silence.
inline constexpr float kStretchDecayFloor = 1e-4f;

/// Rubber Band's messages would print from the threads that stretch: kept quiet.
struct SilentStretcherLogger final : RubberBand::RubberBandStretcher::Logger {
    void log(const char*) override {}
    void log(const char*, double) override {}
    void log(const char*, double, double) override {}

    static std::shared_ptr<RubberBand::RubberBandStretcher::Logger> make() {
        return std::make_shared<SilentStretcherLogger>();
    }
};

} // namespace qv::audio
