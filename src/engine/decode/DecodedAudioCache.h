#pragma once
// The decoded-audio cache: short files decoded whole into the engine's format and kept by path, so a
// pad fires without touching the disk. Prefetches and the fire's reads run on the threads of their
// file's share (ShareWork): the fire's ahead of prefetches, and no read waits for another file's disk.
// The serial queue "quorvales.audio.cache" keeps the work that reads no file (renderings, warm-ups, and
// the lists a prefetch reads from).
//
// A prefetch costs the main thread the same at any show size: the list is made, its repeats dropped and
// split by share on the queue, each share's files are read by one batch, and what the reads give comes
// back through one hand-over (Handover) that the main thread takes in turns of a bounded length.
//
// Threads: the cache lives on the thread that creates it (the main thread) and every member is
// called there. Decoding runs on worker threads; each result comes back to the main thread as a queued
// call before the map or a caller sees it. No worker reads the map.
//
// An entry is trusted only while its file still has the size and modification time it had when it was
// decoded: a lookup that finds the file changed drops the entry, so a file re-exported in place is
// decoded again instead of playing stale audio.
//
// An entry also keeps its audio at the fixed rates and pitches its pads play it at, rendered whole in
// the time-stretcher's offline mode (OfflineStretch) on render workers of their own (renderWorkerCount() of
// them, each rendering one at a time in short steps, at a lower scheduling priority than the rest of the
// program), so renderings go on side by side and no fire, prefetch or other work of the queue waits for
// them. Such a rendering goes with its entry. A loop's rendering is of its range alone, made to repeat
// without a seam (LoopStretch).
//
// Memory: a rendering holds (its frames / rate) x channels x 4 bytes, 384 KB a second of a stereo file
// at 48 kHz at rate 1. Entries and renderings together hold at most kMaxEntries x kMaxCachedSeconds
// seconds of audio (what kMaxEntries entries of the longest file cached hold alone): past that, the
// oldest entries go with their renderings.
#include <QObject>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/VoiceShift.h"
#include "engine/decode/CachedAudio.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/AudioFormat.h"
#include "platform/core/FileIdentity.h"
#include "platform/core/Handover.h"
#include "platform/core/SerialQueue.h"

namespace qv {

class DecodedAudioCache : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kQueueLabel = "quorvales.audio.cache";
    /// A shifted rendering of an entry at most, for each of this many rates and pitches (the oldest goes).
    static constexpr std::size_t kMaxShiftsPerEntry = 4;
    /// Seconds of audio a rendering step takes on (about a fifth of that in processor time).
    static constexpr double kShiftStepSeconds = 0.2;
    /// Renderings made at once, each on a worker of its own: half the processors, between 1 and 8.
    static int renderWorkerCount();
    static constexpr const char* kRenderLabel = "quorvales.audio.render";
    /// Longer files are never cached (the fire streams them): probed longer than this, prefetch skips
    /// them; decoded longer, the entry is dropped. Seconds; exactly 45 s is cached.
    static constexpr double kMaxCachedSeconds = 45.0;
    /// A prefetch result that leaves more than kMaxEntries entries cuts kEvictCount, oldest first.
    static constexpr std::size_t kMaxEntries = 120;
    static constexpr std::size_t kEvictCount = 30;
    /// Seconds of audio the entries and their renderings hold together, at most.
    static constexpr double kMaxHeldSeconds = double(kMaxEntries) * kMaxCachedSeconds;

    /// Queue thread. The decode the queue runs; AudioFileDecoder::loadAndConvert unless a test gives
    /// another.
    using DecodeFunction = std::function<std::optional<CachedAudio>(
        const std::string& path, const audio::AudioFormat& target, audio::AudioError* error)>;
    /// Main thread. The outcome of decode(): the entry, or nothing with `error` saying why.
    using DecodeHandler = std::function<void(std::optional<CachedAudio> audio, const audio::AudioError& error)>;

    explicit DecodedAudioCache(DecodeFunction decode = {}, QObject* parent = nullptr);
    /// Drops queued work; the file being decoded is left to the queue's thread (a disk that stopped
    /// answering never holds up quitting). Results not yet handed over are lost.
    ~DecodedAudioCache() override;

