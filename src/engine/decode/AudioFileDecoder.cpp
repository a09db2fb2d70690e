#include "engine/decode/AudioFileDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/audio/AudioConverter.h"

namespace qv {

using audio::AudioError;
using audio::AudioFile;
using audio::AudioFormat;
using audio::PcmBuffer;

namespace {

constexpr std::int64_t kMaxFrames = std::numeric_limits<std::uint32_t>::max();
// Frames read per step of a decode: large enough to keep the codec busy, small enough that the only
// whole-file allocation is the result.
constexpr std::uint32_t kChunkFrames = 16384;

void printConvertFailure(const std::string& why, long status) {
    std::printf("Quorvales convert failed: %s status=%ld\n", why.c_str(), status);
    std::fflush(stdout);
}

bool noMemory(const std::string& path, AudioError* error) {
    return audio::setAudioError(error, AudioError::Code::outOfMemory, path + ": no memory for the decoded audio");
}

/// Bytes of decoded audio a decode reserves on a length no read has confirmed.
constexpr std::int64_t kUnconfirmedBytes = std::int64_t(4) << 20;

/// The decoded audio, grown as frames really decode: it starts at the frames the file has shown it holds
/// and doubles past that, and gives back what growth left unused, so a header that lies costs what the
/// file holds.
class GrowingBuffer {
public:
    GrowingBuffer(const AudioFormat& format, std::int64_t expected) : format_(format), expected_(expected) {}

    /// Appends `frames` of `planes`; false when there is no memory for them, or they would pass kMaxFrames.
    bool append(const float* const* planes, std::int64_t frames) {
        const std::int64_t need = length_ + frames;
        if (need > kMaxFrames) return false;
        if (!buffer_ || need > std::int64_t(buffer_->frameCapacity())) {
            std::int64_t capacity = buffer_ ? std::int64_t(buffer_->frameCapacity()) * 2 : expected_;
            capacity = std::min(std::max(capacity, need), kMaxFrames);
            auto grown = PcmBuffer::make(format_, std::uint32_t(capacity));
            if (!grown) return false;
            for (int c = 0; buffer_ && c < format_.channelCount(); ++c)
                std::copy(buffer_->floatChannelData()[c], buffer_->floatChannelData()[c] + length_,
                          grown->floatChannelData()[c]);
            buffer_ = std::move(grown);
        }
        for (int c = 0; c < format_.channelCount(); ++c)
            std::copy(planes[c], planes[c] + frames, buffer_->floatChannelData()[c] + length_);
        length_ = need;
        return true;
    }
    std::int64_t length() const { return length_; }
    std::shared_ptr<PcmBuffer> take() {
        if (!buffer_) return nullptr;
        buffer_->setFrameLength(std::uint32_t(length_));
        // The cache keeps this buffer for the show: room that doubling left unused goes back.
        if (length_ > 0 && buffer_->frameCapacity() - std::uint32_t(length_) > std::uint32_t(length_ / 8))
            if (auto fitted = buffer_->copyFrames(0, std::uint32_t(length_))) buffer_ = std::move(fitted);
        return std::move(buffer_);
    }

private:
    AudioFormat format_;
    std::int64_t expected_;
    std::shared_ptr<PcmBuffer> buffer_;
    std::int64_t length_ = 0;
};

/// Frames to reserve at the target format: the file's length when it is small or a read confirms it,
/// else what kUnconfirmedBytes hold (the buffer grows with what decodes).
std::int64_t expectedFrames(AudioFile& file, const AudioFormat& target) {
    const double ratio = target.sampleRate() / file.processingFormat().sampleRate();
    auto atTarget = [&](std::int64_t frames) { return std::int64_t(double(frames) * ratio) + 64; };
    const std::int64_t unconfirmed = kUnconfirmedBytes / std::int64_t(target.channelCount() * sizeof(float));
    std::int64_t frames = atTarget(file.length());
    if (frames > unconfirmed) {
        const auto confirmed = file.confirmedLength();
        frames = confirmed ? atTarget(*confirmed) : unconfirmed;
    }
    return std::clamp<std::int64_t>(frames, 1, kMaxFrames);
}

/// Reads the file from its start to its real end, through `converter` when the target format is not the
/// file's, into one buffer of the target format.
std::shared_ptr<PcmBuffer> decodeWhole(AudioFile& file, audio::AudioConverter* converter, const AudioFormat& target,
                                       AudioError* error) {
    const std::string path = file.path().string();
    GrowingBuffer output(target, expectedFrames(file, target));
    auto tooLong = [&] {
        if (output.length() + kChunkFrames * 4 > kMaxFrames)
            audio::setAudioError(error, AudioError::Code::badArgument, path + ": too long to decode whole");
        else
            noMemory(path, error);
        return nullptr;
    };
    // Chunks go through a buffer of their own, so the result never grows just to find the end.
    auto chunk = PcmBuffer::make(file.processingFormat(), kChunkFrames);
    const std::uint32_t convertedCapacity = converter ? converter->outputCapacityFor(kChunkFrames) : 0;
    auto converted = converter ? PcmBuffer::make(target, convertedCapacity) : nullptr;
    if (!chunk || (converter && !converted)) {
        noMemory(path, error);
        return nullptr;
    }
    std::int64_t rc = 0;
    for (std::int64_t read = 0;;) {
        const std::int64_t got = file.readFrames(read, chunk->floatChannelData(), kChunkFrames, error);
        if (got < 0) return nullptr;
        if (got == 0) break; // the real end, wherever the header put it
        read += got;
        if (!converter) {
            if (!output.append(chunk->floatChannelData(), got)) return tooLong();
            continue;
        }
        rc = converter->process(chunk->floatChannelData(), got, converted->floatChannelData(), convertedCapacity);
        if (rc < 0) break;
        if (!output.append(converted->floatChannelData(), rc)) return tooLong();
    }
    while (converter && rc >= 0) {
        rc = converter->process(nullptr, 0, converted->floatChannelData(), convertedCapacity);
        if (rc <= 0) break;
        if (!output.append(converted->floatChannelData(), rc)) return tooLong();
    }
    if (converter && (rc < 0 || output.length() == 0)) {
        const std::string why = rc < 0 ? "the converter refused the audio" : "empty";
        printConvertFailure(why, long(rc));
        audio::setAudioError(error, AudioError::Code::conversionFailed, path + ": conversion failed (" + why + ")");
        return nullptr;
    }
    if (output.length() == 0) {
        audio::setAudioError(error, AudioError::Code::empty, path + ": no audio frames could be read");
        return nullptr;
    }
    return output.take();
}

} // namespace

double AudioFileDecoder::probeAudioDuration(const std::string& path) {
    if (auto file = AudioFile::openForReading(path)) {
        const double rate = file->processingFormat().sampleRate();
        if (rate > 1) return double(file->length()) / rate;
    }
    const std::optional<double> seconds = audio::probeMediaDuration(path);
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0) return 0;
    return *seconds;
}

