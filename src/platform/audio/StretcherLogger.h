#pragma once
// Rubber Band's messages would print from the threads that stretch (a device thread, a reader): kept quiet.
#include <rubberband/RubberBandStretcher.h>

#include <memory>

namespace qv::audio {

struct SilentStretcherLogger final : RubberBand::RubberBandStretcher::Logger {
    void log(const char*) override {}
    void log(const char*, double) override {}
    void log(const char*, double, double) override {}

    static std::shared_ptr<RubberBand::RubberBandStretcher::Logger> make() {
        return std::make_shared<SilentStretcherLogger>();
    }
};

} // namespace qv::audio