    /// The engine's format every decode converts to (32-bit float, non-interleaved, engine rate,
    /// 2 channels). Until it is set, prefetch() does nothing.
    void setTargetFormat(std::optional<audio::AudioFormat> format) { target_ = std::move(format); }
    /// The output the entries are made for now runs at another rate: every entry (and its shifted
    /// renderings) goes, and the files they held are decoded again into `format`, in the order they were
    /// used. Decodes made for the old format that come back later are not kept (store() drops them too).
    void retarget(const audio::AudioFormat& format);
    const std::optional<audio::AudioFormat>& targetFormat() const { return target_; }

    /// The entry stored under `path` (the resolved path exactly as given, no normalisation) when its
    /// file still has the recorded size and modification time; a changed or vanished file drops the
    /// entry and gives nothing. One stat of the file.
    std::optional<CachedAudio> bufferIfCached(const std::string& path);
    /// The same with the file's identity asked for already (off the main thread): no stat here.
    std::optional<CachedAudio> bufferIfCached(const std::string& path, const FileIdentity& now);
    /// The entry as it was decoded, not checked against the file: for a fire whose disk did not answer in
    /// time, which plays the sound it last had rather than nothing.
    std::optional<CachedAudio> lastDecoded(const std::string& path) const;

    /// The fire's store: puts `audio` under `path`, replacing any entry, without evicting.
    void store(const std::string& path, CachedAudio audio);

    /// Returns at once. Decodes off the main thread the distinct non-empty paths that have no current
    /// entry (a path a prefetch has queued is asked again once that one is read), skipping missing files
    /// and files probed or decoded longer than kMaxCachedSeconds; each result is stored on the main thread
    /// unless a current entry appeared meanwhile, then a map of more than kMaxEntries entries loses its
    /// kEvictCount oldest (those of the last prefetchAhead's first list stay). Failures leave no entry and
    /// no message (a later fire decodes or streams the file itself).
    /// `turn` next puts the paths ahead of prefetches already queued (still behind fires): a file the
    /// operator has just put on a pad is the one most likely fired next, not the rest of the show.
    /// `renders` names the renderings the paths' pads play: each is made once its entry is there.
    /// A rendering a pad's fires play: of the whole entry at the pad's rate and pitch (renderShifted),
    /// or of its loop over its marks (renderShiftedLoop).
    struct RenderRequest {
        std::string path;
        engine::VoiceShift shift;
        bool loop = false;
        double markIn = 0;
        std::optional<double> markOut;
    };
    enum class PrefetchTurn { queued, next };
    void prefetch(const std::vector<std::string>& paths, PrefetchTurn turn = PrefetchTurn::queued,
                  const std::vector<RenderRequest>& renders = {});
    /// What a prefetch asks for: files, and the renderings their pads play.
    struct PrefetchList {
        std::vector<std::string> paths;
        std::vector<RenderRequest> renders;
    };
    /// Queue thread: makes a list from what it holds (an immutable snapshot), touching nothing else.
    using PrefetchLister = std::function<PrefetchList()>;
    /// Returns at once. `first` as prefetch() takes it; its files stay through evictions until the next
    /// call. Then the list `rest` makes on the queue, of which only what no call has asked for since the
    /// cache was made or emptied (a file new to the list, a file invalidated since, a new rendering)
    /// and the files of current entries (whose identity is asked again) are read: a list asked for again
    /// unchanged costs its own walk on the queue and nothing on the main thread.
    void prefetchAhead(PrefetchList first, PrefetchLister rest);

    /// The audio of `path`'s entry at `shift`, once rendered; nothing before, for the identity, or
    /// without an entry (no file check: bufferIfCached makes that).
    std::shared_ptr<const audio::PcmBuffer> shifted(const std::string& path, engine::VoiceShift shift) const;
    /// Queues the rendering of `path`'s entry at `shift` unless it is there or queued; without an entry
    /// yet, it is rendered once one is stored. Counted in pendingWork() until it is stored.
    void renderShifted(const std::string& path, engine::VoiceShift shift);

