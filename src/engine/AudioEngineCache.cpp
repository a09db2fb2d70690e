// The decoded-audio cache and the file operations of a fire (resolve, probe, decode, slice, spot peak).
// Stand-ins until the decode folder's resolver, decoder and cache are wired in.
#include "engine/AudioEngine.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/audio/AudioConverter.h"
#include "platform/paths/QuorvalePaths.h"

namespace qv {

void AudioEngine::prefetch(const std::vector<std::string>& paths) { (void)paths; }

void AudioEngine::invalidateBufferCache(const std::string& path) {
    bufferCache_.erase(path);
    const auto name = std::filesystem::path(path).filename().string();
    std::erase_if(bufferCache_,
                  [&](const auto& entry) { return std::filesystem::path(entry.first).filename().string() == name; });
}

std::optional<AudioEngine::CachedAudio> AudioEngine::bufferIfCached(const std::string& path) const {
    const auto it = bufferCache_.find(path);
    if (it == bufferCache_.end()) return std::nullopt;
    return it->second;
}

std::size_t AudioEngine::cachedEntryCount() const { return bufferCache_.size(); }

void AudioEngine::storeInCache(const std::string& path, const CachedAudio& audio) { bufferCache_[path] = audio; }

void AudioEngine::decodeForFire(const std::string& path, std::function<void(std::optional<CachedAudio>)> done) {
    // The engine destroys its queue before anything else, so while this work runs the engine exists; a
    // result still queued when it goes is dropped with its pending events.
    const audio::AudioFormat format = *stereoFormat_;
    cacheQueue_->async([this, path, format, done = std::move(done)] {
        auto decoded = loadAndConvert(path, format);
        QMetaObject::invokeMethod(this, [done, decoded = std::move(decoded)] { done(decoded); }, Qt::QueuedConnection);
    });
}

std::optional<std::string> AudioEngine::firePath(const std::optional<std::string>& stored) {
    if (!stored) return std::nullopt;
    auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    std::string s = *stored;
    s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), isSpace));
    s.erase(std::find_if_not(s.rbegin(), s.rend(), isSpace).base(), s.end());
    if (s.empty()) return std::nullopt;
    std::error_code ec;
    if (std::filesystem::exists(s, ec)) return s;
    const auto name = std::filesystem::path(s).filename();
    if (name.empty()) return std::nullopt;
    const auto pack = QuorvalePaths::appSupport({"Demo Sounds"});
    for (const auto& candidate : {pack / name, pack / "Sound FX" / name})
        if (std::filesystem::exists(candidate, ec)) return candidate.string();
    return std::nullopt;
}

double AudioEngine::probeAudioDuration(const std::string& path) {
    if (auto file = audio::AudioFile::openForReading(path); file && file->processingFormat().sampleRate() > 1)
        return double(file->length()) / file->processingFormat().sampleRate();
    const auto d = audio::probeMediaDuration(path);
    return d && std::isfinite(*d) && *d > 0 ? *d : 0;
}

std::optional<AudioEngine::CachedAudio> AudioEngine::loadAndConvert(const std::string& path,
                                                                     const audio::AudioFormat& format) {
    auto file = audio::AudioFile::openForReading(path);
    if (!file || file->length() <= 0 || file->length() > std::int64_t(UINT32_MAX)) return std::nullopt;
    auto source = audio::PcmBuffer::make(file->processingFormat(), std::uint32_t(file->length()));
    if (!source || !file->read(*source) || source->frameLength() == 0) return std::nullopt;
    CachedAudio entry;
    entry.duration = double(file->length()) / file->processingFormat().sampleRate();
    if (file->processingFormat() == format) {
        entry.buffer = source;
        entry.sampleRate = format.sampleRate();
        return entry;
    }
    audio::AudioError error;
    auto converter = audio::AudioConverter::make(file->processingFormat(), format, &error);
    if (!converter) return std::nullopt;
    auto out = converter->convert(*source, &error);
    if (!out || out->frameLength() == 0) return std::nullopt;
    entry.buffer = out;
    entry.sampleRate = format.sampleRate();
    entry.duration = double(out->frameLength()) / format.sampleRate();
    return entry;
}

std::shared_ptr<audio::PcmBuffer> AudioEngine::sliceBuffer(const audio::PcmBuffer& source, std::int64_t start,
                                                           std::uint32_t count) {
    if (source.frameLength() == 0 || count == 0) return nullptr;
    const std::int64_t first = std::clamp<std::int64_t>(start, 0, std::int64_t(source.frameLength()) - 1);
    const std::uint32_t n =
        std::max<std::uint32_t>(1, std::min<std::uint32_t>(count, source.frameLength() - std::uint32_t(first)));
    return source.copyFrames(std::uint32_t(first), n);
}

std::optional<float> AudioEngine::spotPeak(audio::AudioFile& file, std::int64_t startFrame, std::uint32_t maxFrames) {
    const std::int64_t left = file.length() - startFrame;
    const std::int64_t frames = std::min<std::int64_t>(maxFrames, left);
    if (frames <= 0 || startFrame < 0) return std::nullopt;
    auto buffer = audio::PcmBuffer::make(file.processingFormat(), std::uint32_t(frames));
    if (!buffer) return std::nullopt;
    const auto read = file.readFrames(startFrame, buffer->floatChannelData(), frames);
    if (read <= 0) return std::nullopt;
    const std::int64_t stride = read < 4000 ? 1 : read / 4000;
    float peak = 0;
    for (int c = 0; c < buffer->channelCount(); ++c)
        for (std::int64_t i = 0; i < read; i += stride)
            peak = std::max(peak, std::fabs(buffer->floatChannelData()[c][i]));
    return peak;
}

} // namespace qv
