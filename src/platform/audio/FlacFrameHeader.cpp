/*
 * Reads just enough of a FLAC file to tell where its samples begin and end in the stream's own
 * count. The STREAMINFO block is parsed first, because its fixed block size turns the frame
 * numbers in headers into sample positions. readFlacFileStart() walks the metadata to the first
 * frame, while findFlacStreamEnd() searches the file's tail for headers. Both rely on
 * parseFlacFrameHeader(), which accepts bytes only if the fields, length and CRC all fit.
 */
#include "platform/audio/FlacFrameHeader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/audio/MpegInfoFrame.h"

namespace qv::audio {

namespace {

/// The CRC-8 a frame header ends with (polynomial x^8 + x^2 + x + 1).
std::uint8_t crc8(const std::uint8_t* data, std::size_t size) {
    // Starts from zero and takes the highest bit first, with no final inversion: the single byte
    // 0x01 gives 0x07.
    std::uint8_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = std::uint8_t((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

} // namespace

std::optional<FlacStreamInfo> parseFlacStreamInfo(const std::uint8_t* info, std::size_t size) {
    if (!info || size < 34) return std::nullopt;
    FlacStreamInfo out;
    // Numbers are stored high byte first: 0x10 0x00 is 4096.
    out.minBlockSize = (info[0] << 8) | info[1];
    out.maxBlockSize = (info[2] << 8) | info[3];
    out.maxFrameBytes = (std::int64_t(info[7]) << 16) | (info[8] << 8) | info[9];
    // The total is 36 bits wide: the low four bits of byte 13, then four whole bytes. The upper
    // half of byte 13 belongs to another field and must be masked off.
    out.totalSamples = (std::int64_t(info[13] & 0x0f) << 32) | (std::int64_t(info[14]) << 24) |
                       (std::int64_t(info[15]) << 16) | (std::int64_t(info[16]) << 8) | info[17];
    if (out.minBlockSize < 16 || out.maxBlockSize < out.minBlockSize) return std::nullopt;
    return out;
}

std::optional<FlacFrameHeader> parseFlacFrameHeader(const std::uint8_t* data, std::size_t size, int fixedBlockSize) {
    // Sync and blocking strategy, block size and rate codes, channels and sample size, the coded number,
    // the block size and rate when stated at the end, then the CRC.
    constexpr std::size_t kLongest = 4 + 7 + 2 + 2 + 1;
    // The mask leaves the lowest bit free, as it only tells fixed (0xf8) from variable (0xf9)
    // block sizes. Six bytes is the shortest header: four fixed, one for the number, one for the
    // CRC.
    if (!data || size < 6 || data[0] != 0xff || (data[1] & 0xfe) != 0xf8) return std::nullopt;
    // Parsing works on a zero-padded copy of the longest header, so the reads below need no bounds
    // checks. A header that was really cut short is refused at the end, where p is compared with
    // size.
    std::uint8_t h[kLongest] = {};
    std::memcpy(h, data, size < kLongest ? size : kLongest);
    const bool variable = h[1] & 1;
    const int sizeCode = h[2] >> 4, rateCode = h[2] & 0x0f;
    const int channels = h[3] >> 4, sampleBits = (h[3] >> 1) & 7;
    if (sizeCode == 0 || rateCode == 15 || channels >= 11 || sampleBits == 3 || (h[3] & 1)) return std::nullopt;
    std::size_t p = 4;
    // The number is coded like UTF-8: the leading ones of its first byte give its length, none
    // meaning one byte. A single one marks a continuation byte and cannot start a number. 0xC4
    // 0x80 has two ones, leaving 4, then (4 << 6) | 0 = 256.
    int ones = 0;
    while (ones < 8 && (h[p] & (0x80 >> ones)))
        ++ones;
    if (ones == 1 || ones > (variable ? 7 : 6)) return std::nullopt;
    std::int64_t number = ones == 0 ? h[p] : h[p] & (0x7f >> ones);
    for (int i = 1; i < ones; ++i) {
        if ((h[p + std::size_t(i)] & 0xc0) != 0x80) return std::nullopt;
        number = (number << 6) | (h[p + std::size_t(i)] & 0x3f);
    }
    p += ones == 0 ? 1 : std::size_t(ones);
    // Codes 6 and 7 store the size less one in the bytes after the number; the others are
    // computed, such as code 12 giving 256 << 4 = 4096.
    int blockSize = 0;
    if (sizeCode == 1) {
        blockSize = 192;
    } else if (sizeCode <= 5) {
        blockSize = 576 << (sizeCode - 2);
    } else if (sizeCode == 6) {
        blockSize = h[p++] + 1;
    } else if (sizeCode == 7) {
        blockSize = ((h[p] << 8) | h[p + 1]) + 1;
        p += 2;
    } else {
        blockSize = 256 << (sizeCode - 8);
    }
    // The rate is not returned, but its bytes must be stepped over to reach the CRC.
    if (rateCode == 12) p += 1;
    if (rateCode == 13 || rateCode == 14) p += 2;
    if (p >= size || crc8(h, p) != h[p]) return std::nullopt;
    FlacFrameHeader out;
    out.blockSize = blockSize;
    // Variable streams code a sample number, fixed ones a frame number. The stream's block size is
    // preferred because the last frame may be shorter: frame 10 at 4096 starts at 40960, even if
    // it holds only 1000 samples.
    out.firstSample = variable ? number : number * (fixedBlockSize > 0 ? fixedBlockSize : blockSize);
    return out;
}

std::optional<FlacFileStart> readFlacFileStart(const MediaFile& media) {
    std::int64_t at = id3TagsEnd(media);
    std::uint8_t block[4 + 34];
    if (media.readAt(block, 4, at) != 4 || std::memcmp(block, "fLaC", 4) != 0) return std::nullopt;
    at += 4;
    std::optional<FlacStreamInfo> info;
    for (bool last = false; !last;) {
        if (media.readAt(block, 4, at) != 4) return std::nullopt;
        last = block[0] & 0x80;
        const std::int64_t length = (std::int64_t(block[1]) << 16) | (block[2] << 8) | block[3];
        // Type 0 is STREAMINFO. Other blocks are skipped by their length, unread, up to the one
        // whose top bit marks it as the last.
        if ((block[0] & 0x7f) == 0 && media.readAt(block + 4, 34, at + 4) == 34)
            info = parseFlacStreamInfo(block + 4, 34);
        at += 4 + length;
    }
    // As long as the longest header; fewer bytes are accepted near the end of the file.
    std::uint8_t head[16];
    const std::int64_t got = media.readAt(head, sizeof head, at);
    if (!info || got <= 0) return std::nullopt;
    const auto first = parseFlacFrameHeader(head, std::size_t(got), info->fixedBlockSize());
    if (!first) return std::nullopt;
    return FlacFileStart{*info, *first};
}

std::optional<std::int64_t> findFlacStreamEnd(const MediaFile& media, const FlacStreamInfo& info) {
    // Three of the largest frames, or a megabyte where their size is not stated.
    const std::int64_t window = std::min(
        media.size(), info.maxFrameBytes > 0 ? std::clamp<std::int64_t>(3 * info.maxFrameBytes, 1 << 16, 1 << 22)
                                             : std::int64_t(1) << 20);
    std::vector<std::uint8_t> tail(std::size_t(std::max<std::int64_t>(window, 0)));
    const std::int64_t got = media.readAt(tail.data(), window, media.size() - window);
    if (got < 16) return std::nullopt;
    std::vector<FlacFrameHeader> found;
    // Every 0xff is tried, so chance matches inside audio data can get in; the pairing below sorts
    // them out.
    for (std::int64_t at = 0; at + 2 <= got; ++at)
        if (tail[std::size_t(at)] == 0xff)
            if (const auto h = parseFlacFrameHeader(tail.data() + at, std::size_t(got - at), info.fixedBlockSize()))
                found.push_back(*h);
    // Searches from the end for a header that starts exactly where an earlier one stops. All
    // earlier headers are compared, not just the neighbour, since a chance match may lie between
    // two real frames. Starts 81920 and 86016 with 4096 samples in the first agree; if the second
    // holds 1000, the end is 87016.
    for (auto last = found.rbegin(); last != found.rend(); ++last)
        for (auto before = last + 1; before != found.rend(); ++before)
            if (before->firstSample + before->blockSize == last->firstSample)
                return last->firstSample + last->blockSize;
    return std::nullopt;
}

} // namespace qv::audio
