#include "engine/decode/DecodedAudioCache.h"

#include <QPointer>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "engine/core/PlayedRange.h"
#include "engine/decode/AudioFileDecoder.h"
#include "platform/audio/LoopStretch.h"
#include "platform/audio/OfflineStretch.h"
#include "platform/core/OffMainThread.h"

namespace qv {

struct DecodedAudioCache::ShiftJob {
    std::string path;
    engine::VoiceShift shift;
    LoopFrames loop;
    std::shared_ptr<const audio::PcmBuffer> source;
    std::unique_ptr<audio::OfflineStretch> stretch;  // queue thread
    std::unique_ptr<audio::LoopStretch> loopStretch; // queue thread, for a loop
    std::atomic<bool> cancelled{false};
};

namespace {

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::string fileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

} // namespace

DecodedAudioCache::DecodedAudioCache(DecodeFunction decode, QObject* parent)
    : QObject(parent), decode_(decode ? std::move(decode) : DecodeFunction(&AudioFileDecoder::loadAndConvert)) {}

// The queue's jobs hold copies of what they read and hand their results back through watchers this
// object owns: none needs this object to outlive it. The queue, destroyed first, drops what has not
// started and leaves a running job to its thread; a rendering step under way queues no further step.
DecodedAudioCache::~DecodedAudioCache() { *stopping_ = true; }

void DecodedAudioCache::erase(std::unordered_map<std::string, Entry>::iterator it) {
    for (auto& [key, job] : queuedShifts_)
        if (job->path == it->first) job->cancelled = true;
    order_.erase(it->second.order);
    map_.erase(it);
}

void DecodedAudioCache::put(const std::string& path, CachedAudio audio) {
    // Audio made for a rate the output no longer runs at would play at the wrong speed.
    if (target_ && audio.sampleRate != target_->sampleRate()) return;
    if (auto it = map_.find(path); it != map_.end()) erase(it);
    order_.push_back(path);
    const FileIdentity file = audio.identity();
    map_.emplace(path, Entry{std::move(audio), std::prev(order_.end()), {}});
    if (onStored) onStored(path, file);
    startWantedShifts(path);
}

std::optional<CachedAudio> DecodedAudioCache::bufferIfCached(const std::string& path) {
    if (!map_.count(path)) return std::nullopt;
    return bufferIfCached(path, fileIdentity(path));
}

std::optional<CachedAudio> DecodedAudioCache::bufferIfCached(const std::string& path, const FileIdentity& now) {
    const auto it = map_.find(path);
    if (it == map_.end()) return std::nullopt;
    if (!(now == it->second.audio.identity())) {
        erase(it);
        return std::nullopt;
    }
    return it->second.audio;
}

std::optional<CachedAudio> DecodedAudioCache::lastDecoded(const std::string& path) const {
    const auto it = map_.find(path);
    if (it == map_.end()) return std::nullopt;
    return it->second.audio;
}

void DecodedAudioCache::store(const std::string& path, CachedAudio audio) { put(path, std::move(audio)); }

void DecodedAudioCache::prefetch(const std::vector<std::string>& paths, PrefetchTurn turn,
                                 const std::vector<ShiftRequest>& shifts) {
    if (!target_) return;
    for (const auto& [path, shift] : shifts)
        renderShifted(path, shift);
    std::vector<std::string> wanted;
    std::unordered_set<std::string> seen;
    std::vector<std::optional<FileIdentity>> held; // the identity of the entry a path has, checked on the queue
    for (const std::string& path : paths) {
        if (path.empty() || !seen.insert(path).second) continue;
        if (queuedPrefetch_.count(path)) {
            // The queued job may have read the file already: asked again once it is done (a changed file
            // is then read anew, an unchanged one costs a look at its identity).
            auto& again = askedAgain_[path];
            again = std::max(again, turn);
            continue;
        }
        const auto it = map_.find(path);
        wanted.push_back(path);
        held.push_back(it == map_.end() ? std::nullopt : std::optional<FileIdentity>(it->second.audio.identity()));
    }
    if (wanted.empty()) return;
    queuedPrefetch_.insert(wanted.begin(), wanted.end());
    // One job per file on the threads of its share, below the fires: a fire never waits for another
    // file, and a share that stopped answering holds only its own files. Whether a file decoded before is
    // still the same is asked there too, never on the main thread.
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        ++pending_;
        offMainThreadFor(
            wanted[i], this,
            [decode = decode_, path = wanted[i], target = *target_, held = held[i],
             stopping = stopping_]() -> std::optional<CachedAudio> {
                if (*stopping) return std::nullopt;
                return prefetchOne(decode, path, target, held);
            },
            [this, path = wanted[i]](std::optional<CachedAudio> audio) {
                --pending_;
                queuedPrefetch_.erase(path);
                if (audio)
                    storePrefetched(path, std::move(*audio));
                else if (!map_.count(path))
                    wantedShifts_.erase(path); // nothing to render from
                if (const auto again = askedAgain_.find(path); again != askedAgain_.end()) {
                    const PrefetchTurn turn = again->second;
                    askedAgain_.erase(again);
                    prefetch({path}, turn);
                }
            },
            turn == PrefetchTurn::next ? kNextPrefetchPriority : kPrefetchPriority);
    }
}

