#include "platform/audio/MpegInfoFrame.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qv::audio {

std::int64_t id3TagsEnd(const MediaFile& media) {
    std::int64_t start = 0;
    for (std::uint8_t tag[10]; media.readAt(tag, 10, start) == 10 && std::memcmp(tag, "ID3", 3) == 0;) {
        start += 10 + ((std::int64_t(tag[6] & 0x7f) << 21) | (std::int64_t(tag[7] & 0x7f) << 14) |
                       (std::int64_t(tag[8] & 0x7f) << 7) | std::int64_t(tag[9] & 0x7f));
        if (tag[5] & 0x10) start += 10; // footer
    }
    return start;
}

namespace {

/// One MPEG audio frame header: its size in bytes and samples, and what must stay the same from frame to frame.
struct MpegHeader {
    int bytes = 0;
    int samples = 0;
    int rate = 0;
    std::uint32_t fixed = 0; // sync, version, layer and rate bits
};

std::optional<MpegHeader> parseMpegHeader(const std::uint8_t* h) {
    if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0) return std::nullopt;
    const int version = (h[1] >> 3) & 3; // 3 = MPEG-1, 2 = MPEG-2, 0 = MPEG-2.5
    const int layer = 4 - ((h[1] >> 1) & 3);
    const int bitrateIndex = h[2] >> 4;
    const int rateIndex = (h[2] >> 2) & 3;
    if (version == 1 || layer == 4 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return std::nullopt;
    static constexpr int kKbps[5][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG-1 layer I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // MPEG-1 layer II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // MPEG-1 layer III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},    // MPEG-2 layer I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},         // MPEG-2 layers II, III
    };
    static constexpr int kRates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    MpegHeader out;
    out.rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int kbps = kKbps[mpeg1 ? layer - 1 : layer == 1 ? 3 : 4][bitrateIndex];
    const int padding = (h[2] >> 1) & 1;
    if (layer == 1) {
        out.samples = 384;
        out.bytes = (12000 * kbps / out.rate + padding) * 4;
    } else {
        out.samples = layer == 3 && !mpeg1 ? 576 : 1152;
        out.bytes = (out.samples / 8) * 1000 * kbps / out.rate + padding;
    }
    out.fixed = std::uint32_t(h[1] & 0xfe) << 8 | (h[2] & 0x0c);
    return out;
}

/// Whether a layer III frame's side information is one the decoder takes: a frame of other bytes behind a
/// valid header (damage) is dropped by it, so a count that includes one is only an estimate.
bool plausibleSideInfo(const std::uint8_t* h) {
    const bool mpeg1 = ((h[1] >> 3) & 3) == 3, mono = (h[3] >> 6) == 3;
    const int channels = mono ? 1 : 2;
    std::size_t bit = (h[1] & 1) ? 32 : 48; // after the header and its CRC
    auto take = [&](int bits) {
        std::uint32_t v = 0;
        for (int i = 0; i < bits; ++i, ++bit)
            v = (v << 1) | ((h[bit / 8] >> (7 - bit % 8)) & 1);
        return v;
    };
    take(mpeg1 ? 9 + (mono ? 5 : 3) + 4 * channels : 8 + (mono ? 1 : 2));
    for (int granule = 0; granule < (mpeg1 ? 2 : 1); ++granule)
        for (int c = 0; c < channels; ++c) {
            take(12); // part 2/3 length
            if (take(9) > 288) return false;
            take(mpeg1 ? 8 + 4 : 8 + 9);
            if (take(1)) {
                if (take(2) == 0) return false; // window switching needs a block type
                bit += 20;
            } else {
                bit += 22;
            }
            bit += mpeg1 ? 3 : 2; // preflag, scale factor scale, count1 table
        }
    return true;
}

} // namespace

