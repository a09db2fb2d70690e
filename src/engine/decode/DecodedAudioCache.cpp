#include "engine/decode/DecodedAudioCache.h"

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_set>

#include <sys/resource.h>
#include <unistd.h>

#include "engine/core/PlayedRange.h"
#include "engine/decode/AudioFileDecoder.h"
#include "platform/audio/LoopStretch.h"
#include "platform/audio/OfflineStretch.h"
#include "platform/core/OffMainThread.h"
#include "platform/core/ShareWork.h"

namespace qv {

struct DecodedAudioCache::ShiftJob {
    std::size_t worker = 0; // the render worker its steps run on
    std::string path;
    engine::VoiceShift shift;
    LoopFrames loop;
    std::shared_ptr<const audio::PcmBuffer> source;
    std::unique_ptr<audio::OfflineStretch> stretch;  // queue thread
    std::unique_ptr<audio::LoopStretch> loopStretch; // queue thread, for a loop
    std::atomic<bool> cancelled{false};
};

struct DecodedAudioCache::ReadAhead {
    DecodeFunction decode;
    Handover<Arrival>::Send send;
    std::shared_ptr<std::atomic<bool>> stopping;
    // Lists and reads whose arrivals the main thread has not taken yet: one for each list asked for,
    // until it is made; one for each read and rendering it asks for, until taken.
    std::atomic<int> outstanding{0};

    // Held by the read-ahead's threads a short stretch at a time, so the main thread (invalidate, clear)
    // never waits on it for long.
    std::mutex mutex;
    std::unordered_set<std::string> queued;          // paths in a batch, not read yet
    std::unordered_map<std::string, int> askedAgain; // queued paths asked for since, at the priority asked
    bool forgetAll = false;                          // the cache was emptied
    std::vector<std::string> forgetNames;            // file names invalidated since

