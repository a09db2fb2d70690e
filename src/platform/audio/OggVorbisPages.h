#pragma once
// Where each page of an Ogg Vorbis stream begins in decoded frames, counted from the packets themselves:
// each packet's frames follow from its block size and the one before it, as the decoder gives them (the
// first gives none). The granule positions pages carry are not trusted for this: FFmpeg's demuxer works its
// timestamps out from durations it gets wrong where the block size changes, and files it wrote from such
// stamps carry granule positions that drift from the frames. Internal to this folder; one owner thread.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/audio/MediaFile.h"

struct AVVorbisParseContext;

namespace qv::audio {

class OggVorbisPages {
public:
    /// The first Vorbis stream of `media` (the one FFmpeg picks; its demuxer does not say which serial number
    /// it has); `headers` are its three header packets as FFmpeg keeps them.
    OggVorbisPages(MediaFilePtr media, const std::uint8_t* headers, int headersSize);
    ~OggVorbisPages();
    OggVorbisPages(const OggVorbisPages&) = delete;
    OggVorbisPages& operator=(const OggVorbisPages&) = delete;

    /// Frames decoded before the first packet that begins on the page at byte `page`: the pages are read
    /// as far as that one. Nothing for a byte that starts no page of the stream, or headers not understood.
    std::optional<std::int64_t> framesBefore(std::int64_t page);
    /// Reads pages until one begins at `frames` or later (or the stream ends).
    void countTo(std::int64_t frames);

    /// libvorbisfile starts decoding at the page after the one the setup header ends on, where the first
    /// packet only primes the decoder: where audio packets share the setup header's page (old encoders put
    /// them there), the frames they decode to and the first packet's are left out of the stream. The frames
    /// left out and the byte of the page decoding starts at; nothing when that page is never reached.
    struct Lead {
        std::int64_t frames = 0;
        std::int64_t firstPage = 0;
    };
    std::optional<Lead> lead();

private:
    /// Reads the next page of the file; false at the end.
    bool readPage();

    MediaFilePtr media_;
    std::optional<std::uint32_t> serial_; // found at the stream's first page
    AVVorbisParseContext* parser_ = nullptr;
    std::int64_t next_ = 0; // byte of the next page to read
    bool ended_ = false;
    std::vector<std::uint8_t> pending_;          // a packet begun on an earlier page
    int headers_ = 0;                            // header packets read (the setup header is the third)
    bool audioOnSetupPage_ = false;              // a packet begins after the setup header, on its page
    std::optional<std::int64_t> firstPage_;      // the page after the setup header's...
    bool awaitingPrimer_ = false;                // ...whose first new packet has not ended yet
    std::optional<Lead> lead_;                   // once it is known
    bool sawAudio_ = false;                      // the first audio packet was counted (it gives no frames)
    std::int64_t frames_ = 0;                    // frames of every complete packet so far
    std::map<std::int64_t, std::int64_t> pages_; // page byte -> frames before its first new packet
};

} // namespace qv::audio
