#include "platform/audio/OggVorbisPages.h"

extern "C" {
#include <libavcodec/vorbis_parser.h>
}

#include <cstring>

namespace qv::audio {

OggVorbisPages::OggVorbisPages(MediaFilePtr media, const std::uint8_t* headers, int headersSize)
    : media_(std::move(media)) {
    if (headers && headersSize > 0) parser_ = av_vorbis_parse_init(headers, headersSize);
    ended_ = !parser_;
}

OggVorbisPages::~OggVorbisPages() { av_vorbis_parse_free(&parser_); }

std::optional<std::int64_t> OggVorbisPages::framesBefore(std::int64_t page) {
    while (!ended_ && next_ <= page)
        readPage();
    const auto it = pages_.find(page);
    if (it == pages_.end()) return std::nullopt;
    return it->second;
}

std::optional<OggVorbisPages::Lead> OggVorbisPages::lead() {
    while (!ended_ && !lead_)
        readPage();
    return lead_;
}

void OggVorbisPages::countTo(std::int64_t frames) {
    while (!ended_ && (pages_.empty() || pages_.rbegin()->second < frames))
        readPage();
}

bool OggVorbisPages::readPage() {
    std::uint8_t head[27 + 255];
    if (media_->readAt(head, 27, next_) != 27 || std::memcmp(head, "OggS", 4) != 0) {
        // Not at a page: find the next one (a damaged stretch), or the end.
        std::uint8_t chunk[4096];
        for (;;) {
            const std::int64_t got = media_->readAt(chunk, sizeof chunk, next_ + 1);
            if (got < 4) {
                ended_ = true;
                return false;
            }
            const void* at = nullptr;
            for (std::int64_t i = 0; i + 4 <= got && !at; ++i)
                if (std::memcmp(chunk + i, "OggS", 4) == 0) at = chunk + i;
            if (at) {
                next_ += 1 + (static_cast<const std::uint8_t*>(at) - chunk);
                return true;
            }
            next_ += got - 3;
        }
    }
    const int segments = head[26];
    if (media_->readAt(head + 27, segments, next_ + 27) != segments) {
        ended_ = true;
        return false;
    }
    std::uint32_t serial = 0;
    for (int i = 17; i >= 14; --i)
        serial = (serial << 8) | head[i];
    std::int64_t body = 0;
    for (int i = 0; i < segments; ++i)
        body += head[27 + i];
    const std::int64_t page = next_;
    next_ += 27 + segments + body;
    const bool firstOfStream = head[5] & 2;
    if (!serial_ && !firstOfStream) {
        ended_ = true; // past the first pages, and no Vorbis stream began on them
        return false;
    }
    if (serial_ && serial != *serial_) return true;
    std::vector<std::uint8_t> data(static_cast<std::size_t>(body));
    if (media_->readAt(data.data(), body, page + 27 + segments) != body) {
        ended_ = true;
        return false;
    }
    if (!serial_) {
        // The first stream whose first packet is a Vorbis identification header: the one FFmpeg decodes.
        if (body < 7 || std::memcmp(data.data(), "\x01vorbis", 7) != 0) return true;
        serial_ = serial;
    }
    if (!(head[5] & 1)) pending_.clear(); // not a continuation: a packet left open was lost
    if (headers_ >= 3 && !firstPage_) {
        firstPage_ = page;
        awaitingPrimer_ = audioOnSetupPage_;
        if (!audioOnSetupPage_) lead_ = Lead{0, page};
    }
    bool recorded = false;
    std::size_t at = 0;
    for (int i = 0; i < segments; ++i) {
        const int lace = head[27 + i];
        // A packet begins here when nothing is pending: the page's first new packet starts at this frame.
        if (pending_.empty() && !recorded && !(i == 0 && (head[5] & 1))) {
            pages_[page] = frames_;
            recorded = true;
        }
        if (pending_.empty() && headers_ >= 3 && !firstPage_) audioOnSetupPage_ = true;
        pending_.insert(pending_.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + lace));
        at += std::size_t(lace);
        if (lace == 255) continue;
        if (!pending_.empty() && !(pending_[0] & 1)) { // an audio packet (headers have the low bit set)
            const int duration = av_vorbis_parse_frame(parser_, pending_.data(), int(pending_.size()));
            if (sawAudio_ && duration > 0) frames_ += duration;
            sawAudio_ = true;
            // The first packet begun on the first page decoded: the frames up to its end are left out.
            if (awaitingPrimer_ && recorded) {
                awaitingPrimer_ = false;
                lead_ = Lead{frames_, *firstPage_};
            }
        } else if (!pending_.empty()) {
            ++headers_;
        }
        pending_.clear();
    }
    if (head[5] & 4) ended_ = true; // the end of the stream
    return true;
}

} // namespace qv::audio
