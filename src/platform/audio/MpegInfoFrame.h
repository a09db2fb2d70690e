#pragma once
// The LAME/Xing info frame at the start of an MP3: the gapless length (frames × samples per frame less
// the encoder delay and padding, which FFmpeg applies while decoding but does not report up front) and
// the stream's size in bytes, which tells a file cut short from a whole one. Internal to this folder.
#include <cstdint>
#include <optional>

#include "platform/audio/MediaFile.h"

namespace qv::audio {

struct MpegInfoFrame {
    std::optional<std::int64_t> gaplessFrames;
    std::optional<std::int64_t> streamBytes; // from the first frame header on
    std::int64_t streamStart = 0;            // byte offset of the first frame header (after ID3 tags)
};

/// Nothing when the file does not start with an MPEG audio frame carrying an info frame. ID3v2 tags before
/// it are skipped by their stated size, however large (cover art).
std::optional<MpegInfoFrame> readMpegInfoFrame(const MediaFile& media);

} // namespace qv::audio
