// The engine's side of the decoded-audio cache: prefetch, invalidation, lookups for firing and the
// fire's own decodes, all handed to the DecodedAudioCache (its serial queue decodes; results come back
// to the main thread as queued calls).
#include "engine/AudioEngine.h"

#include <iostream>

#include "engine/decode/DecodedAudioCache.h"

namespace qv {

void AudioEngine::prefetch(const std::vector<std::string>& paths) { bufferCache_->prefetch(paths); }

void AudioEngine::invalidateBufferCache(const std::string& path) { bufferCache_->invalidate(path); }

std::optional<AudioEngine::CachedAudio> AudioEngine::bufferIfCached(const std::string& path) {
    return bufferCache_->bufferIfCached(path);
}

void AudioEngine::storeInCache(const std::string& path, const CachedAudio& audio) { bufferCache_->store(path, audio); }

void AudioEngine::decodeForFire(const std::string& path, std::function<void(std::optional<CachedAudio>)> done) {
    bufferCache_->decode(path, this, [path, done = std::move(done)](std::optional<CachedAudio> audio,
                                                                   const audio::AudioError&) {
        if (!audio) std::cout << "Quorvales: buffer load failed, streaming " << path << std::endl;
        done(std::move(audio));
    });
}

} // namespace qv
