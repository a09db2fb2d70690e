/*
 * Plays a session live: the clips inside a time range become segments, each segment gets a player
 * of its own feeding its track's chain (bus, dynamics where available, EQ, pan, master), and the
 * players start against one common base frame. Files are opened by workers into a pool; a clip
 * whose file is not there yet is left out and the run is planned again when the file lands. Seeks,
 * loop restarts, mix changes and rate changes all pass through play(), which stops the old run
 * first, so players and ramp steps belong to a single run. Timers step the fades, poll the meters
 * and watch for the end. Generation counters let late callbacks notice that their run or pool is
 * gone.
 */
#include "engine/minidaw/MiniDawEngine.h"

#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <set>

#include "engine/minidaw/MiniDawMixLaw.h"
#include "platform/core/OffMainThread.h"

namespace qv::minidaw {

namespace {

// Seconds, one day; playhead and seek positions are clamped to it.
constexpr double kMaxTimeline = 86400;
constexpr int kTimerMs = 33; // 1/30 s
// Fade steps lie 25 ms apart at 40 per second, and closer in short fades, so this timer has to
// tick faster than the other two.
constexpr int kRampTimerMs = 5;
// Frames per scheduled piece: the player takes 32-bit counts, a segment may be longer.
constexpr std::int64_t kMaxPieceFrames = std::int64_t(1) << 30;

audio::AudioFormat stereoAt(double rate) { return audio::AudioFormat::standard(rate, 2); }

// Steps of a fade ramp: about 40 per second, 4 at least, 40 at most.
int rampStepCount(double seconds) { return std::clamp(int(seconds * 40.0), 4, 40); }

// With every stage off and no make-up gain the node can stay bypassed; the thresholds and times
// are only what the unit holds until a session's settings are pushed.
MiniDawDynamics idleDynamics() {
    MiniDawDynamics d;
    d.gateOn = false;
    d.gateThreshold = -40;
    d.gateAttackMs = 0.5;
    d.gateHoldMs = 50;
    d.gateReleaseMs = 100;
    d.gateRangeDB = -80;
    d.compOn = false;
    d.compThreshold = -18;
    d.compRatio = 4;
    d.compAttackMs = 10;
    d.compReleaseMs = 100;
    d.compKneeDB = 6;
    d.makeupGainDB = 0;
    d.limiterOn = false;
    d.limiterThreshold = 0;
    d.limiterCeiling = -0.3;
    d.limiterReleaseMs = 50;
    return d;
}

// Decides whether a dynamics node may be bypassed. Make-up within 0.05 dB counts as none: 0.04 dB
// with all stages and the imaging idle still bypasses the node, 0.1 dB does not.
bool dynamicsNeedProcess(const MiniDawDynamics& d, const MiniDawImaging& imaging) {
    return d.gateOn || d.compOn || d.limiterOn || std::abs(d.makeupGainDB) > 0.05 || imaging.needsProcess();
}

} // namespace


// ---- construction ---------------------------------------------------------------------------------------

MiniDawEngine::MiniDawEngine(Options options, QObject* parent) : QObject(parent), options_(std::move(options)) {
    // A caller's factory is kept as given, and it may return nothing: ensureTrackChain() then
    // wires the bus straight to the EQ.
    if (!options_.makeDynamics)
        options_.makeDynamics = [] { return MiniDawDynamicsAudioUnit::makeNode(); };
    audio::AudioGraphEngine::Options go;
    go.hardware = options_.hardware;
    go.notifierThread = options_.notifierThread;
    go.streamReaders = 8;
    graph_ = std::make_unique<audio::AudioGraphEngine>(go);
    meterBus_.setMeters(std::vector<MiniDawDynamicsMeter>(kTracks, MiniDawDynamicsMeter::idle()));
    master_ = std::make_shared<audio::MixerNode>();
    graph_->attach(master_);
    graph_->connect(master_, graph_->mainMixerNode());
    graph_->mainMixerNode()->setOutputVolume(1.0f);
    // The rate may be reported from another thread, while followGraphRate() touches players and
    // engine state that belong to this object's thread. On that thread it runs at once, from any
    // other it is queued.
    graph_->setRateObserver([this](double) {
        if (QThread::currentThread() == thread()) {
            followGraphRate();
            return;
        }
        QMetaObject::invokeMethod(this, [this] { followGraphRate(); }, Qt::QueuedConnection);
    });
    master_->setOutputVolume(1.0f);

    endWatchTimer_.setInterval(kTimerMs);
    meterTimer_.setInterval(kTimerMs);
    rampTimer_.setInterval(kRampTimerMs);
    rampTimer_.setTimerType(Qt::PreciseTimer);
    connect(&endWatchTimer_, &QTimer::timeout, this, &MiniDawEngine::checkEndOfRun);
    connect(&meterTimer_, &QTimer::timeout, this, &MiniDawEngine::pollDynamicsMeters);
    connect(&rampTimer_, &QTimer::timeout, this, &MiniDawEngine::applyDueRampSteps);
}

MiniDawEngine::~MiniDawEngine() {
    endWatchTimer_.stop();
    meterTimer_.stop();
    rampTimer_.stop();
    graph_->stop();
}

// ---- state helpers --------------------------------------------------------------------------------------

void MiniDawEngine::setPlaying(bool playing) {
    if (isPlaying_ == playing) return;
    isPlaying_ = playing;
    emit isPlayingChanged();
}

void MiniDawEngine::setPlayheadValue(double seconds) {
    if (playhead_ == seconds) return;
    playhead_ = seconds;
    emit playheadChanged();
}

// Ignored during a run, when the position follows the render clock instead of a set value. A time
// that is not finite leaves the playhead where it is.
void MiniDawEngine::setPlayhead(double seconds) {
    if (isPlaying_ || !std::isfinite(seconds)) return;
    setPlayheadValue(std::clamp(seconds, 0.0, kMaxTimeline));
}

void MiniDawEngine::setNote(std::string note) {
    if (transportNote_ == note) return;
    transportNote_ = std::move(note);
    emit transportNoteChanged();
}

void MiniDawEngine::publishIdleMeters() {
    meterBus_.setMeters(std::vector<MiniDawDynamicsMeter>(kTracks, MiniDawDynamicsMeter::idle()));
}

// ---- graph ----------------------------------------------------------------------------------------------

audio::AudioFormat MiniDawEngine::engineWireFormat() const {
    // The rate the graph's stream is opened at (known from prepare() on).
    const double rate = graph_->sampleRate();
    // A rate of 1000 or less is taken as not known yet, and 48000 stands in for it.
    return stereoAt(rate > 1000 ? rate : 48000);
}

// True when a start can skip the wiring: all tracks have their chain, built for the chosen device
// at a known rate. Setting wiredRate_ to 0 is how other methods force the chain to be built anew.
bool MiniDawEngine::previewWireIsHot() const {
    return trackBuses_.size() == kTracks && trackEQs_.size() == kTracks && wiredDevice_ == outputDeviceID_ &&
           wiredRate_ > 1000;
}

// A full chain is left alone; a partial one is removed first, so the lists are never appended to
// twice. The lists share one index per track: a track without dynamics gets null entries in
// trackDynNodes_ and trackDynDSP_ so that the later tracks keep their places.
void MiniDawEngine::ensureTrackChain() {
    if (trackEQs_.size() == kTracks && trackBuses_.size() == kTracks) return;
    teardownTrackChain();
    const auto wire = engineWireFormat();
    audio::AudioGraphEngine::UpdateBatch batch(*graph_);
    for (int i = 0; i < kTracks; ++i) {
        auto bus = std::make_shared<audio::MixerNode>();
        auto eqUnit = std::make_shared<audio::ParametricEQ>(kEqBands);
        auto eqNode = std::make_shared<audio::EffectNode>(eqUnit);
        auto panStage = std::make_shared<MiniDawPanStage>();
        auto panNode = std::make_shared<audio::EffectNode>(panStage);
        graph_->attach(bus);
        graph_->attach(eqNode);
        graph_->attach(panNode);
        std::shared_ptr<audio::EffectNode> dynNode;
        std::shared_ptr<MiniDawDynamicsAudioUnit> dynUnit;
        if (auto made = options_.makeDynamics(); made && made->node && made->unit) {
            dynNode = made->node;
            dynUnit = made->unit;
            dynUnit->adoptWireFormat(wire); // a refusal leaves the unit at its own rate
            graph_->attach(dynNode);
            graph_->connect(bus, dynNode, wire);
            graph_->connect(dynNode, eqNode, wire);
            dynNode->setBypass(true);
        } else {
            graph_->connect(bus, eqNode, wire);
        }
        graph_->connect(eqNode, panNode, wire);
        graph_->connect(panNode, master_, wire);
        bus->setOutputVolume(1.0f);
        trackBuses_.push_back(bus);
        trackEQs_.push_back(eqNode);
        trackEQUnits_.push_back(eqUnit);
        trackPans_.push_back(panNode);
        trackPanStages_.push_back(panStage);
        trackDynNodes_.push_back(dynNode);
        trackDynDSP_.push_back(dynUnit);
        if (dynUnit) pushDynamics(i, idleDynamics());
        configureLiveEQ(i, MiniDawEQ{});
    }
    publishIdleMeters();
}

// Empties the per-track lists together, as they share their index. The nodes are collected from
// the pan stages back to the buses and detached in reverse, so the buses, which the players feed,
// go first and the pan stages last.
void MiniDawEngine::teardownTrackChain() {
    meterTimer_.stop();
    std::vector<std::shared_ptr<audio::AudioNode>> nodes;
    for (const auto& n : trackPans_) nodes.push_back(n);
    for (const auto& n : trackEQs_) nodes.push_back(n);
    for (const auto& n : trackDynNodes_)
        if (n) nodes.push_back(n);
    for (const auto& n : trackBuses_) nodes.push_back(n);
    {
        audio::AudioGraphEngine::UpdateBatch batch(*graph_);
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
            if (graph_->isAttached(**it)) graph_->detach(*it);
    }
    trackPans_.clear();
    trackPanStages_.clear();
    trackEQs_.clear();
    trackEQUnits_.clear();
    trackDynNodes_.clear();
    trackDynDSP_.clear();
    trackBuses_.clear();
}

// Fallback of startGraph() when the graph will not start with the inserts. The entries are set to
// null but the lists keep their size, so the chain still counts as complete and is not rebuilt;
// the tracks play without dynamics until the chain is next torn down.
void MiniDawEngine::removeDynamicsInserts() {
    const auto wire = engineWireFormat();
    audio::AudioGraphEngine::UpdateBatch batch(*graph_);
    for (auto& node : trackDynNodes_) {
        if (node && graph_->isAttached(*node)) graph_->detach(node);
        node.reset();
    }
    for (auto& unit : trackDynDSP_) unit.reset();
    for (std::size_t i = 0; i < trackBuses_.size() && i < trackEQs_.size(); ++i) {
        if (!graph_->isAttached(*trackBuses_[i]) || !graph_->isAttached(*trackEQs_[i])) continue;
        graph_->disconnectNodeOutput(trackBuses_[i]);
        graph_->connect(trackBuses_[i], trackEQs_[i], wire);
    }
}

// Gets the chain ready for the chosen output. The device has to be set and prepared before the
// format is read, since the wire rate follows the device; a chain built before that would carry
// the old rate.
void MiniDawEngine::wireOutput() {
    if (previewWireIsHot()) return;
    if (graph_->isRunning()) graph_->stop();
    std::optional<audiohw::DeviceId> device = outputDeviceID_;
    if (!device && options_.hardware) device = options_.hardware->defaultOutputDevice();
    if (device && graph_->outputNode()->device() != device)
        graph_->outputNode()->setDevice(*device); // on failure the graph keeps its output
    graph_->prepare(); // learns the device's rate; a failure shows when the start fails
    const double rate = engineWireFormat().sampleRate();
    if (trackBuses_.size() == kTracks && trackEQs_.size() == kTracks && wiredDevice_ == outputDeviceID_ &&
        std::abs(wiredRate_ - rate) < 1.0)
        return;
    // Connections carry their format from the time they are made, so a new rate means building all
    // of them again.
    teardownTrackChain();
    ensureTrackChain();
    wiredRate_ = engineWireFormat().sampleRate();
    wiredDevice_ = outputDeviceID_;
}

// Ends the players of a run. Ramp steps hold indices into players_ and have to go along with them,
// or a later tick would reach a player that is no longer there.
void MiniDawEngine::releasePlayers() {
    for (const auto& p : players_) p->stop();
    {
        audio::AudioGraphEngine::UpdateBatch batch(*graph_);
        for (const auto& p : players_)
            if (graph_->isAttached(*p)) graph_->detach(p);
    }
    players_.clear();
    playerTrack_.clear();
    // Borrowed files go back to the pool, so the next run starts without opening them again. A
    // path borrowed by two segments then has two idle files.
    for (auto& [path, file] : borrowedFiles_) filePool_[path].push_back(std::move(file));
    borrowedFiles_.clear();
    rampSteps_.clear();
    nextRamp_ = 0;
    rampTimer_.stop();
}

// Lets go of everything a run or a warm-up built up. stop() comes first because it returns the
// borrowed files to the pool, which is emptied after it.
void MiniDawEngine::releaseResources() {
    stop();
    teardownTrackChain();
    filePool_.clear();
    fileMeta_.clear();
    warming_.clear();
    unopenable_.clear();
    // Openings still under way carry the old number, so their files are dropped when they arrive
    // instead of refilling the emptied pool.
    ++warmGeneration_;
    graph_->stop();
    wiredRate_ = 0;
    wiredDevice_.reset();
    setPlayheadValue(0);
    runOriginTimeline_ = 0;
    liveEQSession_.reset();
    segments_.clear();
}

// ---- file pool ------------------------------------------------------------------------------------------

std::shared_ptr<audio::AudioFile> MiniDawEngine::borrowFile(const std::string& path) {
    // Each segment takes a file object of its own. With one idle object and two clips on the same
    // path, the first clip gets it and the second asks for another opening; when that lands the
    // run is planned again, with both objects in the pool.
    const auto it = filePool_.find(path);
    if (it == filePool_.end() || it->second.empty()) {
        awaitOpening(path);
        return nullptr;
    }
    auto file = std::move(it->second.back());
    it->second.pop_back();
    borrowedFiles_.emplace_back(path, file);
    return file;
}

void MiniDawEngine::awaitOpening(const std::string& path) {
    // A file that failed is not asked for again by the replanning its own failure sets off;
    // otherwise planning and opening would chase each other without end.
    if (unopenable_.count(path)) return;
    // Marked as awaited even when a warm-up of the same path is already running: no second opening
    // is queued then, but the landing still brings the clip into the run.
    awaited_.insert(path);
    // A run waits for this one: it is opened ahead of the warm-ups on its share.
    if (warming_.insert(path).second) openForPool(path, ShareWork::kUrgent);
}

void MiniDawEngine::joinOpenedClips() {
    // Without a run that is on, an opened file just stays in the pool.
    if (!isPlaying_ || !liveEQSession_) return;
    // Planned anew from where the run is (its start while nothing sounds), as a loop restart is: the
    // level changes made meanwhile are kept.
    const MiniDawSession session = *liveEQSession_;
    // A run still waiting in silence has no clock position, so it begins at its origin, which a
    // seek may have moved meanwhile.
    const double from = started_ ? displayPlayhead() : runOriginTimeline_;
    // Tells play() that this is the same run, so it keeps the live level changes and the list of
    // files that failed. The session was copied above because play() overwrites liveEQSession_
    // while it still reads its argument.
    joining_ = true;
    play(session, from, runEndTimeline_, std::nullopt);
    joining_ = false;
}

void MiniDawEngine::followGraphRate() {
    // A wired rate of 0 means there is no wiring to follow, and a difference below 1 Hz counts as
    // the same rate. A change from 48000 to 44100 goes on.
    if (wiredRate_ <= 1000 || std::abs(wiredRate_ - graph_->sampleRate()) < 1.0) return;
    wiredRate_ = 0; // the next start wires the chain anew
    if (!(isPlaying_ && started_ && liveEQSession_)) return;
    // The players were made for the old rate and would play at the wrong speed: silent now, and the run
    // is planned again from here once the stream runs (not from in here, where it is still starting).
    const double from = displayPlayhead();
    for (const auto& p : players_) p->stop();
    QMetaObject::invokeMethod(
        this,
        [this, from, generation = playGen_] {
            if (generation != playGen_ || !liveEQSession_) return; // stopped or started anew meanwhile
            const MiniDawSession session = *liveEQSession_;
            joining_ = true; // level changes made during the run are kept
            play(session, from, runEndTimeline_, std::nullopt);
            joining_ = false;
        },
        Qt::QueuedConnection);
}

// Both are needed: while all file objects of a path are lent to players its length and rate stay
// known, but nothing is idle.
bool MiniDawEngine::hasIdleFile(const std::string& path) const { return fileMeta_.count(path) && pooledFiles(path) > 0; }

int MiniDawEngine::pooledFiles(const std::string& path) const {
    const auto it = filePool_.find(path);
    return it == filePool_.end() ? 0 : int(it->second.size());
}

// A path named twice is opened once, since warming_ accepts it only the first time until its
// opening has ended.
void MiniDawEngine::warmMedia(const std::vector<std::string>& paths) {
    // What exists is asked on the file's share, as the file is opened.
    for (const auto& p : paths)
        if (!p.empty() && !hasIdleFile(p) && warming_.insert(p).second) openForPool(p);
}

void MiniDawEngine::openForPool(const std::string& path, int priority) {
    // Each file on the threads of its own share: one on a disk that stopped answering holds up no other.
    offMainThreadFor(
        path, this,
        [path]() -> std::shared_ptr<audio::AudioFile> {
            // A missing file comes back as null, which warmed() treats like one that cannot be
            // used. The worker part captures the path alone and touches no engine state.
            std::error_code ec;
            if (!std::filesystem::exists(path, ec)) return nullptr;
            return audio::AudioFile::openForReading(path);
        },
        [this, path, generation = warmGeneration_](std::shared_ptr<audio::AudioFile> file) {
            if (generation != warmGeneration_) return; // the pool was emptied meanwhile
            warmed(path, std::move(file));
        },
        priority);
}

// Takes in the result of an opening. The path leaves warming_ whatever the result, so that it can
// be asked for again later.
void MiniDawEngine::warmed(const std::string& path, std::shared_ptr<audio::AudioFile> file) {
    warming_.erase(path);
    // One idle file per path is kept: a run may have given one back meanwhile.
    bool usable = false;
    if (file) {
        ++fileOpens_;
        const auto frames = file->length();
        const double rate = file->processingFormat().sampleRate();
        usable = frames > 0 && rate > 0;
        // An opened file that finds an idle one in its place is let go, yet it still counts as
        // usable for a waiting run.
        if (usable && !hasIdleFile(path)) {
            fileMeta_[path] = FileMeta{frames, rate};
            filePool_[path].push_back(std::move(file));
        }
    }
    // Only a path that a run waits for sets off replanning; a plain warm-up does not disturb
    // playback. A failed file replans too: if nothing else is awaited, the silent run then ends
    // with its note instead of waiting for good.
    if (awaited_.erase(path)) {
        if (!usable) unopenable_.insert(path); // not waited for again until the next start
        joinOpenedClips();
    }
}

// ---- live mix -------------------------------------------------------------------------------------------

void MiniDawEngine::configureLiveEQ(int index, const MiniDawEQ& settings) {
    // Sets one track's EQ from a normalised copy of its settings. A band within 0.05 dB of zero is
    // bypassed, and the whole node is bypassed when every band is: gains of 0.04 and 3 dB leave
    // the first band out and the node working.
    auto& unit = *trackEQUnits_[std::size_t(index)];
    MiniDawEQ eq = settings;
    eq.normalize();
    unit.setGlobalGain(0);
    bool allBypassed = true;
    const int bands = std::min(unit.numberOfBands(), kEqBands);
    for (int j = 0; j < bands; ++j) {
        // A gain list shorter than the band count reads as 0 dB for the rest.
        const double g = std::size_t(j) < eq.gainsDB.size() ? eq.gainsDB[std::size_t(j)] : 0.0;
        auto& band = unit.band(j);
        band.setFilterType(audio::EQFilterType::parametric);
        band.setFrequency(float(MiniDawConstants::eqFreqHz[std::size_t(j)]));
        band.setBandwidth(1.0f);
        const bool bypass = !eq.enabled || std::abs(g) < 0.05;
        band.setBypass(bypass);
        band.setGain(bypass ? 0.0f : float(std::clamp(g, -24.0, 24.0)));
        allBypassed = allBypassed && bypass;
    }
    // Bands beyond the editor's own are held off, so they cannot add to the sound.
    for (int j = bands; j < unit.numberOfBands(); ++j) {
        unit.band(j).setBypass(true);
        unit.band(j).setGain(0);
    }
    trackEQs_[std::size_t(index)]->setBypass(allBypassed);
}

// Reads both settings back from the unit, so dynamics and imaging may be pushed in either order
// and neither switches off a node that the other one needs.
void MiniDawEngine::setDynamicsBypassByRule(int index) {
    auto& unit = *trackDynDSP_[std::size_t(index)];
    trackDynNodes_[std::size_t(index)]->setBypass(!dynamicsNeedProcess(unit.dynamics(), unit.imaging()));
}

void MiniDawEngine::pushDynamics(int index, const MiniDawDynamics& dynamics) {
    trackDynDSP_[std::size_t(index)]->applyDynamics(dynamics);
    setDynamicsBypassByRule(index);
}

void MiniDawEngine::pushImaging(int index, const MiniDawImaging& imaging) {
    trackDynDSP_[std::size_t(index)]->setImaging(imaging);
    setDynamicsBypassByRule(index);
}

namespace {
// The track in the stored session copy, or null when there is none. Loop restarts, joins and rate
// changes play that copy, so a live edit has to be written into it to outlast them.
MiniDawTrack* liveTrack(std::optional<MiniDawSession>& session, int index) {
    if (!session || index < 0 || std::size_t(index) >= session->tracks.size()) return nullptr;
    return &session->tracks[std::size_t(index)];
}
} // namespace

void MiniDawEngine::setTrackEQ(int index, const MiniDawEQ& eq) {
    if (auto* t = liveTrack(liveEQSession_, index)) t->eq = eq;
    if (index >= 0 && std::size_t(index) < trackEQs_.size()) configureLiveEQ(index, eq);
}

// A track without a dynamics unit takes the change only in the session copy.
void MiniDawEngine::setTrackDynamics(int index, const MiniDawDynamics& dynamics) {
    if (auto* t = liveTrack(liveEQSession_, index)) t->dynamics = dynamics;
    if (dynamicsUnit(index)) pushDynamics(index, dynamics);
}

void MiniDawEngine::setTrackImaging(int index, const MiniDawImaging& imaging) {
    if (auto* t = liveTrack(liveEQSession_, index)) t->imaging = imaging;
    if (dynamicsUnit(index)) pushImaging(index, imaging);
}

// The stage is moved only while players exist; before a start applySessionToChain() sets every pan
// stage from the session being played.
void MiniDawEngine::setTrackPan(int index, double pan) {
    const double p = clampPan(pan);
    if (auto* t = liveTrack(liveEQSession_, index)) t->pan = p;
    if (index >= 0 && std::size_t(index) < trackPanStages_.size() && !players_.empty())
        trackPanStages_[std::size_t(index)]->setPan(p);
}

// Changes a sounding track's level by a ratio. The product is also kept in liveScale_, so a loop
// restart or join plans its segments at the same level: factors of 0.5 and 0.5 on a segment
// planned at 0.8 give a scale of 0.25 and a volume of 0.2. A negative factor or one that is not
// finite is ignored.
void MiniDawEngine::scaleTrackPlayers(int index, float factor) {
    if (!std::isfinite(factor) || factor < 0) return;
    if (index >= 0 && index < kTracks && !players_.empty()) liveScale_[index] *= factor;
    for (std::size_t i = 0; i < players_.size(); ++i)
        if (playerTrack_[i] == index) players_[i]->setVolume(players_[i]->volume() * factor);
    // Ramp steps still to come carry the new level too.
    for (std::size_t k = nextRamp_; k < rampSteps_.size(); ++k)
        if (playerTrack_[std::size_t(rampSteps_[k].player)] == index) rampSteps_[k].volume *= factor;
}

// Builds the chain when it is not there and stores the whole session as the one that restarts will
// play. Chain tracks the session does not have are bypassed.
void MiniDawEngine::applyLiveEQ(const MiniDawSession& session) {
    if (trackEQs_.size() != kTracks) ensureTrackChain();
    liveEQSession_ = session;
    for (std::size_t i = 0; i < trackEQs_.size(); ++i) {
        if (i < session.tracks.size())
            configureLiveEQ(int(i), session.tracks[i].eq);
        else
            trackEQs_[i]->setBypass(true);
    }
}

void MiniDawEngine::applyLiveDynamics(const MiniDawSession& session) {
    if (trackDynDSP_.size() != kTracks) ensureTrackChain();
    liveEQSession_ = session;
    for (std::size_t i = 0; i < trackDynDSP_.size(); ++i) {
        if (!trackDynDSP_[i]) continue;
        if (i < session.tracks.size())
            pushDynamics(int(i), session.tracks[i].dynamics);
        else
            trackDynNodes_[i]->setBypass(true);
    }
}

// Unlike the EQ and dynamics calls this one builds no chain; with none there it only stores the
// session.
void MiniDawEngine::applyLiveImaging(const MiniDawSession& session) {
    liveEQSession_ = session;
    for (std::size_t i = 0; i < trackDynDSP_.size() && i < session.tracks.size(); ++i)
        if (trackDynDSP_[i]) pushImaging(int(i), session.tracks[i].imaging);
}

MiniDawDynamicsAudioUnit* MiniDawEngine::dynamicsUnit(int index) const {
    if (index < 0 || std::size_t(index) >= trackDynDSP_.size()) return nullptr;
    return trackDynDSP_[std::size_t(index)].get();
}
audio::EffectNode* MiniDawEngine::dynamicsNode(int index) const {
    if (index < 0 || std::size_t(index) >= trackDynNodes_.size()) return nullptr;
    return trackDynNodes_[std::size_t(index)].get();
}
audio::EffectNode* MiniDawEngine::eqNode(int index) const {
    if (index < 0 || std::size_t(index) >= trackEQs_.size()) return nullptr;
    return trackEQs_[std::size_t(index)].get();
}
audio::ParametricEQ* MiniDawEngine::eq(int index) const {
    if (index < 0 || std::size_t(index) >= trackEQUnits_.size()) return nullptr;
    return trackEQUnits_[std::size_t(index)].get();
}
MiniDawPanStage* MiniDawEngine::panStage(int index) const {
    if (index < 0 || std::size_t(index) >= trackPanStages_.size()) return nullptr;
    return trackPanStages_[std::size_t(index)].get();
}

// ---- transport ------------------------------------------------------------------------------------------

void MiniDawEngine::play(const MiniDawSession& session, double from, std::optional<double> until,
                         std::optional<bool> loop) {
    if (!std::isfinite(from)) from = 0;
    // Without a value the loop state and its start stay as they were, which is what seeks, joins
    // and mix changes pass. True makes this start the point to loop back to; false ends looping.
    if (!loop) {
        const bool keep = loopEnabled_;
        stop();
        loopEnabled_ = keep;
    } else if (*loop) {
        const double start = std::max(from, 0.0);
        stop();
        loopEnabled_ = true;
        loopStart_ = start;
    } else {
        stop();
        loopEnabled_ = false;
    }
    setNote("");
    // A loop restart or join continues the same run. Any other call, a seek or reapplyMix()
    // included, starts with scales of 1 and gives files that failed before another try.
    if (!loopRestart_ && !joining_) {
        std::fill(std::begin(liveScale_), std::end(liveScale_), 1.0f);
        unopenable_.clear();
    }
    double end = 0;
    // Without a usable end the run reaches to the latest of the content's end plus 0.05 s, the
    // export end and 0.25 s past the start. From 10 s in a session whose content and export both
    // end at 8 s, it ends at 10.25 s.
    if (until && std::isfinite(*until))
        end = *until;
    else
        end = std::max({session.contentEnd() + 0.05, session.resolvedExportEnd(), from + 0.25});
    end = std::max(end, from + 0.05);
    const double start = std::max(from, 0.0);
    runOriginTimeline_ = start;
    runEndTimeline_ = end;
    setPlayheadValue(start);
    ++playGen_;
    armBlueprints(buildStreamBlueprints(session, start, end), start, &session);
}

// Turns a render clock frame into a time on the session's timeline. With an origin of 5 s, base
// frame 1440 and 48000 Hz, frame 25440 is 24000 frames in and gives 5.5 s. During the lead before
// the base frame the origin is shown, and the result never passes the end of the run.
double MiniDawEngine::displayPlayheadAtFrame(std::int64_t frame) const {
    if (!(isPlaying_ && started_)) return playhead_;
    if (frame < baseFrame_) return runOriginTimeline_;
    const double t = runOriginTimeline_ + double(frame - baseFrame_) / baseRate_;
    return std::min(std::max(t, 0.0), runEndTimeline_);
}

// Gives 0 until the graph has a valid render time. startTogether() falls back to 0 as well, so the
// base frame and this clock count from the same point.
std::int64_t MiniDawEngine::renderClockFrame() const {
    const auto t = graph_->lastRenderTime();
    return t && t->isSampleTimeValid() ? t->sampleTime : 0;
}

double MiniDawEngine::displayPlayhead() const { return displayPlayheadAtFrame(renderClockFrame()); }

// Ends the run but leaves the graph itself running, so a following start finds it ready.
void MiniDawEngine::stop() {
    // Has to come before started_ is cleared, because displayPlayhead() reads the clock only for a
    // started run.
    if (isPlaying_ && started_) setPlayheadValue(displayPlayhead());
    ++playGen_;
    // A file that lands after this goes to the pool and no longer brings playback back.
    awaited_.clear();
    endWatchTimer_.stop();
    meterTimer_.stop();
    releasePlayers();
    started_ = false;
    setPlaying(false);
    publishIdleMeters();
}

// A sounding run is planned again from the new time, its end kept or moved to at least 0.05 s past
// that time. A time that is not finite becomes 0.
void MiniDawEngine::seekPlaying(const MiniDawSession& session, double time) {
    const double t = std::isfinite(time) ? std::clamp(time, 0.0, kMaxTimeline) : 0.0;
    if (isPlaying_ && started_) {
        play(session, t, std::max(runEndTimeline_, t + 0.05), std::nullopt);
    } else {
        // Stopped, or waiting for files: only the position moves. joinOpenedClips() starts a
        // waiting run at this origin.
        setPlayheadValue(t);
        runOriginTimeline_ = t;
    }
}

// Plans the run again from where it is, with its end and loop state kept. The live scales return
// to 1, so the levels come from the given session alone.
void MiniDawEngine::reapplyMix(const MiniDawSession& session) {
    if (!isPlaying_) return;
    play(session, displayPlayhead(), runEndTimeline_, std::nullopt);
}

void MiniDawEngine::checkEndOfRun() {
    if (!(isPlaying_ && started_)) return;
    const std::int64_t now = renderClockFrame();
    const double position = runOriginTimeline_ + double(now - baseFrame_) / baseRate_;
    // The 20 ms of tolerance lets a tick just ahead of the end close the run instead of leaving it
    // to the next tick 33 ms later: with an end at 10 s, any tick from 9.98 s on counts.
    if (position < runEndTimeline_ - 0.02) return;
    // A loop of 0.05 s or less is not repeated and finishes like a plain run, since it would
    // restart on nearly every tick.
    if (loopEnabled_ && liveEQSession_ && runEndTimeline_ - loopStart_ > 0.05) {
        const MiniDawSession session = *liveEQSession_;
        loopRestart_ = true;
        play(session, loopStart_, runEndTimeline_, true);
        loopRestart_ = false;
    } else {
        finishPlayback();
    }
}

// Unlike stop(), this puts the playhead on the planned end and not on the clock's reading, which
// may still be a little short of it.
void MiniDawEngine::finishPlayback() {
    endWatchTimer_.stop();
    meterTimer_.stop();
    releasePlayers();
    started_ = false;
    setPlaying(false);
    setPlayheadValue(runEndTimeline_);
    publishIdleMeters();
}

void MiniDawEngine::applyDueRampSteps() {
    const std::int64_t now = renderClockFrame();
    // Takes all steps that are due, not just one, so after a late tick the level is where the fade
    // should be by now. This relies on planFades() having sorted the steps by frame.
    while (nextRamp_ < rampSteps_.size() && rampSteps_[nextRamp_].frame <= now) {
        const auto& step = rampSteps_[nextRamp_++];
        players_[std::size_t(step.player)]->setVolume(step.volume);
    }
    if (nextRamp_ >= rampSteps_.size()) rampTimer_.stop();
}

void MiniDawEngine::pollDynamicsMeters() {
    if (!isPlaying_ || trackDynDSP_.empty()) return;
    std::vector<MiniDawDynamicsMeter> meters(kTracks, MiniDawDynamicsMeter::idle());
    for (std::size_t i = 0; i < std::min<std::size_t>(kTracks, trackDynDSP_.size()); ++i) {
        const auto& unit = trackDynDSP_[i];
        // A missing or bypassed unit shows the idle meter, not the last values it measured.
        if (!unit || trackDynNodes_[i]->bypass()) continue;
        MiniDawDynamicsMeter m = unit->meter();
        const auto settings = unit->dynamics();
        m.gateEnabled = settings.gateOn;
        m.compEnabled = settings.compOn;
        meters[i] = m;
    }
    meterBus_.setMeters(meters);
}

// ---- planning -------------------------------------------------------------------------------------------

std::vector<MiniDawEngine::Segment> MiniDawEngine::buildStreamBlueprints(const MiniDawSession& session,
                                                                          double absStart, double absEnd) {
    // Makes at most one segment from each clip that sounds within the range. For a clip at 10 s
    // lasting 8 s with a source offset of 2 s, played from 12 s to beyond its end at 48000 Hz: the
    // offset is 2 s, the source position 4 s, so it starts at frame 192000 and runs 288000 frames
    // without delay.
    std::vector<Segment> out;
    for (std::size_t ti = 0; ti < session.tracks.size(); ++ti) {
        const auto& track = session.tracks[ti];
        if (!trackSounds(session, track)) continue;
        const float level = trackLevel(track);
        for (const auto& clip : track.clips) {
            if (clip.filePath.empty()) continue;
            const double clipEnd = clip.timelineStart + clip.duration;
            const double segStart = std::max(clip.timelineStart, absStart);
            const double segEnd = std::min(clipEnd, absEnd);
            // An overlap of 5 ms or less is left out. Written as a negation so that a time that is
            // not a number fails the test as well.
            if (!(segEnd > segStart + 0.005)) continue;
            const auto meta = fileMeta_.find(clip.filePath);
            if (meta == fileMeta_.end()) {
                awaitOpening(clip.filePath); // its length is known once a worker has opened it
                continue;
            }
            const std::int64_t n = meta->second.frames;
            const double r = meta->second.sampleRate;
            if (n < 1 || !(r > 0)) continue;
            const double offset = segStart - clip.timelineStart;
            double source = offset + clip.sourceOffset;
            if (clip.loop) {
                // Only the part after the source offset loops. A 10 s file with an offset of 2 s
                // loops over 8 s, so 19 s into the clip the source position is 2 + 3 = 5 s. The
                // 0.05 s minimum keeps fmod from dividing by zero when the offset reaches the
                // file's end.
                const double loopLength =
                    std::max(double(n) / r - std::max(clip.sourceOffset, 0.0), 0.05);
                source = clip.sourceOffset + std::fmod(std::max(offset, 0.0), loopLength);
            }
            const auto startFrame = std::max<std::int64_t>(std::llround(source * r), 0);
            if (startFrame >= n) continue;
            // Counted in the file's own frames and cut to what the file still holds after the
            // start frame, so a clip drawn longer than its audio ends early.
            const std::int64_t frameCount =
                std::min(std::max<std::int64_t>(std::llround((segEnd - segStart) * r), 1), n - startFrame);
            if (frameCount < 64) continue;
            Segment b;
            b.trackIndex = int(ti);
            b.path = clip.filePath;
            b.startFrame = startFrame;
            b.frameCount = frameCount;
            b.volume = segmentVolume(clip, level);
            // The level changes made during this run, which the session's own levels do not
            // contain; the product is held between 0 and 2.
            if (ti < std::size_t(kTracks)) b.volume = std::clamp(b.volume * liveScale_[ti], 0.0f, 2.0f);
            b.fileRate = r;
            b.segmentDurationSec = double(frameCount) / r;
            // Starting inside a fade picks it up midway: 0.5 s into a 2 s fade the level begins at
            // 0.25 and 1.5 s of ramp remain. The limit of 0.49 of the segment, used for both
            // fades, keeps them from overlapping in a short one.
            if (offset < clip.fadeIn && clip.fadeIn >= 0.001) {
                b.fadeInStartLevel = float(std::clamp(offset / clip.fadeIn, 0.0, 1.0));
                b.fadeInSec = std::max(std::min(0.49 * b.segmentDurationSec, clip.fadeIn - offset), 0.0);
            }
            if (clip.fadeOut >= 0.001) {
                // The fade belongs to the clip's end, not the segment's. A clip ending at 18 s
                // with a 1 s fade has it from 17 s on, so a run that ends at 16 s gets none.
                const double fadeStart = clipEnd - clip.fadeOut;
                if (segEnd > fadeStart + 0.001)
                    b.fadeOutSec =
                        std::max(std::min(0.49 * b.segmentDurationSec, segEnd - std::max(segStart, fadeStart)), 0.0);
            }
            b.delaySec = std::max(segStart - absStart, 0.0);
            out.push_back(std::move(b));
        }
    }
    return out;
}

void MiniDawEngine::armBlueprints(const std::vector<Segment>& blueprints, double absStart,
                                  const MiniDawSession* session) {
    // Turns a plan into sound. The order matters: the chain is wired and set before players
    // connect to it, the graph runs before segments are queued, and the clock is read only after
    // that. The fades come last, as they need the base frame.
    segments_.clear();
    if (blueprints.empty()) {
        setPlayheadValue(absStart);
        // An empty plan may only mean that the files are still being opened; the run then stays on
        // in silence and no note is set.
        if (awaitForFiles(session)) return;
        setPlaying(false);
        setNote("Nothing under the playhead");
        return;
    }
    // Read before wireOutput(), which leaves the wire hot and would hide that it was built just
    // now.
    const bool wasHot = previewWireIsHot();
    wireOutput();
    if (session) applySessionToChain(*session);

    std::vector<ArmedSegment> armed = attachPlayers(blueprints);
    if (armed.empty()) {
        setPlayheadValue(absStart);
        if (awaitForFiles(session)) return;
        setPlaying(false);
        setNote("Could not open the audio under the playhead");
        return;
    }
    // On failure startGraph() has already set the note, stopped the run and removed the chain.
    if (!startGraph(wasHot)) return;
    queueSegments(armed);
    // Every segment was refused. stop() returns the borrowed files, and the playhead is set after
    // it.
    if (armed.empty()) {
        stop();
        setPlayheadValue(absStart);
        setNote("Could not open the audio under the playhead");
        return;
    }
    const double rate = startTogether(armed);
    planFades(armed, rate);

    // Set only now that the base frame and rate are valid, because the playhead and the end check
    // calculate with both once this is true.
    started_ = true;
    setPlaying(true);
    setPlayheadValue(absStart);
    endWatchTimer_.start();
    meterTimer_.start();
}

bool MiniDawEngine::awaitForFiles(const MiniDawSession* session) {
    // Nothing can sound yet but files are on their way: the run is on, silent, and starts once they land.
    if (awaited_.empty() || !session) return false;
    // joinOpenedClips() plays this copy once a file lands. started_ stays false until then, so the
    // playhead rests at the start.
    liveEQSession_ = *session;
    setPlaying(true);
    return true;
}

// Brings the chain to the session's settings before the new players are attached, so their first
// sound already has the right mix. Pan stages beyond the session's tracks go to the centre.
void MiniDawEngine::applySessionToChain(const MiniDawSession& session) {
    applyLiveEQ(session);
    applyLiveDynamics(session);
    applyLiveImaging(session);
    for (const auto& unit : trackDynDSP_)
        if (unit) unit->reset();
    for (std::size_t i = 0; i < trackPanStages_.size(); ++i)
        trackPanStages_[i]->setPan(i < session.tracks.size() ? session.tracks[i].pan : 0.0);
}

// Makes one player per segment whose file can be borrowed. The result, players_ and playerTrack_
// share their index, and each entry points into the given blueprints, which have to outlive it.
std::vector<MiniDawEngine::ArmedSegment> MiniDawEngine::attachPlayers(const std::vector<Segment>& blueprints) {
    std::vector<ArmedSegment> pending;
    const auto wire = engineWireFormat();
    {
        audio::AudioGraphEngine::UpdateBatch batch(*graph_);
        for (const auto& b : blueprints) {
            auto file = borrowFile(b.path);
            if (!file) continue;
            auto player = std::make_shared<audio::PlayerNode>();
            graph_->attach(player);
            // A session track beyond the last bus plays through the last bus.
            const int track =
                trackBuses_.empty() ? 0 : std::clamp(b.trackIndex, 0, int(trackBuses_.size()) - 1);
            if (std::size_t(track) < trackBuses_.size())
                graph_->connect(player, trackBuses_[std::size_t(track)], wire);
            else
                graph_->connect(player, master_, wire);
            players_.push_back(player);
            playerTrack_.push_back(track);
            // Pan is the track's pan stage (the bounce's law); the player stays centred, where its own
            // balance passes both sides at unity.
            player->setPan(0);
            // The player begins at the fade's starting level; at full volume its first moments
            // would be heard loud before the first ramp step arrives.
            player->setVolume(b.volume * b.fadeInStartLevel);
            pending.push_back({player, file, &b});
        }
    }
    return pending;
}

// Starts the graph unless it runs already. After a failure it tries once more without the dynamics
// inserts, trading the dynamics for playback. If that fails too, the run and chain are cleared and
// wiredRate_ is zeroed, so the next attempt wires everything anew.
bool MiniDawEngine::startGraph(bool wasHot) {
    if (graph_->isRunning()) return true;
    if (!wasHot) graph_->prepare();
    auto status = graph_->start();
    if (status != audiohw::kOk) {
        removeDynamicsInserts();
        graph_->prepare();
        status = graph_->start();
    }
    if (status != audiohw::kOk) {
        const std::string description = audio::AudioGraphEngine::describeStatus(status);
        setNote(description.empty() ? "Playback didn't start" : "Playback didn't start · " + description);
        stop();
        teardownTrackChain();
        wiredRate_ = 0;
        if (graph_->isRunning()) graph_->stop();
        return false;
    }
    return true;
}

void MiniDawEngine::queueSegments(std::vector<ArmedSegment>& pending) {
    // Queue every segment first (the first part of each file is read here), so that the clock is read
    // right before the starts are sent. Longer than the player's 32-bit counts: consecutive pieces.
    std::size_t kept = 0;
    // Drops refused segments and closes the gaps in all three lists alike: when the second of
    // three is refused, the third moves to index 1 everywhere. The ramp steps planned later depend
    // on these indices matching.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const Segment& b = *pending[i].blueprint;
        bool queued = true;
        // A segment of 2.5 times the piece limit is queued as two full pieces and a half one, each
        // starting where the one before ended. One refused piece rejects the whole segment.
        for (std::int64_t at = b.startFrame, left = b.frameCount; left > 0 && queued;) {
            const std::int64_t piece = std::min(left, kMaxPieceFrames);
            queued = pending[i].player->scheduleSegment(pending[i].file, at, std::uint32_t(piece));
            at += piece;
            left -= piece;
        }
        if (!queued) {
            graph_->detach(pending[i].player);
            continue;
        }
        pending[kept] = pending[i];
        players_[kept] = players_[i];
        playerTrack_[kept] = playerTrack_[i];
        ++kept;
    }
    pending.resize(kept);
    players_.resize(kept);
    playerTrack_.resize(kept);
}