// Queue thread: touches only the file system and the decoder.
std::optional<CachedAudio> DecodedAudioCache::prefetchOne(const DecodeFunction& decode, const std::string& path,
                                                          const audio::AudioFormat& target,
                                                          const std::optional<FileIdentity>& held) {
    std::optional<CachedAudio> audio;
    if (held && fileIdentity(path) == *held) {
        // Decoded before from the file as it is: nothing to do.
    } else if (isRegularFile(path) && AudioFileDecoder::probeAudioDuration(path) <= kMaxCachedSeconds) {
        audio = decode(path, target, nullptr);
        if (audio && audio->duration > kMaxCachedSeconds) audio.reset();
    }
    return audio;
}

void DecodedAudioCache::storePrefetched(const std::string& path, CachedAudio audio) {
    // An entry a fire stored meanwhile wins, unless its file has changed since (the decode just made knows
    // the file as it is now).
    const auto it = map_.find(path);
    if (it == map_.end() || !(it->second.audio.identity() == audio.identity())) put(path, std::move(audio));
    evictIfFull();
}

void DecodedAudioCache::evictIfFull() {
    if (map_.size() > kMaxEntries)
        for (std::size_t n = 0; n < kEvictCount && !order_.empty(); ++n)
            erase(map_.find(order_.front()));
    while (order_.size() > 1 && heldSeconds() > kMaxHeldSeconds)
        erase(map_.find(order_.front()));
}

double DecodedAudioCache::heldSeconds() const {
    double seconds = 0;
    for (const auto& [path, entry] : map_) {
        seconds += entry.audio.duration;
        for (const Shifted& s : entry.shifted)
            if (s.buffer && entry.audio.sampleRate > 0) seconds += s.buffer->frameLength() / entry.audio.sampleRate;
    }
    return seconds;
}

void DecodedAudioCache::run(std::function<void()> work, QObject* context, std::function<void()> done,
                            const std::string& file) {
    ++pending_;
    const std::uint64_t id = nextWorkId_++;
    const bool hasContext = context != nullptr;
    // The caller's continuation and context stay here on the main thread; the queue carries only the id.
    deliveries_.emplace(id, [hasContext, guard = QPointer<QObject>(context), done = std::move(done)] {
        if (hasContext && !guard) return; // the caller is gone
        if (done) done();
    });
    auto job = [work = std::move(work), stopping = stopping_] {
        if (work && !*stopping) work();
    };
    if (file.empty())
        offMainThread(queue_, this, std::move(job), [this, id] { deliver(id); }, kFirePriority);
    else
        offMainThreadFor(file, this, std::move(job), [this, id] { deliver(id); }, ShareWork::kUrgent);
}

