#include "platform/audio/AudioFile.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "platform/audio/AudioDecoder.h"

namespace qv::audio {

bool checkMediaFile(const std::filesystem::path& path, AudioError* error) {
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

AudioFile::AudioFile(std::filesystem::path path, std::unique_ptr<AudioDecoder> decoder)
    : path_(std::move(path)), decoder_(std::move(decoder)), format_(decoder_->format()), length_(decoder_->length()),
      estimate_(decoder_->lengthIsEstimate()) {}

AudioFile::~AudioFile() = default;

std::shared_ptr<AudioFile> AudioFile::openForReading(const std::filesystem::path& path, AudioError* error) {
    if (!checkMediaFile(path, error)) return nullptr;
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
        // An encoding libsndfile leaves to FFmpeg by choice is still better read by libsndfile than not at all.
        if (!decoder && !sndfileError) decoder = openSndfileDecoder(path, &sndfileError, &handOver, true);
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
    position_ = lengthIsEstimate() ? std::max<std::int64_t>(frame, 0) : std::clamp<std::int64_t>(frame, 0, length());
}

std::int64_t AudioFile::readable(std::int64_t start, std::int64_t frames) const {
    if (start < 0 || frames <= 0) return 0;
    return lengthIsEstimate() ? frames : std::min(frames, length() - start);
}

void AudioFile::learnFromRead(std::int64_t start, std::int64_t got) {
    if (const auto end = decoder_->knownEnd()) {
        // The real end: the length is known now.
        length_.store(*end, std::memory_order_release);
        estimate_.store(false, std::memory_order_release);
    } else if (got == 0 && start < length()) {
        // Nothing at `start`: the end lies at or before it.
        length_.store(start, std::memory_order_release);
        estimate_.store(true, std::memory_order_release);
    } else if (start + got > length()) {
        length_.store(start + got, std::memory_order_release); // an estimate passed
    }
}

bool AudioFile::read(PcmBuffer& buffer, AudioError* error) { return read(buffer, buffer.frameCapacity(), error); }

bool AudioFile::read(PcmBuffer& buffer, std::uint32_t frames, AudioError* error) {
    if (!buffer.floatChannelData() || buffer.channelCount() != format_.channelCount())
        return setAudioError(error, AudioError::Code::badArgument,
                             path_.string() + ": read into a buffer of another format (" +
                                 buffer.format().description() + ", file " + format_.description() + ")");
    std::lock_guard lock(mutex_);
    const std::int64_t want =
        readable(position_, std::min<std::int64_t>(std::int64_t(frames), std::int64_t(buffer.frameCapacity())));
    if (want <= 0) {
        buffer.setFrameLength(0);
        return true;
    }
    const std::int64_t got = decoder_->read(position_, buffer.floatChannelData(), want, error);
    if (got < 0) {
        if (error) error->message = path_.string() + ": " + error->message;
        return false;
    }
    learnFromRead(position_, got);
    buffer.setFrameLength(std::uint32_t(got));
    position_ += got;
    return true;
}

std::int64_t AudioFile::readFrames(std::int64_t start, float* const* dest, std::int64_t frames, AudioError* error) {
    std::lock_guard lock(mutex_);
    const std::int64_t want = readable(start, frames);
    if (want <= 0) return 0;
    const std::int64_t got = decoder_->read(start, dest, want, error);
    if (got < 0) {
        if (error) error->message = path_.string() + ": " + error->message;
        return got;
    }
    learnFromRead(start, got);
    return got;
}

std::optional<double> probeMediaDuration(const std::filesystem::path& path, AudioError* error) {
    if (!checkMediaFile(path, error)) return std::nullopt;
    if (auto seconds = sndfileHeaderDuration(path)) return seconds;
    return ffmpegContainerDuration(path);
}

} // namespace qv::audio
