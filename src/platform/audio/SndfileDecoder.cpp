// libsndfile back-end of AudioFile.
#include <sndfile.h>

#include <algorithm>
#include <vector>

#include "platform/audio/AudioDecoder.h"

namespace qv::audio {

namespace {

class SndfileDecoder final : public AudioDecoder {
public:
    SndfileDecoder(std::filesystem::path path, SNDFILE* file, const SF_INFO& info, AudioFormat format)
        : path_(std::move(path)), file_(file), info_(info), format_(format) {}
    ~SndfileDecoder() override { sf_close(file_); }

    const AudioFormat& format() const override { return format_; }
    std::int64_t length() const override { return info_.frames; }
    const char* backendName() const override { return "sndfile"; }

    std::int64_t read(std::int64_t start, float* const* dest, std::int64_t frames, AudioError* error) override {
        if (start != cursor_) {
            // libsndfile's Ogg reader lands pages off when a handle that has read seeks again; a fresh
            // handle seeks exactly.
            const bool ogg = (info_.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG;
            if (ogg && !reopen()) {
                setAudioError(error, AudioError::Code::decodeFailed, "cannot reopen the file to seek");
                return -1;
            }
            if (sf_seek(file_, start, SEEK_SET) < 0) {
                setAudioError(error, AudioError::Code::decodeFailed, std::string("cannot seek: ") + sf_strerror(file_));
                return -1;
            }
            cursor_ = start;
        }
        const int channels = format_.channelCount();
        constexpr std::int64_t kChunk = 4096;
        scratch_.resize(std::size_t(kChunk * channels));
        std::int64_t done = 0;
        while (done < frames) {
            const sf_count_t want = std::min(kChunk, frames - done);
            const sf_count_t got = sf_readf_float(file_, scratch_.data(), want);
            if (got <= 0) break; // the real end
            for (sf_count_t i = 0; i < got; ++i)
                for (int c = 0; c < channels; ++c)
                    dest[c][done + i] = scratch_[std::size_t(i * channels + c)];
            done += got; // a short read is not the end: the Ogg codecs return what one packet holds
            cursor_ += got;
        }
        return done;
    }

private:
    bool reopen() {
        SF_INFO info{};
        SNDFILE* fresh = sf_open(path_.c_str(), SFM_READ, &info);
        if (!fresh) return false;
        sf_close(file_);
        file_ = fresh;
        return true;
    }

    std::filesystem::path path_;
    SNDFILE* file_;
    SF_INFO info_;
    AudioFormat format_;
    std::int64_t cursor_ = 0;
    std::vector<float> scratch_;
};

} // namespace

std::unique_ptr<AudioDecoder> openSndfileDecoder(const std::filesystem::path& path, AudioError* error, bool* handOver) {
    *handOver = false;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        *handOver = true;
        setAudioError(error, AudioError::Code::notAudio, path.string() + ": " + sf_strerror(nullptr));
        return nullptr;
    }
    // MPEG audio goes to FFmpeg, which reports the encoder delay and padding.
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) {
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
    return std::make_unique<SndfileDecoder>(path, file, info, *format);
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