std::optional<CachedAudio> AudioFileDecoder::loadAndConvert(const std::string& path, const AudioFormat& target,
                                                            AudioError* error) {
    if (!target.isFloat()) {
        audio::setAudioError(error, AudioError::Code::badArgument, "decoding needs a float target format");
        return std::nullopt;
    }
    // Taken before the read: a file rewritten while it is decoded reads as changed on the next lookup.
    const FileIdentity identity = fileIdentity(path);
    auto file = AudioFile::openForReading(path, error);
    if (!file) return std::nullopt;
    std::unique_ptr<audio::AudioConverter> converter;
    if (file->processingFormat() != target) {
        AudioError why;
        converter = audio::AudioConverter::make(file->processingFormat(), target, &why);
        if (!converter) {
            // The player needs the engine's rate: an unconverted buffer would play at the wrong speed.
            printConvertFailure(why.message.empty() ? "empty" : why.message, -1);
            audio::setAudioError(error, AudioError::Code::conversionFailed, path + ": " + why.message);
            return std::nullopt;
        }
    }
    auto buffer = decodeWhole(*file, converter.get(), target, error);
    if (!buffer) return std::nullopt;

    CachedAudio audio;
    audio.sampleRate = target.sampleRate();
    audio.duration = double(buffer->frameLength()) / audio.sampleRate;
    audio.buffer = std::move(buffer);
    audio.file = identity;
    return audio;
}

std::shared_ptr<PcmBuffer> AudioFileDecoder::sliceBuffer(const PcmBuffer& source, std::int64_t start,
                                                         std::uint32_t count) {
    const std::uint32_t length = source.frameLength();
    if (length == 0 || count == 0) return nullptr;
    const auto first = std::uint32_t(std::clamp<std::int64_t>(start, 0, std::int64_t(length) - 1));
    return source.copyFrames(first, std::min(count, length - first));
}

std::shared_ptr<PcmBuffer> AudioFileDecoder::resampleRange(const PcmBuffer& source, std::int64_t first,
                                                           std::uint32_t count, double sampleRate) {
    const auto slice = sliceBuffer(source, first, count);
    const auto target = AudioFormat::make(sampleRate, source.channelCount());
    if (!slice || !target) return nullptr;
    if (slice->format() == *target) return slice;
    const auto converter = audio::AudioConverter::make(slice->format(), *target);
    return converter ? converter->convert(*slice) : nullptr;
}

std::optional<float> AudioFileDecoder::spotPeak(AudioFile& file, std::int64_t startFrame, std::uint32_t maxFrames) {
    if (startFrame < 0) return std::nullopt;
    const std::int64_t frames = std::min<std::int64_t>(maxFrames, file.length() - startFrame);
    if (frames <= 0) return std::nullopt;
    auto buffer = PcmBuffer::make(file.processingFormat(), std::uint32_t(frames));
    if (!buffer) return std::nullopt;
    const std::int64_t got = file.readFrames(startFrame, buffer->floatChannelData(), frames);
    if (got <= 0) return std::nullopt;
    const std::int64_t stride = got < 4000 ? 1 : got / 4000;
    float peak = 0;
    for (int c = 0; c < buffer->channelCount(); ++c) {
        const float* samples = buffer->floatChannelData()[c];
        for (std::int64_t i = 0; i < got; i += stride)
            peak = std::max(peak, std::fabs(samples[i]));
    }
    return peak;
}

} // namespace qv