    /// A loop's rendering: `buffer` plays [0, lead) once, then [lead, lead + pass) again and again.
    struct ShiftedLoop {
        std::shared_ptr<const audio::PcmBuffer> buffer;
        std::uint32_t lead = 0;
        std::uint32_t pass = 0;
    };
    /// The rendering of the loop over frames [first, first + count) of `path`'s entry at `shift`; nothing
    /// before it is rendered, or when the loop cannot be repeated without a seam (it is then shifted as it
    /// plays).
    std::optional<ShiftedLoop> shiftedLoop(const std::string& path, engine::VoiceShift shift, std::uint32_t first,
                                           std::uint32_t count) const;
    /// As renderShifted, for the loop the marks give (resolved against the entry as the fire does).
    void renderShiftedLoop(const std::string& path, engine::VoiceShift shift, double markIn,
                           std::optional<double> markOut);
    /// Runs `work` (a rendering the cache does not keep: a long file's segments) on the least busy render
    /// worker, then `done` on the main thread unless `context` has been destroyed by then. Counted in
    /// pendingWork().
    void runRendering(std::function<void()> work, QObject* context, std::function<void()> done);
    /// Main thread: called with the path whenever a rendering of its entry has been stored.
    void setShiftedHandler(std::function<void(const std::string& path)> handler) { onShifted_ = std::move(handler); }

    /// Decodes `path` into the target format as a fire's read (run with the file) and hands the outcome
    /// to `handler` on the main thread, unless `context` has been destroyed by then. Caches nothing:
    /// the caller decides (store() for a short file). The handler always runs on a later turn of the
    /// event loop, never inside this call; without a target format it gets nothing and an error.
    void decode(const std::string& path, QObject* context, DecodeHandler handler);

    /// Runs `work` off the main thread, then `done` on the main thread unless `context` has been destroyed
    /// by then (always on a later turn of the event loop). With a `file`, on the threads of its share as a
    /// fire's read, ahead of prefetches; without one, on the queue behind its queued work. `work` touches
    /// no main-thread state, and what it captures is destroyed off the main thread. Counted in
    /// pendingWork(). Work not yet started when the cache goes is skipped.
    void run(std::function<void()> work, QObject* context, std::function<void()> done, const std::string& file = {});
    /// The decode the queue runs (any thread; blocking I/O).
    const DecodeFunction& decodeFunction() const { return decode_; }

    /// Removes the entry of `path` and of every cached path with the same file name in any folder.
    void invalidate(const std::string& path);
    /// Empties the map (the stock pack was rewritten). Queued work still delivers.
    void clear();

    /// Main thread: runs for every entry stored, with the identity of the file it was decoded from.
    std::function<void(const std::string& path, const FileIdentity& file)> onStored;

    std::size_t size() const { return map_.size(); }
    /// Whether an entry is stored under `path`, current or not (no file check).
    bool contains(const std::string& path) const { return map_.count(path) != 0; }
    /// Queued or running work items whose results have not all reached the main thread yet. Tests and
    /// benchmarks wait for 0 while processing events.
    int pendingWork() const;

private:
    using Order = std::list<std::string>; // keys, oldest first

    /// A loop's range, in the entry's frames; a count of 0 for a rendering of the whole entry.
    struct LoopFrames {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        friend bool operator==(const LoopFrames&, const LoopFrames&) = default;
    };
    struct Shifted {
        engine::VoiceShift shift;
        LoopFrames loop;
        std::shared_ptr<const audio::PcmBuffer> buffer; // null: a loop that cannot be repeated smoothly
        std::uint32_t lead = 0;
        std::uint32_t pass = 0;
    };
    /// A rendering asked for before its entry is there; a loop by its marks.
    struct WantedShift {
        engine::VoiceShift shift;
        bool loop = false;
        double markIn = 0;
        std::optional<double> markOut;
        friend bool operator==(const WantedShift&, const WantedShift&) = default;
    };
    struct Entry {
        CachedAudio audio;
        Order::iterator order;
        std::vector<Shifted> shifted; // oldest first
    };
    struct ShiftJob;
    using ShiftKey = std::tuple<std::string, float, float, std::uint32_t, std::uint32_t>;
    static ShiftKey shiftKey(const std::string& path, engine::VoiceShift shift, LoopFrames loop) {
        return {path, shift.rate, shift.cents, loop.first, loop.count};
    }
    const Shifted* findShifted(const std::string& path, engine::VoiceShift shift, LoopFrames loop) const;
    void queueShift(const std::string& path, engine::VoiceShift shift, LoopFrames loop);
    double heldSeconds() const;

