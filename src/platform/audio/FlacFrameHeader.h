#pragma once
// The numbers a FLAC stream places its frames by: its STREAMINFO block and each frame's header. A frame's
// header says where its first sample lies in the stream's own count, which libFLAC seeks by; a file cut by
// stream copy keeps its source's count (its first frame is numbered from where the cut began) and its
// source's STREAMINFO. Internal to this folder; any thread.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/audio/MediaFile.h"

namespace qv::audio {

struct FlacStreamInfo {
    int minBlockSize = 0;
    int maxBlockSize = 0;
    std::int64_t maxFrameBytes = 0; // 0: not stated
    std::int64_t totalSamples = 0;  // 0: not stated
    /// The size of every block but the last, in a stream of fixed-size blocks; 0 when they vary.
    int fixedBlockSize() const { return minBlockSize == maxBlockSize ? minBlockSize : 0; }
};

/// The 34 bytes of a STREAMINFO block at `info`; nothing when fewer or not one.
std::optional<FlacStreamInfo> parseFlacStreamInfo(const std::uint8_t* info, std::size_t size);

struct FlacFrameHeader {
    std::int64_t firstSample = 0; // in the stream's count
    int blockSize = 0;            // samples per channel the frame holds
};

/// The header of the frame whose bytes start at `data`, checked by its CRC; `fixedBlockSize` is
/// FlacStreamInfo::fixedBlockSize() (0 when unknown: a numbered frame then counts in its own block size).
/// Nothing when the bytes do not start a frame.
std::optional<FlacFrameHeader> parseFlacFrameHeader(const std::uint8_t* data, std::size_t size, int fixedBlockSize);

/// A native FLAC file's STREAMINFO and the header of its first frame (after ID3v2 tags and the metadata
/// blocks); nothing for another file, or one whose first frame is not where its metadata ends.
struct FlacFileStart {
    FlacStreamInfo info;
    FlacFrameHeader first;
};
std::optional<FlacFileStart> readFlacFileStart(const MediaFile& media);

/// Where a native FLAC file's stream ends in its count: after the last frame of its last bytes whose header
/// follows on from the one before it (so a byte pattern inside a frame is not taken for one). Nothing when
/// no two such frames are found. Reads the file's last few frames.
std::optional<std::int64_t> findFlacStreamEnd(const MediaFile& media, const FlacStreamInfo& info);

} // namespace qv::audio