std::optional<MpegFrameCount> countMpegFrames(const MediaFile& media) {
    std::int64_t at = id3TagsEnd(media);
    std::vector<std::uint8_t> chunk(1 << 16);
    std::int64_t chunkAt = 0, chunkLength = 0;
    MpegFrameCount result;
    std::uint32_t fixed = 0;
    bool first = true;
    for (;;) {
        if (at + 40 > chunkAt + chunkLength) {
            chunkAt = at;
            chunkLength = std::max<std::int64_t>(media.readAt(chunk.data(), std::int64_t(chunk.size()), at), 0);
            if (chunkLength < 4) {
                result.whole = at >= media.size();
                break;
            }
            if (chunkLength < 40) std::fill(chunk.begin() + chunkLength, chunk.end(), std::uint8_t(0));
        }
        const std::uint8_t* h = chunk.data() + (at - chunkAt);
        const auto header = parseMpegHeader(h);
        if (header && ((h[1] >> 1) & 3) == 1 && !plausibleSideInfo(h)) result.damaged = true;
        if (!header || (!first && header->fixed != fixed)) {
            if (first) return std::nullopt;
            // Not a frame of this stream: its end, whole when only a tag follows.
            result.whole =
                std::memcmp(h, "TAG", 3) == 0 || std::memcmp(h, "APETAGEX", 8) == 0 || std::memcmp(h, "LYRICS", 6) == 0;
            break;
        }
        if (first) {
            first = false;
            fixed = header->fixed;
            result.rate = header->rate;
            // An info frame holds no audio the decoder gives.
            const bool mpeg1 = ((h[1] >> 3) & 3) == 3, mono = (h[3] >> 6) == 3;
            const std::size_t side = 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
            const bool info = std::memcmp(h + side, "Xing", 4) == 0 || std::memcmp(h + side, "Info", 4) == 0 ||
                              std::memcmp(h + 36, "VBRI", 4) == 0;
            if (!info) result.frames += header->samples;
        } else {
            result.frames += header->samples;
        }
        at += header->bytes;
        if (at > media.size()) break; // the last frame was cut
        if (at == media.size()) {
            result.whole = true;
            break;
        }
    }
    if (result.frames == 0) return std::nullopt;
    return result;
}

std::optional<MpegInfoFrame> readMpegInfoFrame(const MediaFile& media) {
    const std::int64_t start = id3TagsEnd(media);
    // The first frame, which carries the info frame, from where the tags end.
    std::vector<std::uint8_t> head(1 << 13);
    const std::int64_t got = media.readAt(head.data(), std::int64_t(head.size()), start);
    head.resize(std::size_t(std::max<std::int64_t>(got, 0)));
    const std::size_t at = 0;
    auto be32 = [&](std::size_t p) {
        return (std::uint32_t(head[p]) << 24) | (std::uint32_t(head[p + 1]) << 16) | (std::uint32_t(head[p + 2]) << 8) |
               std::uint32_t(head[p + 3]);
    };
    if (at + 4 > head.size() || head[at] != 0xff || (head[at + 1] & 0xe0) != 0xe0) return std::nullopt;
    const int version = (head[at + 1] >> 3) & 3; // 3 = MPEG-1, 2 = MPEG-2, 0 = MPEG-2.5
    const int layer = (head[at + 1] >> 1) & 3;   // 1 = layer III
    if (version == 1 || layer != 1) return std::nullopt;
    const bool mono = (head[at + 3] >> 6) == 3;
    const std::size_t sideInfo = version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    std::size_t p = at + 4 + sideInfo;
    if (p + 8 > head.size() || (std::memcmp(&head[p], "Xing", 4) != 0 && std::memcmp(&head[p], "Info", 4) != 0))
        return std::nullopt;
    MpegInfoFrame info;
    info.streamStart = start;
    const std::uint32_t flags = be32(p + 4);
    p += 8;
    std::optional<std::int64_t> frames;
    if (flags & 1) {
        if (p + 4 > head.size()) return info;
        frames = be32(p);
        p += 4;
    }
    if (flags & 2) {
        if (p + 4 > head.size()) return info;
        info.streamBytes = be32(p);
        p += 4;
    }
    if (flags & 4) p += 100;
    if (flags & 8) p += 4;
    if (!frames || p + 24 > head.size()) return info;
    const std::int64_t perFrame = version == 3 ? 1152 : 576;
    std::int64_t length = *frames * perFrame;
    // FFmpeg takes the delay and padding only from the tags of LAME and of its own encoder. It then drops
    // its decoder's own delay as well as the encoder's at the start, and at the end only the padding
    // beyond that delay: a stream copy writes no padding, and loses the decoder's delay at the end.
    constexpr int kDecoderDelay = 528 + 1;
    const bool lame = std::memcmp(&head[p], "LAME", 4) == 0 || std::memcmp(&head[p], "Lavf", 4) == 0 ||
                      std::memcmp(&head[p], "Lavc", 4) == 0;
    if (lame) {
        const int delay = (head[p + 21] << 4) | (head[p + 22] >> 4);
        const int padding = ((head[p + 22] & 0x0f) << 8) | head[p + 23];
        length -= delay + std::max(padding, kDecoderDelay);
    }
    if (length > 0) info.gaplessFrames = length;
    return info;
}

} // namespace qv::audio
