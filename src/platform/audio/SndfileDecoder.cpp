// libsndfile back-end of AudioFile.
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/FlacFrameHeader.h"

namespace qv::audio {

namespace {

/// Encodings libsndfile reads less well than FFmpeg: MPEG audio (no encoder delay or padding),
/// Vorbis (seeks land some frames off), ALAC (its length counts whole packets), and the block codecs of WAV and AU (the
/// length is rounded up to whole blocks, and reads past the real end give garbage; seeks fail).
bool leftToFfmpeg(int format) {
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) return true;
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_VORBIS:
    case SF_FORMAT_ALAC_16:
    case SF_FORMAT_ALAC_20:
    case SF_FORMAT_ALAC_24:
    case SF_FORMAT_ALAC_32:
    case SF_FORMAT_MPEG_LAYER_I:
    case SF_FORMAT_MPEG_LAYER_II:
    case SF_FORMAT_MPEG_LAYER_III:
    case SF_FORMAT_GSM610:
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
    case SF_FORMAT_G721_32:
    case SF_FORMAT_G723_24:
    case SF_FORMAT_G723_40: return true;
    default: return false;
    }
}

/// Whether the length comes from the size of the sample data (it then matches what the file holds)
/// rather than from a header that may promise more.
bool lengthFromDataSize(int format) {
    const int type = format & SF_FORMAT_TYPEMASK;
    if (type == SF_FORMAT_FLAC || type == SF_FORMAT_OGG || type == SF_FORMAT_MPEG) return false;
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW: return true;
    default: return false;
    }
}

/// Whether the file starts as MPEG audio (an ID3 tag or a frame header), Ogg Vorbis or Ogg Opus, which
/// FFmpeg reads: libsndfile is then not asked at all (it would only hand them over, after leaking on a
/// broken Vorbis header and printing its MP3 reader's warnings; its Opus reader gives Vorbis channel order,
/// decodes at the header's informational input rate and loses packets near the end).
bool startsAsFfmpegsOwn(const unsigned char* head, std::size_t got) {
    if (got >= 3 && std::memcmp(head, "ID3", 3) == 0) return true;
    if (got >= 2 && head[0] == 0xff && (head[1] & 0xe0) == 0xe0) return true;
    if (got < 36 || std::memcmp(head, "OggS", 4) != 0) return false;
    return std::memcmp(head + 28, "\x01vorbis", 7) == 0 || std::memcmp(head + 28, "OpusHead", 8) == 0;
}

bool startsAsFfmpegsOwn(const MediaFile& media) {
    unsigned char head[64] = {};
    const std::int64_t got = media.readAt(head, sizeof head, 0);
    return got > 0 && startsAsFfmpegsOwn(head, std::size_t(got));
}

/// Whether a Sony Wave64 file holds float samples behind an extensible format tag, which libsndfile reads
/// as 32-bit integers (full-scale noise); FFmpeg reads them right.
bool w64ExtensibleFloat(const MediaFile& media) {
    std::int64_t at = 40; // after the riff chunk's header and the wave GUID
    for (int chunks = 0; chunks < 64; ++chunks) {
        std::uint8_t h[24 + 40];
        const std::int64_t got = media.readAt(h, sizeof h, at);
        if (got < 24) return false;
        std::int64_t size = 0;
        for (int i = 23; i >= 16; --i)
            size = (size << 8) | h[i];
        if (std::memcmp(h, "fmt ", 4) == 0)
            return got >= 24 + 26 && h[24] == 0xfe && h[25] == 0xff && h[24 + 24] == 3 && h[24 + 25] == 0;
        if (size < 24) return false;
        at += (size + 7) / 8 * 8;
    }
    return false;
}

/// libsndfile's reading of the one descriptor: every handle has an offset of its own.
struct VirtualFile {
    MediaFilePtr media;
    sf_count_t at = 0;

    static sf_count_t length(void* self) { return static_cast<VirtualFile*>(self)->media->size(); }
    static sf_count_t seek(sf_count_t offset, int whence, void* opaque) {
        auto* self = static_cast<VirtualFile*>(opaque);
        const sf_count_t base = whence == SEEK_CUR ? self->at : whence == SEEK_END ? self->media->size() : 0;
        if (base + offset < 0) return -1;
        return self->at = base + offset;
    }
    static sf_count_t read(void* into, sf_count_t bytes, void* opaque) {
        auto* self = static_cast<VirtualFile*>(opaque);
        const std::int64_t got = self->media->readAt(into, bytes, self->at);
        if (got <= 0) return 0;
        self->at += got;
        return got;
    }
    static sf_count_t tell(void* self) { return static_cast<VirtualFile*>(self)->at; }
};

