#pragma once
// A quick stereo check of a buffer: levels, correlation and the channel mode it suggests (the engine
// analyses, the cue editor shows the result).
#include "model/ChannelMode.h"

#include <string>

namespace qv {

struct StereoAnalysis {
    float peakL = 0, peakR = 0; // linear amplitudes
    float rmsL = 0, rmsR = 0;
    float correlation = 1; // -1 ... 1
    ChannelMode suggestedMode = ChannelMode::stereo;
    std::string note;

    friend bool operator==(const StereoAnalysis&, const StereoAnalysis&) = default;
};

} // namespace qv
