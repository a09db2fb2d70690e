#include "engine/decode/AudioFileDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "platform/audio/AudioConverter.h"

namespace qv {

using audio::AudioError;
using audio::AudioFile;
using audio::AudioFormat;
using audio::PcmBuffer;

namespace {

constexpr std::int64_t kMaxFrames = std::numeric_limits<std::uint32_t>::max();
// Frames read per step of a converting decode: large enough to keep the codec busy, small enough that
// the only whole-file allocation is the converted result.
constexpr std::uint32_t kChunkFrames = 16384;

void printConvertFailure(const std::string& why, long status) {
    std::printf("Quorvales convert failed: %s status=%ld\n", why.c_str(), status);
    std::fflush(stdout);
}

bool noMemory(const std::string& path, AudioError* error) {
    return audio::setAudioError(error, AudioError::Code::outOfMemory, path + ": no memory for the decoded audio");
}

/// Reads the whole file in its own format (the target already).
std::shared_ptr<PcmBuffer> readWhole(AudioFile& file, std::uint32_t frames, AudioError* error) {
    auto buffer = PcmBuffer::make(file.processingFormat(), frames);
    if (!buffer) {
        noMemory(file.path().string(), error);
        return nullptr;
    }
    if (!file.read(*buffer, frames, error)) return nullptr;
    return buffer;
}

/// Reads the file chunk by chunk through `converter` straight into one buffer of the target format.
std::shared_ptr<PcmBuffer> readConverted(AudioFile& file, audio::AudioConverter& converter, std::uint32_t frames,
                                         AudioError* error) {
    const std::string path = file.path().string();
    const std::uint32_t capacity = converter.outputCapacityFor(frames);
    if (capacity == std::numeric_limits<std::uint32_t>::max()) {
        audio::setAudioError(error, AudioError::Code::badArgument,
                             path + ": converted, the audio is too long to decode whole");
        return nullptr;
    }
    auto output = PcmBuffer::make(converter.outputFormat(), capacity);
    auto chunk = PcmBuffer::make(file.processingFormat(), std::min(kChunkFrames, frames));
    if (!output || !chunk) {
        noMemory(path, error);
        return nullptr;
    }
    const int channels = output->channelCount();
    std::vector<float*> planes(std::size_t(channels), nullptr);
    std::uint32_t written = 0;
    auto convertSome = [&](const float* const* input, std::int64_t inputFrames) {
        for (int c = 0; c < channels; ++c)
            planes[std::size_t(c)] = output->floatChannelData()[c] + written;
        return converter.process(input, inputFrames, planes.data(), std::int64_t(capacity - written));
    };

    std::int64_t rc = 0;
    for (std::uint32_t done = 0; done < frames;) {
        if (!file.read(*chunk, std::min(kChunkFrames, frames - done), error)) return nullptr;
        const std::uint32_t got = chunk->frameLength();
        if (got == 0) break; // the stream ended early (a cut file): keep what came
        done += got;
        rc = convertSome(chunk->floatChannelData(), got);
        if (rc < 0) break;
        written += std::uint32_t(rc);
    }
    while (rc >= 0) {
        rc = convertSome(nullptr, 0);
        if (rc <= 0) break;
        written += std::uint32_t(rc);
    }
    if (rc < 0 || written == 0) {
        const std::string why = rc < 0 ? "the converter refused the audio" : "empty";
        printConvertFailure(why, long(rc));
        audio::setAudioError(error, AudioError::Code::conversionFailed, path + ": conversion failed (" + why + ")");
        return nullptr;
    }
    output->setFrameLength(written);
    return output;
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
    const std::int64_t frames = file->length();
    if (frames <= 0) {
        audio::setAudioError(error, AudioError::Code::empty, path + ": no audio frames");
        return std::nullopt;
    }
    if (frames > kMaxFrames) {
        audio::setAudioError(error, AudioError::Code::badArgument, path + ": too long to decode whole");
        return std::nullopt;
    }

    std::shared_ptr<PcmBuffer> buffer;
    if (file->processingFormat() == target) {
        buffer = readWhole(*file, std::uint32_t(frames), error);
    } else {
        AudioError why;
        auto converter = audio::AudioConverter::make(file->processingFormat(), target, &why);
        if (!converter) {
            // The player needs the engine's rate: an unconverted buffer would play at the wrong speed.
            printConvertFailure(why.message.empty() ? "empty" : why.message, -1);
            audio::setAudioError(error, AudioError::Code::conversionFailed, path + ": " + why.message);
            return std::nullopt;
        }
        buffer = readConverted(*file, *converter, std::uint32_t(frames), error);
    }
    if (!buffer) return std::nullopt;
    if (buffer->frameLength() == 0) {
        audio::setAudioError(error, AudioError::Code::empty, path + ": no audio frames could be read");
        return std::nullopt;
    }

    CachedAudio audio;
    audio.sampleRate = target.sampleRate();
    audio.duration = double(buffer->frameLength()) / audio.sampleRate;
    audio.buffer = std::move(buffer);
    audio.fileSize = identity.size;
    audio.modDate = identity.modDate;
    return audio;
}

std::shared_ptr<PcmBuffer> AudioFileDecoder::sliceBuffer(const PcmBuffer& source, std::int64_t start,
                                                         std::uint32_t count) {
    const std::uint32_t length = source.frameLength();
    if (length == 0 || count == 0) return nullptr;
    const auto first = std::uint32_t(std::clamp<std::int64_t>(start, 0, std::int64_t(length) - 1));
    return source.copyFrames(first, std::min(count, length - first));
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