SF_VIRTUAL_IO gVirtualIo{&VirtualFile::length, &VirtualFile::seek, &VirtualFile::read, nullptr, &VirtualFile::tell};

/// A libsndfile handle on the media, with the reader state it needs for as long as it is open.
struct Handle {
    std::unique_ptr<VirtualFile> io;
    SNDFILE* file = nullptr;
};

Handle openHandle(const MediaFilePtr& media, SF_INFO* info) {
    Handle h{std::make_unique<VirtualFile>(VirtualFile{media}), nullptr};
    h.file = sf_open_virtual(&gVirtualIo, SFM_READ, info, h.io.get());
    return h;
}

/// A FLAC file's STREAMINFO and first frame; nothing for other files.
std::optional<FlacFileStart> flacStart(const MediaFile& media, const SF_INFO& info) {
    if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_FLAC) return std::nullopt;
    return readFlacFileStart(media);
}

/// Where libsndfile's count of a file's frames starts: FLAC numbers its frames from its first, and a file cut
/// by stream copy keeps its source's numbers and STREAMINFO, so its first frame is sample N of the source
/// and the STREAMINFO length counts the N frames cut away. libFLAC seeks by those numbers.
std::int64_t firstFrameNumber(const std::optional<FlacFileStart>& flac, const SF_INFO& info) {
    return flac && flac->first.firstSample < info.frames ? flac->first.firstSample : 0;
}

class SndfileDecoder final : public AudioDecoder {
public:
    SndfileDecoder(MediaFilePtr media, Handle handle, const SF_INFO& info, AudioFormat format)
        : media_(std::move(media)), path_(media_->path()), io_(std::move(handle.io)), file_(handle.file), info_(info),
          format_(format), flac_(flacStart(*media_, info)), first_(firstFrameNumber(flac_, info)),
          length_(info.frames - first_) {}
    ~SndfileDecoder() override { sf_close(file_); }

    const AudioFormat& format() const override { return format_; }
    std::int64_t length() const override { return length_; }
    bool lengthIsEstimate() const override { return estimate_; }
    std::optional<std::int64_t> knownEnd() const override { return end_; }
    const char* backendName() const override { return "sndfile"; }

    /// Reads the first frame (a file that gives none is refused) and, where the length comes from a header
    /// rather than the data size, the last one: a file cut short states more than it holds.
    bool check(AudioError* error) {
        std::vector<float> frame(std::size_t(format_.channelCount()));
        std::vector<float*> planes;
        for (float& sample : frame)
            planes.push_back(&sample);
        if (read(0, planes.data(), 1, nullptr) != 1)
            return setAudioError(error, AudioError::Code::empty, path_.string() + ": no audio frame could be decoded");
        if (lengthFromDataSize(info_.format)) return true;
        // A seek past the real end leaves some readers (FLAC) unable to seek again: a fresh handle follows.
        auto holds = [&](std::int64_t at) {
            return sf_seek(file_, first_ + at, SEEK_SET) >= 0 && sf_readf_float(file_, frame.data(), 1) == 1;
        };
        bool whole = holds(length_ - 1);
        // FLAC that ends before its STREAMINFO says (a stream copy cut that ends early keeps its source's):
        // its last frames' numbers tell where, or at least come closer (a file cut inside its last frame).
        if (!whole && flac_)
            if (const auto end = findFlacStreamEnd(*media_, flac_->info); end && *end - first_ < length_ && reopen()) {
                length_ = *end - first_;
                whole = holds(length_ - 1);
            }
        estimate_ = !whole;
        end_.reset();
        return reopen() ||
               setAudioError(error, AudioError::Code::unreadable, path_.string() + ": cannot be opened again");
    }

