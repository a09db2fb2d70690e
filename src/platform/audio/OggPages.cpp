/*
 * Walks an Ogg file page by page and keeps a running count of decoded frames, which the queries
 * answer from. Each query reads forward only until its own condition holds, so what earlier
 * queries recorded is reused and the file is passed over once. readPage splits a page into packets
 * by its lacing values, and packetEnded turns each finished packet into frames. Granule positions
 * are compared with that count but do not feed it. Once the end flag is set no more pages are
 * read, and queries work with what was gathered.
 */
#include "platform/audio/OggPages.h"

extern "C" {
#include <libavcodec/vorbis_parser.h>
}

#include <algorithm>
#include <cstring>

namespace qv::audio {

namespace {

/// Bytes read at a time: a page is at most 65,307 bytes, and a long file is read with few calls.
constexpr std::int64_t kChunkBytes = 1 << 16;

constexpr std::uint8_t kContinued = 1, kFirstOfStream = 2, kEndOfStream = 4;

} // namespace

// The first byte holds the configuration in its top five bits and the frame count code in its low
// two. For example, bytes 0x0B 0x03 give configuration 1 (960 frames) and code 3, so the count
// comes from the second byte: 3 * 960 = 2880.
std::int64_t opusPacketFrames(const std::uint8_t* data, std::int64_t size) {
    if (!data || size < 1) return 0;
    const int config = data[0] >> 3;
    // SILK: 10, 20, 40, 60 ms; hybrid: 10, 20 ms; CELT: 2.5, 5, 10, 20 ms.
    static constexpr int kSilk[] = {480, 960, 1920, 2880}, kHybrid[] = {480, 960}, kCelt[] = {120, 240, 480, 960};
    const int frame = config < 12 ? kSilk[config % 4] : config < 16 ? kHybrid[config % 2] : kCelt[config % 4];
    switch (data[0] & 3) {
    case 0: return frame;
    case 1:
    case 2: return 2 * frame;
    default: return size < 2 ? 0 : frame * (data[1] & 0x3f);
    }
}

OggPages::OggPages(MediaFilePtr media, Codec codec, const std::uint8_t* headers, int headersSize)
    : media_(std::move(media)), codec_(codec) {
    if (codec_ == Codec::vorbis) {
        if (headers && headersSize > 0) parser_ = av_vorbis_parse_init(headers, headersSize);
        // Without a parser Vorbis packets cannot be counted, so the stream counts as ended before
        // any page is read and every query returns nothing.
        ended_ = !parser_;
    }
}

OggPages::~OggPages() { av_vorbis_parse_free(&parser_); }

OggPages::Page* OggPages::findPage(std::int64_t page) {
    // Once next_ has passed the byte asked for, a page starting there has been read. The pointer
    // returned goes into pages_, so it holds only until more pages are read.
    readWhile([&] { return next_ <= page; });
    const auto it = std::lower_bound(pages_.begin(), pages_.end(), page,
                                     [](const Page& p, std::int64_t byte) { return p.byte < byte; });
    return it != pages_.end() && it->byte == page ? &*it : nullptr;
}

std::optional<std::int64_t> OggPages::framesBefore(std::int64_t page) {
    const Page* p = findPage(page);
    return p ? std::optional(p->framesBefore) : std::nullopt;
}

std::optional<std::int64_t> OggPages::pageStartBefore(std::int64_t frames) {
    readWhile([&] { return pages_.empty() || pages_.back().framesBefore <= frames; });
    const auto it = std::upper_bound(pages_.begin(), pages_.end(), frames,
                                     [](std::int64_t f, const Page& p) { return f < p.framesBefore; });
    // The entry before `it` is the last page at or before `frames`, and the one before that is the
    // answer. With pages at 0, 1000, 2000 and 3000 and `frames` 2500, `it` is at 3000 and the
    // result is 1000.
    if (it - pages_.begin() < 2) return std::nullopt;
    return (it - 2)->framesBefore;
}

std::optional<std::int64_t> OggPages::granuleDrift(std::int64_t page) {
    const Page* p = findPage(page);
    if (!p || !p->offset || !firstOffset_) return std::nullopt;
    return *p->offset - *firstOffset_;
}

std::optional<std::int64_t> OggPages::firstGranuleOffset() {
    readWhile([&] { return !firstOffset_; });
    return firstOffset_;
}

std::optional<OggPages::Lead> OggPages::lead() {
    readWhile([&] { return !lead_; });
    return lead_;
}

std::optional<std::int64_t> OggPages::end() {
    readWhile([] { return true; });
    if (!last_) return std::nullopt;
    if (!last_->endOfStream) return last_->frames;
    // With no page before, the count and the granule positions both start at 0.
    const std::int64_t from = beforeLast_ ? beforeLast_->frames : 0;
    const std::int64_t granuleFrom = beforeLast_ ? beforeLast_->granule : 0;
    // Say the page before ended at frame 9100 with granule 9000, and the last has granule 10000
    // and packets up to frame 10300: the end is 9100 + 1000 = 10100, so 200 frames are cut.
    return std::clamp(from + (last_->granule - granuleFrom), last_->lastFrom, last_->frames);
}

const std::uint8_t* OggPages::bytesAt(std::int64_t at, std::int64_t bytes) {
    // After readWhile has dropped the buffer its length is 0, so this test fails over to a fresh
    // read. A refill starts at `at`, which suits reading forward.
    if (at < chunkAt_ || at + bytes > chunkAt_ + std::int64_t(chunkLength_)) {
        if (!chunk_ || chunkSize_ < bytes) {
            chunkSize_ = std::max(bytes, kChunkBytes);
            chunk_.reset(new std::uint8_t[std::size_t(chunkSize_)]); // not cleared: it is read into
        }
        const std::int64_t got = media_->readAt(chunk_.get(), chunkSize_, at);
        chunkAt_ = at;
        chunkLength_ = std::size_t(std::max<std::int64_t>(got, 0));
        if (std::int64_t(chunkLength_) < bytes) return nullptr;
    }
    return chunk_.get() + (at - chunkAt_);
}

bool OggPages::readPage() {
    const std::uint8_t* head = bytesAt(next_, 27);
    if (!head || std::memcmp(head, "OggS", 4) != 0) {
        // Not at a page: find the next one (a damaged stretch), or the end.
        for (std::int64_t at = next_ + 1;; ++at) {
            const std::uint8_t* b = bytesAt(at, 4);
            if (!b) {
                ended_ = true;
                return false;
            }
            if (std::memcmp(b, "OggS", 4) == 0) {
                // Only the position moves here. The page itself is parsed by the next call, after
                // the caller's condition has been tested again.
                next_ = at;
                return true;
            }
        }
    }
    const int segments = head[26];
    // This call may refill or replace the buffer, so the earlier pointer must not be used after
    // it; the same goes for the fetch of the whole page below.
    head = bytesAt(next_, 27 + segments);
    if (!head) {
        ended_ = true;
        return false;
    }
    std::int64_t body = 0;
    for (int i = 0; i < segments; ++i)
        body += head[27 + i];
    const std::int64_t page = next_;
    const std::uint8_t flags = head[5];
    std::uint32_t serial = 0;
    for (int i = 17; i >= 14; --i)
        serial = (serial << 8) | head[i];
    // Little-endian, so the highest byte is taken first. Eight 0xff bytes come out as -1, the mark
    // of a page on which no packet ends.
    std::int64_t granule = 0;
    for (int i = 13; i >= 6; --i)
        granule = (granule << 8) | head[i];
    // Advanced before the returns below, so that a page of another stream is stepped over rather
    // than read again.
    next_ += 27 + segments + body;
    if (!serial_ && !(flags & kFirstOfStream)) {
        ended_ = true; // past the first pages, and no stream of the codec began on them
        return false;
    }
    if (serial_ && serial != *serial_) return true;
    head = bytesAt(page, 27 + segments + body);
    if (!head) {
        ended_ = true;
        return false;
    }
    const std::uint8_t* lacing = head + 27;
    const std::uint8_t* data = lacing + segments;
    if (!serial_) {
        // The first stream whose first packet is the codec's identification header: the one FFmpeg decodes.
        const bool vorbis = codec_ == Codec::vorbis && body >= 7 && std::memcmp(data, "\x01vorbis", 7) == 0;
        const bool opus = codec_ == Codec::opus && body >= 8 && std::memcmp(data, "OpusHead", 8) == 0;
        if (!vorbis && !opus) return true;
        serial_ = serial;
    }
    const int headerPackets = codec_ == Codec::vorbis ? 3 : 2;
    if (!(flags & kContinued)) {
        open_ = false; // a packet left open was lost
        lost_ = false;
    } else if (!open_) {
        lost_ = true; // the rest of a packet whose start was not read
    }
    // Tested before this page's packets are counted, so it holds first on the page after the one
    // where the headers ended.
    if (headers_ >= headerPackets && !firstPage_) {
        firstPage_ = page;
        awaitingPrimer_ = codec_ == Codec::vorbis && audioOnSetupPage_;
        if (!awaitingPrimer_) lead_ = Lead{0, page};
    }
    const std::size_t recordedPages = pages_.size();
    bool endedAudio = false;
    std::int64_t at = 0;
    for (int i = 0; i < segments; ++i) {
        const int lace = lacing[i];
        if (!open_ && !lost_) {
            // A packet begins here: the page's first new packet starts at this frame.
            if (pages_.size() == recordedPages) pages_.push_back(Page{page, frames_, std::nullopt});
            if (headers_ >= headerPackets && !firstPage_) audioOnSetupPage_ = true;
            open_ = true;
            packetBytes_ = 0;
            // Two bytes are all packetEnded needs. They are copied because the packet may end on a
            // later page, when the read buffer has moved on.
            headBytes_ = std::min(lace, 2);
            std::memcpy(head_, data + at, std::size_t(headBytes_));
        }
        packetBytes_ += lace;
        at += lace;
        // A value of 255 means the packet goes on; a smaller one ends it. A 600-byte packet is
        // laced 255, 255, 90, and one of 510 bytes needs a closing 0.
        if (lace == 255) continue;
        if (lost_) {
            lost_ = false;
            continue;
        }
        open_ = false;
        if (packetEnded(head_, headBytes_, packetBytes_, pages_.size() > recordedPages)) endedAudio = true;
    }
    if (endedAudio && granule != -1) {
        const std::int64_t offset = granule - frames_;
        if (!firstOffset_) firstOffset_ = offset;
        // When no packet began on this page it has no entry, and back() would be an earlier
        // page's.
        if (pages_.size() > recordedPages) pages_.back().offset = offset;
        beforeLast_ = last_;
        last_ = Granule{granule, frames_, lastFrom_, bool(flags & kEndOfStream)};
    }
    if (flags & kEndOfStream) ended_ = true;
    return true;
}

bool OggPages::packetEnded(const std::uint8_t* head, int headBytes, std::int64_t bytes, bool begunHere) {
    // An empty packet counts neither as a header nor as audio; this also guarantees that head[0]
    // below was filled.
    if (bytes <= 0) return false;
    if (codec_ == Codec::opus) {
        if (headers_ < 2) {
            ++headers_;
            return false;
        }
        lastFrom_ = frames_;
        frames_ += opusPacketFrames(head, headBytes);
        return true;
    }
    if (head[0] & 1) { // Vorbis headers have the low bit set
        ++headers_;
        return false;
    }
    lastFrom_ = frames_;
    // The duration depends on the previous packet's block size, which the parser remembers. So the
    // first packet must be passed too, though its duration is not added.
    const int duration = av_vorbis_parse_frame(parser_, head, headBytes);
    if (sawAudio_ && duration > 0) frames_ += duration;
    sawAudio_ = true;
    // The first packet begun on the first page decoded: the frames up to its end are left out.
    if (awaitingPrimer_ && begunHere && firstPage_) {
        awaitingPrimer_ = false;
        lead_ = Lead{frames_, *firstPage_};
    }
    return true;
}

} // namespace qv::audio