void DecodedAudioCache::decode(const std::string& path, QObject* context, DecodeHandler handler) {
    struct Outcome {
        std::optional<CachedAudio> audio;
        audio::AudioError error;
    };
    auto outcome = std::make_shared<Outcome>();
    std::function<void()> work;
    if (target_)
        work = [outcome, path, target = *target_, decode = decode_] {
            outcome->audio = decode(path, target, &outcome->error);
        };
    else
        outcome->error = {audio::AudioError::Code::badArgument, path + ": the engine has no audio format yet"};
    run(
        std::move(work), context,
        [outcome, handler = std::move(handler)] {
            if (handler) handler(std::move(outcome->audio), outcome->error);
        },
        path);
}

void DecodedAudioCache::deliver(std::uint64_t id) {
    --pending_;
    const auto it = deliveries_.find(id);
    if (it == deliveries_.end()) return;
    auto done = std::move(it->second);
    deliveries_.erase(it);
    done();
}

void DecodedAudioCache::invalidate(const std::string& path) {
    if (auto it = map_.find(path); it != map_.end()) erase(it);
    const std::string name = fileNameOf(path);
    for (auto it = map_.begin(); it != map_.end();) {
        auto next = std::next(it);
        if (fileNameOf(it->first) == name) erase(it);
        it = next;
    }
}

void DecodedAudioCache::retarget(const audio::AudioFormat& format) {
    if (target_ == format) return;
    const std::vector<std::string> paths(order_.begin(), order_.end());
    clear();
    target_ = format;
    prefetch(paths);
}

void DecodedAudioCache::clear() {
    for (auto& [key, job] : queuedShifts_)
        job->cancelled = true;
    wantedShifts_.clear();
    map_.clear();
    order_.clear();
}

// ---- shifted renderings ---------------------------------------------------------------------------------

const DecodedAudioCache::Shifted* DecodedAudioCache::findShifted(const std::string& path, engine::VoiceShift shift,
                                                                 LoopFrames loop) const {
    const auto it = map_.find(path);
    if (it == map_.end() || shift.identity()) return nullptr;
    for (const Shifted& s : it->second.shifted)
        if (s.shift == shift && s.loop == loop) return &s;
    return nullptr;
}

std::shared_ptr<const audio::PcmBuffer> DecodedAudioCache::shifted(const std::string& path,
                                                                   engine::VoiceShift shift) const {
    const Shifted* s = findShifted(path, shift, {});
    return s ? s->buffer : nullptr;
}

std::optional<DecodedAudioCache::ShiftedLoop> DecodedAudioCache::shiftedLoop(const std::string& path,
                                                                             engine::VoiceShift shift,
                                                                             std::uint32_t first,
                                                                             std::uint32_t count) const {
    const Shifted* s = count ? findShifted(path, shift, {first, count}) : nullptr;
    if (!s || !s->buffer) return std::nullopt;
    return ShiftedLoop{s->buffer, s->lead, s->pass};
}

void DecodedAudioCache::renderShifted(const std::string& path, engine::VoiceShift shift) {
    if (shift.identity() || path.empty()) return;
    if (!map_.count(path)) {
        auto& wanted = wantedShifts_[path];
        if (std::find(wanted.begin(), wanted.end(), WantedShift{shift}) == wanted.end()) wanted.push_back({shift});
        return;
    }
    queueShift(path, shift, {});
}

void DecodedAudioCache::renderShiftedLoop(const std::string& path, engine::VoiceShift shift, double markIn,
                                          std::optional<double> markOut) {
    if (shift.identity() || path.empty()) return;
    const auto it = map_.find(path);
    if (it == map_.end()) {
        const WantedShift want{shift, true, markIn, markOut};
        auto& wanted = wantedShifts_[path];
        if (std::find(wanted.begin(), wanted.end(), want) == wanted.end()) wanted.push_back(want);
        return;
    }
    const CachedAudio& audio = it->second.audio;
    const auto [first, count] = engine::playedFrames(markIn, markOut, audio.duration, audio.sampleRate,
                                                     audio.buffer ? audio.buffer->frameLength() : 0);
    if (count) queueShift(path, shift, {first, count});
}