double MiniDawEngine::startTogether(const std::vector<ArmedSegment>& pending) {
    // One base frame for every segment, far enough ahead that none of them starts late: a start in a
    // block already rendered would begin at the next block and lose its alignment with the others.
    const double rate = graph_->sampleRate() > 1000 ? graph_->sampleRate() : 48000;
    // At 48000 Hz the lead is 1440 frames. A device buffer of 1024 frames raises it to 2048, two
    // buffers; one of 512 leaves it at 1440.
    std::int64_t lead = std::llround(0.03 * rate);
    if (options_.hardware && graph_->outputNode()->device())
        if (auto info = options_.hardware->deviceInfo(*graph_->outputNode()->device()))
            lead = std::max<std::int64_t>(lead, 2 * std::int64_t(info->bufferFrameSize));
    const auto last = graph_->lastRenderTime();
    baseFrame_ = (last && last->isSampleTimeValid() ? last->sampleTime : 0) + lead;
    baseRate_ = rate;
    // Delays are converted at the graph's rate, not the file's: 0.5 s at 48000 Hz starts 24000
    // frames after the base frame.
    for (std::size_t i = 0; i < pending.size(); ++i)
        pending[i].player->playAt(
            audio::AudioTime::atSampleTime(baseFrame_ + std::llround(pending[i].blueprint->delaySec * rate), rate));
    return rate;
}

