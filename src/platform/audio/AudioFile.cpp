#include "platform/audio/AudioFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "platform/audio/AudioDecoder.h"

namespace qv::audio {

namespace {

/// The checks that need no decoder, so the common failures get a precise message.
bool checkPlainFile(const std::filesystem::path& path, AudioError* error) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status))
        return setAudioError(error, AudioError::Code::notFound, path.string() + ": no such file");
    if (!std::filesystem::is_regular_file(status))
        return setAudioError(error, AudioError::Code::unreadable, path.string() + ": not a regular file");
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return setAudioError(error, AudioError::Code::unreadable, path.string() + ": " + ec.message());
    if (size == 0) return setAudioError(error, AudioError::Code::empty, path.string() + ": the file is empty");
    std::FILE* probe = std::fopen(path.c_str(), "rb");
    if (!probe) return setAudioError(error, AudioError::Code::unreadable, path.string() + ": cannot be opened");
    std::fclose(probe);
    return true;
}

} // namespace

AudioFile::AudioFile(std::filesystem::path path, std::unique_ptr<AudioDecoder> decoder)
    : path_(std::move(path)), decoder_(std::move(decoder)), format_(decoder_->format()), length_(decoder_->length()) {}

AudioFile::~AudioFile() = default;

std::shared_ptr<AudioFile> AudioFile::openForReading(const std::filesystem::path& path, AudioError* error) {
    if (!checkPlainFile(path, error)) return nullptr;
    bool handOver = false;
    AudioError sndfileError;
    auto decoder = openSndfileDecoder(path, &sndfileError, &handOver);
    if (!decoder && !handOver) {
        if (error) *error = sndfileError;
        return nullptr;
    }
    if (!decoder) {
        AudioError ffmpegError;
        decoder = openFfmpegDecoder(path, &ffmpegError);
        if (!decoder) {
            if (error) *error = ffmpegError;
            return nullptr;
        }
    }
    return std::shared_ptr<AudioFile>(new AudioFile(path, std::move(decoder)));
}

std::shared_ptr<AudioFile> AudioFile::withDecoder(std::filesystem::path path, std::unique_ptr<AudioDecoder> decoder) {
    if (!decoder) return nullptr;
    return std::shared_ptr<AudioFile>(new AudioFile(std::move(path), std::move(decoder)));
}

const char* AudioFile::decoderName() const { return decoder_->backendName(); }

std::int64_t AudioFile::framePosition() const {
    std::lock_guard lock(mutex_);
    return position_;
}

void AudioFile::setFramePosition(std::int64_t frame) {
    std::lock_guard lock(mutex_);
    position_ = std::clamp<std::int64_t>(frame, 0, length_);
}

bool AudioFile::read(PcmBuffer& buffer, AudioError* error) { return read(buffer, buffer.frameCapacity(), error); }

bool AudioFile::read(PcmBuffer& buffer, std::uint32_t frames, AudioError* error) {
    if (!buffer.floatChannelData() || buffer.channelCount() != format_.channelCount())
        return setAudioError(error, AudioError::Code::badArgument,
                             path_.string() + ": read into a buffer of another format (" +
                                 buffer.format().description() + ", file " + format_.description() + ")");
    std::lock_guard lock(mutex_);
    const std::int64_t want =
        std::min<std::int64_t>({std::int64_t(frames), std::int64_t(buffer.frameCapacity()), length_ - position_});
    if (want <= 0) {
        buffer.setFrameLength(0);
        return true;
    }
    const std::int64_t got = decoder_->read(position_, buffer.floatChannelData(), want, error);
    if (got < 0) {
        if (error) error->message = path_.string() + ": " + error->message;
        return false;
    }
    buffer.setFrameLength(std::uint32_t(got));
    position_ += got;
    return true;
}

std::int64_t AudioFile::readFrames(std::int64_t start, float* const* dest, std::int64_t frames, AudioError* error) {
    std::lock_guard lock(mutex_);
    const std::int64_t want = std::min(frames, length_ - start);
    if (start < 0 || want <= 0) return 0;
    const std::int64_t got = decoder_->read(start, dest, want, error);
    if (got < 0 && error) error->message = path_.string() + ": " + error->message;
    return got;
}

std::optional<double> probeMediaDuration(const std::filesystem::path& path) {
    SF_INFO info{};
    if (SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info)) {
        const bool mpeg = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
        sf_close(file);
        if (!mpeg && info.samplerate > 0 && info.frames > 0) return double(info.frames) / info.samplerate;
    }
    return ffmpegContainerDuration(path);
}

} // namespace qv::audio
