#pragma once
// FFmpeg's text for an error code, and its log turned down to fatal messages once per process: the
// callers report failures themselves. Internal to this folder; any thread.
#include <string>

namespace qv::audio {

void quietFfmpegLogOnce();
std::string ffmpegErrorText(int code);

} // namespace qv::audio