// Lays out all volume steps of the run in render clock frames and keeps a record of each armed
// segment in segments_, with the track and start frame it really got.
void MiniDawEngine::planFades(const std::vector<ArmedSegment>& pending, double rate) {
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const auto& p = pending[i];
        const Segment& b = *p.blueprint;
        Segment s = b;
        s.trackIndex = playerTrack_[i];
        s.startAt = baseFrame_ + std::llround(b.delaySec * rate);
        auto frameAfter = [&](double seconds) { return baseFrame_ + std::llround(seconds * rate); };
        const float g = b.fadeInStartLevel;
        // Steps begin at 1 because the player already has the starting level. For 1.5 s from level
        // 0.25 there are 40 steps, 37.5 ms apart, and step 20 sets 0.25 + 0.75 × 0.5 = 0.625 of
        // the volume.
        if (b.fadeInSec > 0.001 && g < 0.999f) {
            const int n = rampStepCount(b.fadeInSec);
            s.fadeInSteps = n;
            for (int k = 1; k <= n; ++k)
                rampSteps_.push_back({frameAfter(b.delaySec + k * b.fadeInSec / n), int(i),
                                      b.volume * (g + (1.0f - g) * float(k) / float(n))});
        }
        // This ramp includes step 0, which puts the player at its full volume as the fade begins,
        // hence one step more than the fade-in has. The last step sets 0.
        if (b.fadeOutSec > 0.001 && b.fadeOutSec < b.segmentDurationSec) {
            const int n = rampStepCount(b.fadeOutSec);
            s.fadeOutSteps = n + 1;
            const double t0 = b.delaySec + std::max(b.segmentDurationSec - b.fadeOutSec, 0.0);
            for (int k = 0; k <= n; ++k)
                rampSteps_.push_back({frameAfter(t0 + k * b.fadeOutSec / n), int(i),
                                      b.volume * std::max(1.0f - float(k) / float(n), 0.0f)});
        }
        segments_.push_back(std::move(s));
    }
    // Steps were added segment by segment, but applyDueRampSteps() walks them once from front to
    // back and needs them by frame. The stable sort keeps steps on the same frame in the order
    // they were planned.
    std::stable_sort(rampSteps_.begin(), rampSteps_.end(),
                     [](const RampStep& a, const RampStep& b) { return a.frame < b.frame; });
    nextRamp_ = 0;
    if (!rampSteps_.empty()) rampTimer_.start();
}

} // namespace qv::minidaw