    // The queue's thread only: what the rest lists have asked for.
    std::unordered_set<std::string> listed;
    std::set<RenderKey> listedRenders;
};

struct DecodedAudioCache::Batch {
    Batch(std::shared_ptr<ReadAhead> a, std::string s, audio::AudioFormat t, int p)
        : ahead(std::move(a)), share(std::move(s)), target(t), priority(p) {}
    std::shared_ptr<ReadAhead> ahead;
    std::string share;
    audio::AudioFormat target;
    int priority = 0;
    std::vector<std::pair<std::string, std::optional<FileIdentity>>> items; // a path and its entry's identity
    std::atomic<std::size_t> next{0};
};

namespace {

// The render workers' niceness: a third of a default thread's share where the processors are contended.
constexpr int kRenderNice = 5;

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::string fileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

} // namespace

int DecodedAudioCache::renderWorkerCount() { return std::clamp(int(std::thread::hardware_concurrency()) / 2, 1, 8); }

DecodedAudioCache::DecodedAudioCache(DecodeFunction decode, QObject* parent)
    : QObject(parent), decode_(decode ? std::move(decode) : DecodeFunction(&AudioFileDecoder::loadAndConvert)),
      arrivals_(this, [this](Handover<Arrival>::Waiting& waiting) { takeArrivals(waiting); }),
      ahead_(std::make_shared<ReadAhead>()) {
    ahead_->decode = decode_;
    ahead_->send = arrivals_.sender();
    ahead_->stopping = stopping_;
    for (int i = 0; i < renderWorkerCount(); ++i) {
        renderWorkers_.push_back(std::make_unique<SerialQueue>(kRenderLabel + std::string(".") + std::to_string(i)));
        // Below the device threads' readers, the fires' reads and the main thread when the processors are
        // all busy: a rendering only makes a voice cheaper, none waits for it to sound.
        renderWorkers_.back()->post([] { ::setpriority(PRIO_PROCESS, id_t(::gettid()), kRenderNice); });
        renderLoad_.push_back(0);
    }
}

// The queue's jobs hold copies of what they read and hand their results back through watchers this
// object owns or through its hand-over, which drops what comes after it: none needs this object to
// outlive it. The queue, destroyed first, drops what has not
// started and leaves a running job to its thread; a rendering step under way queues no further step.
DecodedAudioCache::~DecodedAudioCache() { *stopping_ = true; }

void DecodedAudioCache::erase(std::unordered_map<std::string, Entry>::iterator it) {
    for (auto& [key, job] : queuedShifts_)
        if (job->path == it->first) job->cancelled = true;
    order_.erase(it->second.order);
    map_.erase(it);
    held_.reset();
}

void DecodedAudioCache::put(const std::string& path, CachedAudio audio) {
    // Audio made for a rate the output no longer runs at would play at the wrong speed.
    if (target_ && audio.sampleRate != target_->sampleRate()) return;
    if (auto it = map_.find(path); it != map_.end()) erase(it);
    order_.push_back(path);
    const FileIdentity file = audio.identity();
    map_.emplace(path, Entry{std::move(audio), std::prev(order_.end()), {}});
    held_.reset();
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

// ---- read-ahead ------------------------------------------------------------------------------------------

int DecodedAudioCache::pendingWork() const { return pending_ + ahead_->outstanding.load(); }

void DecodedAudioCache::prefetch(const std::vector<std::string>& paths, PrefetchTurn turn,
                                 const std::vector<RenderRequest>& renders) {
    if (!target_) return;
    for (const RenderRequest& request : renders)
        render(request);
    if (paths.empty()) return;
    ask(paths, {}, turn);
}

void DecodedAudioCache::prefetchAhead(PrefetchList first, PrefetchLister rest) {
    if (!target_) return;
    for (const RenderRequest& request : first.renders)
        render(request);
    kept_ = std::unordered_set<std::string>(first.paths.begin(), first.paths.end());
    ask(std::move(first.paths), std::move(rest), PrefetchTurn::queued);
}

void DecodedAudioCache::ask(std::vector<std::string> paths, PrefetchLister rest, PrefetchTurn turn) {
    const int priority = turn == PrefetchTurn::next ? kNextPrefetchPriority : kPrefetchPriority;
    ++ahead_->outstanding;
    // Lists are made in the order they were asked for, whatever their turn: a list asked for later finds
    // the reads of those before it in its share's line, where its turn puts it ahead of them.
    queue_.post(
        [ahead = ahead_, paths = std::move(paths), rest = std::move(rest), held = heldIdentities(), target = *target_,
         priority]() mutable {
            if (*ahead->stopping) return;
            list(ahead, std::move(paths), rest, held, target, priority);
        },
        kPrefetchPriority);
}

std::shared_ptr<const DecodedAudioCache::HeldIdentities> DecodedAudioCache::heldIdentities() {
    if (!held_) {
        auto held = std::make_shared<HeldIdentities>();
        held->reserve(map_.size());
        for (const auto& [path, entry] : map_)
            held->emplace(path, entry.audio.identity());
        held_ = std::move(held);
    }
    return held_;
}

// Queue thread: the list made, its repeats and what was asked for before dropped, and the rest split
// into one batch per share. What the main thread waits on (the lock) is held a short stretch at a time.
void DecodedAudioCache::list(const std::shared_ptr<ReadAhead>& ahead, std::vector<std::string> paths,
                             const PrefetchLister& rest, const std::shared_ptr<const HeldIdentities>& held,
                             const audio::AudioFormat& target, int priority) {
    std::unordered_set<std::string> seen;
    std::vector<std::string> wanted;
    auto take = [&](std::string& path) {
        if (!path.empty() && seen.insert(path).second) wanted.push_back(std::move(path));
    };
    for (std::string& path : paths)
        take(path);
    std::vector<RenderRequest> renders;
    if (rest) {
        std::vector<std::string> forgotten;
        {
            std::lock_guard lock(ahead->mutex);
            if (ahead->forgetAll) {
                ahead->listed.clear();
                ahead->listedRenders.clear();
            }
            ahead->forgetAll = false;
            forgotten.swap(ahead->forgetNames);
        }
        if (!forgotten.empty()) {
            const std::unordered_set<std::string> names(forgotten.begin(), forgotten.end());
            std::erase_if(ahead->listed, [&](const std::string& p) { return names.count(fileNameOf(p)) != 0; });
            std::erase_if(ahead->listedRenders,
                          [&](const RenderKey& k) { return names.count(fileNameOf(std::get<0>(k))) != 0; });
        }
        PrefetchList more = rest();
        for (std::string& path : more.paths)
            if (!path.empty() && (ahead->listed.insert(path).second || held->count(path))) take(path);
        for (RenderRequest& request : more.renders)
            if (ahead->listedRenders.insert(renderKey(request)).second) renders.push_back(std::move(request));
    }

    std::vector<std::string> shares;
    shares.reserve(wanted.size());
    for (const std::string& path : wanted)
        shares.push_back(ShareWork::shareFor(path));
    std::map<std::string, std::shared_ptr<Batch>> batches;
    constexpr std::size_t kLockedStretch = 256;
    for (std::size_t from = 0; from < wanted.size(); from += kLockedStretch) {
        std::lock_guard lock(ahead->mutex);
        for (std::size_t i = from; i < std::min(wanted.size(), from + kLockedStretch); ++i) {
            if (ahead->queued.count(wanted[i])) {
                // The queued read may have read the file already: asked again once it has.
                int& again = ahead->askedAgain.try_emplace(wanted[i], priority).first->second;
                again = std::max(again, priority);
                continue;
            }
            ahead->queued.insert(wanted[i]);
            auto& batch = batches[shares[i]];
            if (!batch) batch = std::make_shared<Batch>(ahead, shares[i], target, priority);
            const auto h = held->find(wanted[i]);
            batch->items.emplace_back(std::move(wanted[i]),
                                      h == held->end() ? std::nullopt : std::optional<FileIdentity>(h->second));
        }
    }
    int asked = int(renders.size());
    for (const auto& [share, batch] : batches)
        asked += int(batch->items.size());
    ahead->outstanding += asked - 1; // the list's own count goes to its reads and renderings
    for (RenderRequest& request : renders) {
        std::string path = request.path;
        ahead->send(Arrival{std::move(path), std::nullopt, std::move(request)});
    }
    for (const auto& [share, batch] : batches)
        startBatch(batch);
}

// A batch is read by at most the share's background threads at once, one file a job: each job queues the
// next behind what was posted meanwhile, so a fire's read or a next-turn prefetch goes ahead of the rest.
void DecodedAudioCache::startBatch(const std::shared_ptr<Batch>& batch) {
    const std::size_t readers = std::min<std::size_t>(batch->items.size(), ShareWork::kBackgroundThreads);
    for (std::size_t i = 0; i < readers; ++i)
        offMainThreadOnShare(
            batch->share, [batch] { readNext(batch); }, batch->priority);
}

void DecodedAudioCache::readNext(const std::shared_ptr<Batch>& batch) {
    ReadAhead& ahead = *batch->ahead;
    const std::size_t i = batch->next++;
    if (i >= batch->items.size() || *ahead.stopping) return;
    auto& [path, held] = batch->items[i];
    std::optional<CachedAudio> audio;
    try {
        audio = prefetchOne(ahead.decode, path, batch->target, held);
    } catch (...) {
    }
    std::optional<int> again;
    {
        std::lock_guard lock(ahead.mutex);
        if (const auto it = ahead.askedAgain.find(path); it != ahead.askedAgain.end()) {
            again = it->second;
            ahead.askedAgain.erase(it);
        } else {
            ahead.queued.erase(path);
        }
    }
    if (again) {
        // Read again against what this read found: a changed file anew, an unchanged one costs a look.
        ++ahead.outstanding;
        auto reread = std::make_shared<Batch>(batch->ahead, batch->share, batch->target, *again);
        reread->items.emplace_back(path, audio ? std::optional<FileIdentity>(audio->identity()) : held);
        startBatch(reread);
    }
    ahead.send(Arrival{path, std::move(audio), std::nullopt});
    if (batch->next < batch->items.size() && !*ahead.stopping)
        offMainThreadOnShare(
            batch->share, [b = batch] { readNext(b); }, batch->priority);
}

void DecodedAudioCache::takeArrivals(Handover<Arrival>::Waiting& waiting) {
    const auto start = std::chrono::steady_clock::now();
    const auto budget = std::chrono::duration<double>(kArrivalTurnSeconds);
    while (!waiting.empty()) {
        Arrival arrival = std::move(waiting.front());
        waiting.pop_front();
        if (arrival.render)
            render(*arrival.render);
        else if (arrival.audio)
            storePrefetched(arrival.path, std::move(*arrival.audio));
        else if (!map_.count(arrival.path))
            wantedShifts_.erase(arrival.path); // nothing to render from
        --ahead_->outstanding;
        if (std::chrono::steady_clock::now() - start > budget) break;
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
    // Oldest first, but not the files of the current page: read first, they would be the first to go.
    const auto oldest = [this] {
        return std::find_if(order_.begin(), order_.end(), [this](const std::string& p) { return !kept_.count(p); });
    };
    const auto cutOldest = [&] {
        const auto it = oldest();
        if (it == order_.end()) return false;
        erase(map_.find(*it));
        return true;
    };
    if (map_.size() > kMaxEntries)
        for (std::size_t n = 0; n < kEvictCount; ++n)
            if (!cutOldest()) break;
    while (order_.size() > 1 && heldSeconds() > kMaxHeldSeconds)
        if (!cutOldest()) break;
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
        offMainThread(
            queue_, this, std::move(job), [this, id] { deliver(id); }, kFirePriority);
    else
        offMainThreadFor(
            file, this, std::move(job), [this, id] { deliver(id); }, ShareWork::kUrgent);
}

void DecodedAudioCache::runRendering(std::function<void()> work, QObject* context, std::function<void()> done) {
    const auto worker = std::size_t(std::min_element(renderLoad_.begin(), renderLoad_.end()) - renderLoad_.begin());
    ++renderLoad_[worker];
    ++pending_;
    offMainThread(
        *renderWorkers_[worker], this,
        [work = std::move(work), stopping = stopping_] {
            if (work && !*stopping) work();
        },
        [this, worker, guard = QPointer<QObject>(context), hasContext = context != nullptr, done = std::move(done)] {
            --pending_;
            --renderLoad_[worker];
            if ((!hasContext || guard) && done) done();
        });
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
    {
        std::lock_guard lock(ahead_->mutex);
        ahead_->forgetNames.push_back(name); // a later list asks for them again
    }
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
    held_.reset();
    std::lock_guard lock(ahead_->mutex);
    ahead_->forgetAll = true;
    ahead_->forgetNames.clear();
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

void DecodedAudioCache::render(const RenderRequest& request) {
    if (request.loop)
        renderShiftedLoop(request.path, request.shift, request.markIn, request.markOut);
    else
        renderShifted(request.path, request.shift);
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
    job->worker = std::size_t(std::min_element(renderLoad_.begin(), renderLoad_.end()) - renderLoad_.begin());
    ++renderLoad_[job->worker];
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

// One step on the job's render worker; the main thread queues the next behind whatever was queued
// there meanwhile (a rendering cancelled between its steps stops at the next). A step holds the job and
// the stopping flag, never this object: the worker may let a step go on past the cache.
void DecodedAudioCache::stepShift(const std::shared_ptr<ShiftJob>& job) {
    using Outcome = std::optional<Shifted>; // nothing yet: more steps
    offMainThread(
        *renderWorkers_[job->worker], this,
        [job, stopping = stopping_]() -> Outcome {
            Shifted made{job->shift, job->loop, nullptr};
            if (*stopping || job->cancelled || !job->source) return made;
            const auto frames = std::int64_t(kShiftStepSeconds * job->source->format().sampleRate());
            if (job->loop.count) {
                if (!job->loopStretch)
                    job->loopStretch = std::make_unique<audio::LoopStretch>(
                        job->source, job->loop.first, job->loop.count, job->shift.rate, job->shift.cents);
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
        });
}

void DecodedAudioCache::storeShifted(const std::shared_ptr<ShiftJob>& job, Shifted result) {
    --pending_;
    --renderLoad_[job->worker];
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
