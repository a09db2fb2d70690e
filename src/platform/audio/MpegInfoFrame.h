#pragma once
// The LAME/Xing info frame at the start of an MP3: the gapless length (frames × samples per frame less
// what FFmpeg drops while decoding by the encoder delay and padding, which it does not report up front) and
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

/// The byte after the ID3v2 tags at the start of the file (0 when it has none), each skipped by its stated size.
std::int64_t id3TagsEnd(const MediaFile& media);

/// Samples of an MPEG audio stream (layer I, II or III) counted from its frame headers, as the decoder
/// gives them when no info frame tells it to drop any: a VBR file without one states a length from the
/// bitrate of its first frames, far off where that changes (silence, then noise).
struct MpegFrameCount {
    std::int64_t frames = 0; // samples per channel
    int rate = 0;
    bool whole = false;   // the headers ran to the end of the file (or to a tag after the last frame)
    bool damaged = false; // a frame holds what the decoder will drop: the count is only an upper bound
};

/// Nothing when the file does not start (after its ID3v2 tags) with an MPEG audio frame header, or its
/// frames have no stated size (free format). An info frame (Xing, Info, VBRI), which the decoder skips,
/// is not counted.
std::optional<MpegFrameCount> countMpegFrames(const MediaFile& media);

} // namespace qv::audio
