// libsndfile back-end of AudioFile.
#include <fcntl.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/audio/AudioDecoder.h"

namespace qv::audio {

namespace {

/// Encodings libsndfile reads less well than FFmpeg: MPEG audio (no encoder delay or padding),
/// Vorbis (seeks land some frames off), and the block codecs of WAV and AU (the length is rounded up to
/// whole blocks, and reads past the real end give garbage; seeks fail).
bool leftToFfmpeg(int format) {
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) return true;
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_VORBIS:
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

/// Whether the file starts as MPEG audio (an ID3 tag or a frame header) or Ogg Vorbis, which FFmpeg
/// reads: libsndfile is then not asked at all (it would only hand them over, after leaking on a broken
/// Vorbis header and printing its MP3 reader's warnings).
bool startsAsFfmpegsOwn(const unsigned char* head, std::size_t got) {
    if (got >= 3 && std::memcmp(head, "ID3", 3) == 0) return true;
    if (got >= 2 && head[0] == 0xff && (head[1] & 0xe0) == 0xe0) return true;
    return got >= 35 && std::memcmp(head, "OggS", 4) == 0 && std::memcmp(head + 28, "\x01vorbis", 7) == 0;
}

bool startsAsFfmpegsOwn(const std::filesystem::path& path) {
    unsigned char head[64] = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return startsAsFfmpegsOwn(head, got);
}

class SndfileDecoder final : public AudioDecoder {
public:
    SndfileDecoder(std::filesystem::path path, SNDFILE* file, const SF_INFO& info, AudioFormat format)
        : path_(std::move(path)), file_(file), info_(info), format_(format) {}
    ~SndfileDecoder() override { sf_close(file_); }

    const AudioFormat& format() const override { return format_; }
    std::int64_t length() const override { return info_.frames; }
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
        const bool whole =
            sf_seek(file_, info_.frames - 1, SEEK_SET) >= 0 && sf_readf_float(file_, frame.data(), 1) == 1;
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
        if (sf_seek(file_, start, SEEK_SET) >= 0) {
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
        SNDFILE* fresh = sf_open(path_.c_str(), SFM_READ, &info);
        if (!fresh) return false;
        sf_close(file_);
        file_ = fresh;
        cursor_ = 0;
        return true;
    }

    std::filesystem::path path_;
    SNDFILE* file_;
    SF_INFO info_;
    AudioFormat format_;
    bool estimate_ = false;
    std::optional<std::int64_t> end_;
    std::int64_t cursor_ = 0;
    std::vector<float> scratch_;
};

} // namespace

std::unique_ptr<AudioDecoder> openSndfileDecoder(const std::filesystem::path& path, AudioError* error, bool* handOver,
                                                 bool keepEveryEncoding) {
    *handOver = false;
    if (!keepEveryEncoding && startsAsFfmpegsOwn(path)) {
        *handOver = true;
        return nullptr;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        *handOver = true;
        setAudioError(error, AudioError::Code::notAudio, path.string() + ": " + sf_strerror(nullptr));
        return nullptr;
    }
    // An Ogg stream whose end cannot be found (a file cut short) states an endless length.
    const bool endless = info.frames >= SF_COUNT_MAX;
    if ((!keepEveryEncoding && leftToFfmpeg(info.format)) || endless) {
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
    auto decoder = std::make_unique<SndfileDecoder>(path, file, info, *format);
    if (!decoder->check(error)) return nullptr;
    return decoder;
}

std::optional<double> sndfileHeaderDuration(int fd, const unsigned char* head, std::size_t got) {
    if (startsAsFfmpegsOwn(head, got)) return std::nullopt;
    // A copy of the descriptor, which sndfile closes itself: a failed sf_open_fd closes the descriptor it
    // was given even when asked not to (libsndfile 1.2.0), and the caller's must stay open.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return std::nullopt;
    SF_INFO info{};
    SNDFILE* file = sf_open_fd(own, SFM_READ, &info, SF_TRUE);
    if (!file) return std::nullopt;
    sf_close(file);
    if (leftToFfmpeg(info.format) || info.frames <= 0 || info.frames >= SF_COUNT_MAX || info.samplerate <= 0)
        return std::nullopt;
    return double(info.frames) / info.samplerate;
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