    std::int64_t read(std::int64_t start, float* const* dest, std::int64_t frames, AudioError* error) override {
        if (start != cursor_ && !seek(start, error)) return -1;
        const int channels = format_.channelCount();
        constexpr std::int64_t kChunk = 4096;
        scratch_.resize(std::size_t(kChunk * channels));
        std::int64_t done = 0;
        while (done < frames) {
            const sf_count_t want = std::min(kChunk, frames - done);
            const sf_count_t got = sf_readf_float(file_, scratch_.data(), want);
            if (got <= 0) { // the real end
                end_ = cursor_;
                break;
            }
            if (dest)
                for (sf_count_t i = 0; i < got; ++i)
                    for (int c = 0; c < channels; ++c)
                        dest[c][done + i] = scratch_[std::size_t(i * channels + c)];
            done += got; // a short read is not the end: the Ogg codecs return what one packet holds
            cursor_ += got;
        }
        return done;
    }

private:
    bool seek(std::int64_t start, AudioError* error) {
        // libsndfile's Ogg reader lands pages off when a handle that has read seeks again; a fresh handle
        // seeks exactly.
        const bool ogg = (info_.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG;
        if (ogg && !reopen())
            return setAudioError(error, AudioError::Code::decodeFailed, "cannot reopen the file to seek");
        if (sf_seek(file_, first_ + start, SEEK_SET) >= 0) {
            cursor_ = start;
            return true;
        }
        // Some encodings cannot seek at all, nor past a real end short of the stated one (and some
        // readers cannot seek again after that): read up to the position from the start.
        if (!reopen()) return setAudioError(error, AudioError::Code::decodeFailed, "cannot reopen the file to seek");
        return read(0, nullptr, start, error) >= 0; // short of `start` at the end: the next read gives nothing
    }

    bool reopen() {
        SF_INFO info{};
        Handle fresh = openHandle(media_, &info);
        if (!fresh.file) return false;
        sf_close(file_);
        file_ = fresh.file;
        io_ = std::move(fresh.io);
        cursor_ = 0;
        return true;
    }

    MediaFilePtr media_;
    std::filesystem::path path_;
    std::unique_ptr<VirtualFile> io_;
    SNDFILE* file_;
    SF_INFO info_;
    AudioFormat format_;
    std::optional<FlacFileStart> flac_;
    std::int64_t first_;  // libsndfile's number of frame 0 (firstFrameNumber)
    std::int64_t length_; // frames from frame 0 to the end its header states
    bool estimate_ = false;
    std::optional<std::int64_t> end_;
    std::int64_t cursor_ = 0;
    std::vector<float> scratch_;
};

} // namespace

std::unique_ptr<AudioDecoder> openSndfileDecoder(const MediaFilePtr& media, AudioError* error, bool* handOver,
                                                 bool keepEveryEncoding) {
    *handOver = false;
    const std::filesystem::path& path = media->path();
    if (!keepEveryEncoding && startsAsFfmpegsOwn(*media)) {
        *handOver = true;
        return nullptr;
    }
    SF_INFO info{};
    Handle handle = openHandle(media, &info);
    SNDFILE* file = handle.file;
    if (!file) {
        *handOver = true;
        setAudioError(error, AudioError::Code::notAudio, path.string() + ": " + sf_strerror(nullptr));
        return nullptr;
    }
    // An Ogg stream whose end cannot be found (a file cut short) states an endless length.
    const bool endless = info.frames >= SF_COUNT_MAX;
    const bool misread = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_W64 && w64ExtensibleFloat(*media);
    if ((!keepEveryEncoding && leftToFfmpeg(info.format)) || endless || misread) {
        sf_close(file);
        *handOver = true;
        return nullptr;
    }
    if (!checkDecodedFormat(path, info.samplerate, info.channels, error)) {
        sf_close(file);
        return nullptr;
    }
    if (info.frames <= 0) {
        sf_close(file);
        setAudioError(error, AudioError::Code::empty, path.string() + ": the file holds no audio frames");
        return nullptr;
    }
    auto format = AudioFormat::make(info.samplerate, info.channels);
    auto decoder = std::make_unique<SndfileDecoder>(media, std::move(handle), info, *format);
    if (!decoder->check(error)) return nullptr;
    return decoder;
}

std::optional<double> sndfileHeaderDuration(const MediaFile& media, const unsigned char* head, std::size_t got) {
    if (startsAsFfmpegsOwn(head, got)) return std::nullopt;
    SF_INFO info{};
    // The caller's file, borrowed for as long as the handle is open.
    Handle handle = openHandle(MediaFile::borrow(media.fd(), media.size(), media.path()), &info);
    if (!handle.file) return std::nullopt;
    sf_close(handle.file);
    if (leftToFfmpeg(info.format) || info.frames <= 0 || info.frames >= SF_COUNT_MAX || info.samplerate <= 0)
        return std::nullopt;
    const auto flac = flacStart(media, info);
    std::int64_t end = info.frames;
    // As the reader finds it: a FLAC cut that ends early states its source's end.
    if (flac)
        if (const auto last = findFlacStreamEnd(media, flac->info); last && *last < end) end = *last;
    return double(end - firstFrameNumber(flac, info)) / info.samplerate;
}

bool checkDecodedFormat(const std::filesystem::path& path, double rate, int channels, AudioError* error) {
    if (channels < 1 || channels > AudioFormat::kMaxChannels)
        return setAudioError(error, AudioError::Code::unsupportedChannels,
                             path.string() + ": " + std::to_string(channels) + " channels (1 to 64 can be played)");
    if (!AudioFormat::make(rate, channels))
        return setAudioError(error, AudioError::Code::unsupportedSampleRate,
                             path.string() + ": sample rate " + std::to_string(rate) + " Hz is not supported");
    return true;
}

} // namespace qv::audio
