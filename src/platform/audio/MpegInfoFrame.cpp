#include "platform/audio/MpegInfoFrame.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qv::audio {

std::optional<MpegInfoFrame> readMpegInfoFrame(const MediaFile& media) {
    std::int64_t start = 0;
    for (std::uint8_t tag[10]; media.readAt(tag, 10, start) == 10 && std::memcmp(tag, "ID3", 3) == 0;) {
        start += 10 + ((std::int64_t(tag[6] & 0x7f) << 21) | (std::int64_t(tag[7] & 0x7f) << 14) |
                       (std::int64_t(tag[8] & 0x7f) << 7) | std::int64_t(tag[9] & 0x7f));
        if (tag[5] & 0x10) start += 10; // footer
    }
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
    const int delay = (head[p + 21] << 4) | (head[p + 22] >> 4);
    const int padding = ((head[p + 22] & 0x0f) << 8) | head[p + 23];
    const std::int64_t perFrame = version == 3 ? 1152 : 576;
    const std::int64_t length = *frames * perFrame - delay - padding;
    if (length > 0) info.gaplessFrames = length;
    return info;
}

} // namespace qv::audio