    void put(const std::string& path, CachedAudio audio);
    void erase(std::unordered_map<std::string, Entry>::iterator it);
    void storePrefetched(const std::string& path, CachedAudio audio);
    void evictIfFull();
    static std::optional<CachedAudio> prefetchOne(const DecodeFunction& decode, const std::string& path,
                                                  const audio::AudioFormat& target,
                                                  const std::optional<FileIdentity>& held);

    // Read-ahead (prefetch): listed on the queue, read in a batch per share, handed back in turns.
    struct ReadAhead;
    struct Batch;
    using HeldIdentities = std::unordered_map<std::string, FileIdentity>;
    /// What a read gives back: its entry (or nothing), or a rendering the list asked for.
    struct Arrival {
        std::string path;
        std::optional<CachedAudio> audio;
        std::optional<RenderRequest> render;
    };
    using RenderKey = std::tuple<std::string, float, float, bool, double, std::optional<double>>;
    static RenderKey renderKey(const RenderRequest& r) {
        return {r.path, r.shift.rate, r.shift.cents, r.loop, r.markIn, r.markOut};
    }
    /// The longest the main thread takes arrivals for in one turn: a small part of a frame, so a whole
    /// show's reads coming back at once leave the turns around them as short as the rest.
    static constexpr double kArrivalTurnSeconds = 0.0005;
    void ask(std::vector<std::string> paths, PrefetchLister rest, PrefetchTurn turn);
    /// renderShifted or renderShiftedLoop, as `request` says.
    void render(const RenderRequest& request);
    /// The identity of every entry, for the queue to compare files with; made again after a change.
    std::shared_ptr<const HeldIdentities> heldIdentities();
    void takeArrivals(Handover<Arrival>::Waiting& waiting);
    static void list(const std::shared_ptr<ReadAhead>& ahead, std::vector<std::string> paths,
                     const PrefetchLister& rest, const std::shared_ptr<const HeldIdentities>& held,
                     const audio::AudioFormat& target, int priority);
    static void startBatch(const std::shared_ptr<Batch>& batch);
    static void readNext(const std::shared_ptr<Batch>& batch);
    /// Queues one step of a rendering; its outcome queues the next, or stores the result.
    void stepShift(const std::shared_ptr<ShiftJob>& job);
    void storeShifted(const std::shared_ptr<ShiftJob>& job, Shifted result);
    /// Main thread: the renderings an entry just stored was waiting for.
    void startWantedShifts(const std::string& path);
    static constexpr int kPrefetchPriority = 0;
    static constexpr int kNextPrefetchPriority = 1;
    static constexpr int kFirePriority = 2;
    void deliver(std::uint64_t id);

    DecodeFunction decode_;
    std::optional<audio::AudioFormat> target_;
    std::unordered_map<std::string, Entry> map_;
    Order order_;
    int pending_ = 0;
    std::unordered_set<std::string> kept_;       // main thread: the files evictions leave
    std::shared_ptr<const HeldIdentities> held_; // main thread: none after a change of the map
    std::uint64_t nextWorkId_ = 0;
    std::unordered_map<std::uint64_t, std::function<void()>> deliveries_;    // main thread: run() callers by id
    std::map<ShiftKey, std::shared_ptr<ShiftJob>> queuedShifts_;             // main thread
    std::unordered_map<std::string, std::vector<WantedShift>> wantedShifts_; // main thread: for entries to come
    std::function<void(const std::string&)> onShifted_;
    // Set as the cache goes; read by the steps, which may outlive it.
    std::shared_ptr<std::atomic<bool>> stopping_ = std::make_shared<std::atomic<bool>>(false);
    Handover<Arrival> arrivals_;
    std::shared_ptr<ReadAhead> ahead_; // shared with the read-ahead's jobs, which may outlive the cache
    // The render workers, and how many renderings each has under way (main thread): a new rendering goes
    // to the least busy. Destroyed before anything their deliveries touch, as the queue is.
    std::vector<std::unique_ptr<SerialQueue>> renderWorkers_;
    std::vector<int> renderLoad_;
    SerialQueue queue_{kQueueLabel}; // last: destroyed first, before anything its deliveries touch
};

} // namespace qv