void DecodedAudioCache::queueShift(const std::string& path, engine::VoiceShift shift, LoopFrames loop) {
    const auto it = map_.find(path);
    if (it == map_.end() || queuedShifts_.count(shiftKey(path, shift, loop)) || findShifted(path, shift, loop)) return;
    auto job = std::make_shared<ShiftJob>();
    job->path = path;
    job->shift = shift;
    job->loop = loop;
    job->source = it->second.audio.buffer;
    queuedShifts_.emplace(shiftKey(path, shift, loop), job);
    ++pending_;
    stepShift(job);
}

void DecodedAudioCache::startWantedShifts(const std::string& path) {
    const auto it = wantedShifts_.find(path);
    if (it == wantedShifts_.end()) return;
    const std::vector<WantedShift> wanted = std::move(it->second);
    wantedShifts_.erase(it);
    for (const WantedShift& w : wanted)
        if (w.loop)
            renderShiftedLoop(path, w.shift, w.markIn, w.markOut);
        else
            renderShifted(path, w.shift);
}

// One step on the queue; the main thread queues the next behind whatever was queued meanwhile, so a
// fire or a prefetch waits for one step at most. A step holds the job and the stopping flag, never this
// object: the queue may let a step go on past the cache.
void DecodedAudioCache::stepShift(const std::shared_ptr<ShiftJob>& job) {
    using Outcome = std::optional<Shifted>; // nothing yet: more steps
    offMainThread(
        queue_, this,
        [job, stopping = stopping_]() -> Outcome {
            Shifted made{job->shift, job->loop, nullptr};
            if (*stopping || job->cancelled || !job->source) return made;
            const auto frames = std::int64_t(kShiftStepSeconds * job->source->format().sampleRate());
            if (job->loop.count) {
                if (!job->loopStretch)
                    job->loopStretch = std::make_unique<audio::LoopStretch>(job->source, job->loop.first, job->loop.count,
                                                                            job->shift.rate, job->shift.cents);
                if (!job->loopStretch->step(frames)) return std::nullopt;
                const audio::LoopStretch::Result& r = job->loopStretch->result();
                made.buffer = r.buffer;
                made.lead = r.lead;
                made.pass = r.pass;
                job->loopStretch.reset();
                return made;
            }
            if (!job->stretch)
                job->stretch = std::make_unique<audio::OfflineStretch>(job->source, job->shift.rate, job->shift.cents);
            if (!job->stretch->step(frames)) return std::nullopt;
            made.buffer = job->stretch->result();
            job->stretch.reset();
            return made;
        },
        [this, job](Outcome outcome) {
            if (!outcome && !job->cancelled)
                stepShift(job);
            else
                storeShifted(job, outcome ? std::move(*outcome) : Shifted{job->shift, job->loop, nullptr});
        },
        kShiftPriority);
}

void DecodedAudioCache::storeShifted(const std::shared_ptr<ShiftJob>& job, Shifted result) {
    --pending_;
    const ShiftKey key = shiftKey(job->path, job->shift, job->loop);
    if (const auto q = queuedShifts_.find(key); q != queuedShifts_.end() && q->second == job) queuedShifts_.erase(q);
    // A loop that cannot be repeated smoothly is kept as such, so that it is not rendered at every fire.
    if (job->cancelled || (!result.buffer && !job->loop.count)) return;
    const auto it = map_.find(job->path);
    // Rendered from the entry's own audio, not from one that has been replaced since.
    if (it == map_.end() || it->second.audio.buffer != job->source) return;
    auto& shifted = it->second.shifted;
    if (shifted.size() >= kMaxShiftsPerEntry) shifted.erase(shifted.begin());
    shifted.push_back(std::move(result));
    const bool played = shifted.back().buffer != nullptr;
    evictIfFull();
    if (played && onShifted_) onShifted_(job->path);
}

} // namespace qv
