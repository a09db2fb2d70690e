#pragma once
// The quick stereo check of a file: reads at most its first 2.5 s and analyses them. Cheap enough for
// the main thread when a file is assigned to a pad.
#include "model/StereoAnalysis.h"

#include <optional>
#include <string>

namespace qv::ChannelDSP {

/// Nothing when the file is missing, cannot be opened as audio, is under 257 frames, or cannot be read.
std::optional<StereoAnalysis> analyzeFile(const std::string& path);

} // namespace qv::ChannelDSP
