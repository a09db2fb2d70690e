#include "platform/audio/FfmpegText.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <mutex>

namespace qv::audio {

void quietFfmpegLogOnce() {
    static std::once_flag once;
    // Failures come back as results; FFmpeg's own lines would only be noise on stderr. A level somebody
    // set on purpose is kept.
    std::call_once(once, [] {
        if (av_log_get_level() == AV_LOG_INFO) av_log_set_level(AV_LOG_FATAL);
    });
}

std::string ffmpegErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

} // namespace qv::audio
