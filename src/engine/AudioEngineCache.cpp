// The engine's side of the decoded-audio cache: prefetch, invalidation, lookups for firing and the
// readying of a fire's file that is not in the cache, all handed to the DecodedAudioCache (reads run on
// the threads of their file's share; results come back to the main thread as queued calls).
#include "engine/AudioEngine.h"

#include <QTimer>

#include <atomic>
#include <map>

#include "engine/decode/AudioFileDecoder.h"
#include "engine/decode/DecodedAudioCache.h"
#include "model/ShowSet.h"
#include "engine/decode/FireLookupMemo.h"
#include "model/TextTrim.h"
#include "platform/core/OffMainThread.h"
#include "platform/audio/AudioGraphEngine.h"
#include "platform/audio/TimePitch.h"

namespace qv {

namespace {

/// A pad's file, and the renderings its fires play: at its rate and pitch unless it loops, and a loop's
/// range made to repeat (`loopAll`: every pad loops).
void addPad(DecodedAudioCache::PrefetchList& list, const SoundButton& pad, bool loopAll) {
    if (!pad.filePath || pad.filePath->empty()) return;
    list.paths.push_back(*pad.filePath);
    const engine::VoiceShift shift = engine::shiftFor(pad.effects);
    if (shift.identity()) return;
    if (!pad.loop) list.renders.push_back({*pad.filePath, shift});
    if (pad.loop || loopAll) list.renders.push_back({*pad.filePath, shift, true, pad.markIn, pad.markOut});
}

DecodedAudioCache::PrefetchList listOf(const std::vector<const SoundButton*>& pads, bool loopAll) {
    DecodedAudioCache::PrefetchList list;
    for (const SoundButton* pad : pads)
        if (pad) addPad(list, *pad, loopAll);
    return list;
}

} // namespace

void AudioEngine::prefetch(const std::vector<std::string>& paths) { bufferCache_->prefetch(paths); }

void AudioEngine::prefetchPads(const std::vector<const SoundButton*>& pads) {
    const DecodedAudioCache::PrefetchList list = listOf(pads, transport_.loopGlobal);
    bufferCache_->prefetch(list.paths, DecodedAudioCache::PrefetchTurn::queued, list.renders);
    // A long file is never decoded ahead, and a missing one never will be: the look-ups tell their fires
    // (and the stack steps) what is there.
    lookUpFiles(list.paths);
    warmStretcher();
}

void AudioEngine::prefetchShow(std::shared_ptr<const ShowSet> show, const std::vector<const SoundButton*>& page) {
    DecodedAudioCache::PrefetchLister rest;
    // Every pad of every board: the pads the stacks' steps name are among them.
    if (show)
        rest = [show = std::move(show), loopAll = transport_.loopGlobal] {
            DecodedAudioCache::PrefetchList list;
            list.paths.reserve(show->padCount());
            for (const auto& group : show->groups)
                for (const auto& p : group.pages)
                    for (const auto& pad : p.buttons)
                        addPad(list, pad, loopAll);
            return list;
        };
    DecodedAudioCache::PrefetchList pageList = listOf(page, transport_.loopGlobal);
    lookUpFiles(pageList.paths);
    bufferCache_->prefetchAhead(std::move(pageList), std::move(rest));
    warmStretcher();
}

// Before the first streamed file, live change or fire ahead of its rendering at a rate or pitch needs a
// stretcher.
void AudioEngine::warmStretcher() {
    if (stretcherWarmed_) return;
    stretcherWarmed_ = true;
    bufferCache_->run([] { audio::TimePitch::warmUp(); }, nullptr, {});
}

void AudioEngine::prefetchNext(const std::string& path) {
    bufferCache_->prefetch({path}, DecodedAudioCache::PrefetchTurn::next);
}

void AudioEngine::invalidateBufferCache(const std::string& path) {
    bufferCache_->invalidate(path);
    // A file of that name anywhere may be what a stored path resolved to.
    fileMemo_->clear();
}

std::optional<AudioFileResolver::FireLookup> AudioEngine::knownFile(const std::optional<std::string>& stored) const {
    const AudioFileResolver::FireLookup* found = fileMemo_->find(stored);
    return found ? std::optional(*found) : std::nullopt;
}

void AudioEngine::forgetFile(const std::string& stored) { fileMemo_->forget(stored); }

void AudioEngine::lookUpFiles(const std::vector<std::string>& stored) {
    std::map<std::string, std::vector<std::string>> byShare;
    for (const std::string& path : stored) {
        const std::string trimmed = trimmingWhitespace(path);
        if (trimmed.empty() || !lookingUp_.insert(trimmed).second) continue;
        byShare[ShareWork::shareFor(trimmed)].push_back(trimmed);
    }
    using Answers = std::vector<std::pair<std::string, AudioFileResolver::FireLookup>>;
    for (auto& [share, paths] : byShare)
        offMainThreadFor(
            paths.front(), this,
            [paths] {
                Answers answers;
                answers.reserve(paths.size());
                for (const auto& path : paths)
                    answers.emplace_back(path, AudioFileResolver::lookUp(path));
                return answers;
            },
            [this, paths](Answers answers) {
                for (auto& [path, found] : answers)
                    fileMemo_->remember(path, std::move(found));
                for (const auto& path : paths)
                    lookingUp_.erase(path);
            });
}

std::optional<AudioEngine::CachedAudio> AudioEngine::bufferIfCached(const std::string& path) {
    return bufferCache_->bufferIfCached(path);
}

void AudioEngine::storeInCache(const std::string& path, const CachedAudio& audio) { bufferCache_->store(path, audio); }

void AudioEngine::readyFire(const std::string& stored, const SoundButton& button, bool useMonitor,
                            std::function<void(ReadiedFire)> done) {
    auto ready = std::make_shared<ReadiedFire>();
    ready->rate = outputRate(useMonitor);
    // Past the bound a fire whose disk has not answered is given up, not waited for: the read, once it
    // returns, hands over nothing, and one not yet begun is skipped. One whose file has answered is decoding
    // (a long file, a busy machine) and is waited for.
    auto abandoned = std::make_shared<std::atomic<bool>>(false);
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto finish = std::make_shared<std::function<void(ReadiedFire)>>(std::move(done));
    // Values only: what the work holds is let go on the worker. Decoded for the output it plays on, whose
    // rate is the cache's for the house and may differ on the monitor.
    auto work = [ready, stored, target = audio::AudioFormat::make(ready->rate, 2),
                 decode = bufferCache_->decodeFunction(), rate = ready->rate, open = openStreamFile_,
                 markIn = button.markIn, markOut = button.markOut, loops = button.loop || transport_.loopGlobal,
                 shift = engine::shiftFor(button.effects), abandoned, answered] {
        if (*abandoned) return;
        // The file's status first: one that cannot play is told from it, and is never opened.
        ready->lookup = AudioFileResolver::lookUp(stored);
        *answered = true;
        if (!ready->lookup->path || ready->lookup->problem) return;
        const std::string path = *ready->lookup->path;
        const double seconds = target ? AudioFileDecoder::probeAudioDuration(path) : 0;
        if (target && seconds <= kStreamThresholdSeconds) {
            ready->decoded = decode(path, *target, nullptr);
            if (ready->decoded && ready->decoded->duration <= kStreamThresholdSeconds) return;
            if (!ready->decoded) ready->log = "Quorvales: buffer load failed, streaming " + path;
            ready->decoded.reset();
        }
        ready->stream = openForStreaming(path, markIn, markOut, loops, rate, open, &ready->failure, shift);
    };
    bufferCache_->run(
        std::move(work), this,
        [ready, abandoned, finish] {
            if (abandoned->exchange(true)) return; // given up already
            (*finish)(std::move(*ready));
        },
        stored);
    QTimer::singleShot(fireReadBound_, this, [abandoned, answered, finish, stored, rate = ready->rate] {
        if (*answered || abandoned->exchange(true)) return; // read in time, or its file answered
        ReadiedFire late;
        late.rate = rate;
        late.failure.reason = kDiskDidNotAnswer;
        late.failure.log = "Quorvales: gave up a fire, the disk did not answer for " + stored;
        (*finish)(std::move(late));
    });
}

void AudioEngine::learnFromRead(const std::string& stored, const ReadiedFire& ready) {
    if (!ready.lookup) return; // given up: what was known stays
    AudioFileResolver::FireLookup found = *ready.lookup;
    // A read that failed past the status proves nothing lasting: the next fire asks again.
    if (found.path && !found.problem && !ready.decoded && !ready.stream)
        fileMemo_->forget(stored);
    else
        fileMemo_->remember(stored, std::move(found));
}

} // namespace qv
