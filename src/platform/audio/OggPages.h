#pragma once
// Where each page of an Ogg Vorbis or Ogg Opus stream begins in decoded frames, counted from the packets
// themselves: a Vorbis packet's frames follow from its block size and the one before it (the first gives
// none), an Opus packet's from its table of contents. The granule positions pages carry are not trusted for
// this: FFmpeg's demuxer works its Vorbis timestamps out from durations it gets wrong where the block size
// changes, and what a muxer wrote from such stamps (a stream copy cut, an Opus encode of them) carries
// granule positions that drift from the frames, on a page or from a page on. Internal to this folder; one
// owner thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/MediaFile.h"

struct AVVorbisParseContext;

namespace qv::audio {

/// Frames (at 48 kHz) of the Opus packet whose first bytes are `data` (two are enough), from its table of
/// contents; 0 when it has none.
std::int64_t opusPacketFrames(const std::uint8_t* data, std::int64_t size);

class OggPages {
public:
    enum class Codec { vorbis, opus };

    /// The first stream of `codec` in `media` (the one FFmpeg picks; its demuxer does not say which serial
    /// number it has). Vorbis needs its three header packets as FFmpeg keeps them in `headers`.
    OggPages(MediaFilePtr media, Codec codec, const std::uint8_t* headers, int headersSize);
    ~OggPages();
    OggPages(const OggPages&) = delete;
    OggPages& operator=(const OggPages&) = delete;

    /// Frames decoded before the first packet that begins on the page at byte `page`: the pages are read
    /// as far as that one. Nothing for a byte that starts no page of the stream, or headers not understood.
    std::optional<std::int64_t> framesBefore(std::int64_t page);
    /// framesBefore of the page before the last one on which a packet begins at or before `frames`: a seek that
    /// lands there takes up the count, at the page after it, no later than `frames`. The pages are read as far
    /// as that one; nothing when it is the first, or not found.
    std::optional<std::int64_t> pageStartBefore(std::int64_t frames);
    /// How much further the granule position of the page at byte `page` runs than the count, beyond what
    /// the stream's first page with one runs: what a place taken from that page's granule position is off
    /// by. Nothing for a page framesBefore does not know or one that ends no packet.
    std::optional<std::int64_t> granuleDrift(std::int64_t page);
    /// How far the granule position of the stream's first page that ends a packet runs ahead of the frames its
    /// packets end at: not 0 where the positions start before or after the first frame (a stream copy cut, a
    /// stream taken up while it ran). The pages are read as far as that one; nothing when none ends a packet.
    std::optional<std::int64_t> firstGranuleOffset();

    /// Vorbis: libvorbisfile starts decoding at the page after the one the setup header ends on, where the
    /// first packet only primes the decoder: where audio packets share the setup header's page (old encoders
    /// put them there), the frames they decode to and the first packet's are left out of the stream. The
    /// frames left out and the byte of the page decoding starts at; nothing when that page is never reached.
    struct Lead {
        std::int64_t frames = 0;
        std::int64_t firstPage = 0;
    };
    std::optional<Lead> lead();

    /// Where the codec's library ends the stream, in framesBefore's count: the last page's granule position
    /// cuts its packets as far as it falls short of the granule position of the page before plus their
    /// frames (not from the first page's: a muxer's positions may have drifted), never into a packet before
    /// the last; a stream without its end page is not cut. Reads every page; nothing when none ends a packet.
    std::optional<std::int64_t> end();

private:
    struct Page {
        std::int64_t byte;                  // where it starts in the file
        std::int64_t framesBefore;          // frames before the first packet that begins on it
        std::optional<std::int64_t> offset; // its granule position less the frames its last packet ends at
    };
    /// A page's granule position and the frames its packets end at.
    struct Granule {
        std::int64_t granule = 0;
        std::int64_t frames = 0;   // after its last packet
        std::int64_t lastFrom = 0; // before its last packet
        bool endOfStream = false;
    };

    /// Reads pages while `more()` says so and the stream goes on; the read buffer is let go after, as a
    /// decoder may keep the count for as long as its file is open.
    template <class More> void readWhile(More more) {
        while (!ended_ && more())
            readPage();
        chunk_.reset();
        chunkLength_ = 0;
    }
    /// Reads the next page of the file; false at the end.
    bool readPage();
    /// `bytes` bytes of the file from `at`, read in large chunks; null where the file has fewer. Valid up to
    /// the next call.
    const std::uint8_t* bytesAt(std::int64_t at, std::int64_t bytes);
    /// Counts a complete packet: `head` holds its first bytes (`headBytes` of them), `bytes` its size,
    /// `begunHere` whether it began on the page being read. Whether it is an audio packet.
    bool packetEnded(const std::uint8_t* head, int headBytes, std::int64_t bytes, bool begunHere);
    Page* findPage(std::int64_t page);

    MediaFilePtr media_;
    Codec codec_;
    std::optional<std::uint32_t> serial_; // found at the stream's first page
    AVVorbisParseContext* parser_ = nullptr;
    std::unique_ptr<std::uint8_t[]> chunk_;
    std::int64_t chunkSize_ = 0;
    std::int64_t chunkAt_ = 0;
    std::size_t chunkLength_ = 0;
    std::int64_t next_ = 0; // byte of the next page to read
    bool ended_ = false;
    bool open_ = false;         // a packet begun on an earlier page goes on
    bool lost_ = false;         // ...whose start was not read: it is skipped
    std::uint8_t head_[2] = {}; // the open packet's first bytes
    int headBytes_ = 0;
    std::int64_t packetBytes_ = 0;
    int headers_ = 0;                          // header packets read
    bool audioOnSetupPage_ = false;            // a packet begins after the setup header, on its page
    std::optional<std::int64_t> firstPage_;    // the page after the setup header's...
    bool awaitingPrimer_ = false;              // ...whose first new packet has not ended yet
    std::optional<Lead> lead_;                 // once it is known
    bool sawAudio_ = false;                    // the first audio packet was counted (Vorbis: it gives no frames)
    std::int64_t frames_ = 0;                  // frames of every complete packet so far
    std::int64_t lastFrom_ = 0;                // frames before the last complete packet
    std::vector<Page> pages_;                  // in file order
    std::optional<std::int64_t> firstOffset_;  // Page::offset of the first page that has one
    std::optional<Granule> last_, beforeLast_; // the last two pages that end a packet
};

} // namespace qv::audio
