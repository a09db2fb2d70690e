// Construction, master volume, graph start, voice pools, housekeeping and tear-down.
#include "engine/AudioEngine.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <iostream>
#include <utility>

#include "engine/core/ApplicationStateRelay.h"
#include "engine/decode/DecodedAudioCache.h"
#include "engine/decode/FireLookupMemo.h"
#include "engine/meters/MasterMeters.h"
#include "engine/meters/MiniDawDynamicsAudioUnit.h"
#include "platform/audio/AudioGraphEngine.h"
#include "platform/audio/EffectNode.h"
#include "platform/audio/MixerNode.h"
#include "platform/audio/ParametricEQ.h"
#include "platform/audio/PlayerNode.h"
#include "platform/audio/Reverb.h"
#include "platform/audio/VariableRateNode.h"

namespace qv {

namespace {

// Gives the rate of the main mixer's output format, or the engine's own rate when the mixer has no
// format yet.
double workingRate(const audio::AudioGraphEngine& engine) {
    const double rate = engine.mainMixerNode()->outputFormat() ? engine.mainMixerNode()->outputFormat()->sampleRate()
                                                               : engine.sampleRate();
    // A rate of 1000 or less counts as no usable rate: 0 becomes 44100, while 48000 passes
    // unchanged.
    return rate > 1000 ? rate : 44100;
}

} // namespace

// The cast is unchecked, so the node in `eq` must hold a ParametricEQ, as buildPool makes it. The
// same goes for the three accessors below and their own nodes.
audio::ParametricEQ& VoiceSlot::eqUnit() const { return static_cast<audio::ParametricEQ&>(eq->processor()); }
audio::ParametricEQ& VoiceSlot::reverbToneUnit() const {
    return static_cast<audio::ParametricEQ&>(reverbTone->processor());
}
audio::Reverb& VoiceSlot::reverbUnit() const { return static_cast<audio::Reverb&>(reverb->processor()); }
// Null for a monitor slot, since buildPool gives a placement stage to house slots only; callers
// must test the result.
engine::HousePlacementStage* VoiceSlot::placementStage() const {
    return placement ? &static_cast<engine::HousePlacementStage&>(placement->processor()) : nullptr;
}
// Cancels what is still waiting and drops the slot's hold on it, so a second call finds only empty
// pointers and does nothing.
void VoiceSlot::cancelWork() {
    for (engine::WorkItemPtr* work : {&endWork, &startWork, &fadeTimer, &shiftWork, &settleWork, &moveWork}) {
        if (*work) (*work)->cancel();
        work->reset();
    }
}

AudioEngine::AudioEngine(std::shared_ptr<audiohw::AudioHardware> hardware, Options options, QObject* parent)
    : QObject(parent), openStreamFile_(std::move(options.openStreamFile)), hardware_(std::move(hardware)),
      clock_(options.clock) {
    if (!clock_) clock_ = engine::makeQtEngineClock();
    deviceNoteQueue_ = std::make_unique<SerialQueue>("quorvales.audio.devicenotes", SerialQueue::kUnbounded);
    bufferCache_ = std::make_unique<DecodedAudioCache>();
    bufferCache_->setShiftedHandler([this](const std::string& path) { moveToRendering(path); });
    fileMemo_ = std::make_unique<FireLookupMemo>();
    // Each file the cache stores is also noted in the memo under its path, with the identity it
    // had when stored.
    bufferCache_->onStored = [this](const std::string& path, const FileIdentity& file) {
        fileMemo_->rememberRead(path, file);
    };

    audio::AudioGraphEngine::Options graphOptions;
    graphOptions.hardware = hardware_;
    graphOptions.notifierThread = options.notifierThread;
    // With twelve slots in a pool this asks for 24 readers. Both graphs take the same options, so
    // each gets that number.
    graphOptions.streamReaders = 2 * poolSize; // a looping voice keeps two passes
    broadcast_ = std::make_unique<audio::AudioGraphEngine>(graphOptions);
    monitor_ = std::make_unique<audio::AudioGraphEngine>(graphOptions);
    bBus_ = std::make_shared<audio::MixerNode>();
    mBus_ = std::make_shared<audio::MixerNode>();
    broadcast_->attach(bBus_);
    broadcast_->connect(bBus_, broadcast_->mainMixerNode());
    monitor_->attach(mBus_);
    monitor_->connect(mBus_, monitor_->mainMixerNode());

    // The rate each graph's stream is opened at is the one everything of that output is made for: told
    // here whenever it changes, before a block renders at it.
    for (bool onMonitor : {false, true})
        (onMonitor ? monitor_ : broadcast_)->setRateObserver([this, onMonitor](double) {
            // A change reported on the engine's own thread is followed before the observer
            // returns; from another thread it has to be queued, because the engine's fields belong
            // to this one.
            if (QThread::currentThread() == thread()) {
                followGraphRate(onMonitor);
                return;
            }
            // Passing `this` as the context makes Qt discard the queued call if the engine is
            // destroyed first.
            QMetaObject::invokeMethod(
                this, [this, onMonitor] { followGraphRate(onMonitor); }, Qt::QueuedConnection);
        });

    // Both graphs are started before the formats are chosen, so that workingRate below reads the
    // house graph after its first attempt at a device.
    startQuiet(*broadcast_);
    startQuiet(*monitor_);

    stereoFormat_ = audio::AudioFormat::make(workingRate(*broadcast_), 2);
    if (!stereoFormat_) stereoFormat_ = audio::AudioFormat::standard(44100, 2);
    houseFormat_ = stereoFormat_;
    // Cached files are held in stereoFormat_, so the cache has to know it before anything is
    // decoded.
    bufferCache_->setTargetFormat(stereoFormat_);
    houseChannelCount_ = 2;
    // Index 0 is the house and 1 the monitor, as in the other two-element arrays of the engine.
    followedRate_[0] = stereoFormat_->sampleRate();
    followedRate_[1] = outputRate(true);

    buildPool(bSlots_, *broadcast_, bBus_, *stereoFormat_);
    // The monitor pool is wired in the house graph's format too: with the house at 48000, its
    // slots are connected at 48000 whatever the monitor runs at.
    buildPool(mSlots_, *monitor_, mBus_, *stereoFormat_);

    listenToDevices();
    refreshDevices();
    installMeter();
    startHousekeeping();
    applyMaster();

    // A second chance for a graph that did not start above; the output maps are asserted after it,
    // whether or not it succeeded.
    if (!broadcast_->isRunning()) startQuiet(*broadcast_);
    if (!monitor_->isRunning()) startQuiet(*monitor_);
    reassertHardwareOutputMaps();

    new engine::ApplicationStateRelay(
        options.application ? options.application : QCoreApplication::instance(),
        [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) applicationBecameActive();
        },
        this);
}

AudioEngine::~AudioEngine() {
    // Decodes in flight are let go (their results are dropped with the cache), the device listing in
    // flight finishes (it posts to this object), then the graphs stop, so no completion can reach a
    // half-destroyed engine.
    bufferCache_.reset();
    deviceNoteQueue_->clear();
    deviceNoteQueue_.reset();
    // meterTick works on the slots and both graphs, so its timer is let go before either is taken
    // down.
    meterTimer_.reset();
    for (Pool* pool : {&bSlots_, &mSlots_})
        for (auto& slot : *pool)
            slot->cancelWork();
    broadcast_.reset();
    monitor_.reset();
}

void AudioEngine::applyTransport(const EngineTransport& t) {
    // The record is taken whole; what is heard at once follows: the master (applied and notified on every
    // call), the duck, then the pause, which setPaused takes to the players.
    const EngineTransport before = std::exchange(transport_, t);
    // The old pause value is put back because setPaused owns that flag. Going from playing to
    // paused, transport_.paused stays false until the last line calls setPaused(true), which halts
    // the players and then sets it.
    transport_.paused = before.paused;
    applyMaster();
    emit masterVolumeChanged();
    const bool duckSwitched = t.ducking != before.ducking;
    if (duckSwitched) emit duckingChanged();
    // A new duck amount alone also reaches the voices, but without duckingChanged, which reports
    // only the switch.
    if (duckSwitched || t.duckAmount != before.duckAmount) applyDuck();
    if (t.paused != before.paused) setPaused(t.paused);
}

void AudioEngine::applyMaster() {
    // A master volume of 0.8 and a bus gain of 0.5 give the house mixer 0.4. The product is worked
    // out afresh from the stored values, so repeated calls do not compound.
    bBus_->setOutputVolume(transport_.masterVolume * broadcastBusGain_);
    mBus_->setOutputVolume(transport_.masterVolume * monitorBusGain_);
}

// These upcasts need the complete AudioEngine type. Each returns the same object seen through one
// of its bases, so the reference is good only while the engine lives.
EngineFiring& EngineFiring::of(AudioEngine& engine) { return engine; }
EngineRouting& EngineRouting::of(AudioEngine& engine) { return engine; }
EngineReadouts& EngineReadouts::of(AudioEngine& engine) { return engine; }
EngineCache& EngineCache::of(AudioEngine& engine) { return engine; }

// The remembered status is kept per graph, chosen by comparing addresses with monitor_; a failure
// of one graph therefore does not silence the message of the other.
void AudioEngine::startQuiet(audio::AudioGraphEngine& engine) {
    // A graph that has never had a device (no sound server at start-up) meets its first one at that
    // device's rate: what was made for the rate before follows it (followGraphRate).
    audiohw::Status& last = lastStartFailure_[&engine == monitor_.get() ? 1 : 0];
    engine.prepare();
    audiohw::Status status = engine.start();
    if (status == audiohw::kOk) {
        last = audiohw::kOk;
        return;
    }
    // Compares with the last recorded failure, so a different status is printed at once even if
    // the graph has not started in between.
    if (status != last)
        std::cout << "Quorvales engine start failed: " << audio::AudioGraphEngine::describeStatus(status) << std::endl;
    last = status;
    // The retry's own failure is neither printed nor recorded. Its success clears the record, so
    // the next failure is printed again.
    status = engine.start();
    if (status == audiohw::kOk) last = audiohw::kOk;
}

void AudioEngine::buildPool(Pool& pool, audio::AudioGraphEngine& engine, const std::shared_ptr<audio::MixerNode>& bus,
                            const audio::AudioFormat& format) {
    // The graph's address decides the kind of slot, so broadcast_ must already be set when a pool
    // is built.
    const bool house = &engine == broadcast_.get();
    // The batch lives until the function returns, so the attaching and connecting of all the slots
    // falls within it.
    audio::AudioGraphEngine::UpdateBatch batch(engine);
    for (int i = 0; i < poolSize; ++i) {
        auto slot = std::make_shared<Slot>();
        slot->player = std::make_shared<audio::PlayerNode>();
        engine.attach(slot->player);

        // makeNode may return nothing; the slot then has a null `dynamics`, which is why it is
        // tested again before its bypass is set.
        if (auto dynamics = MiniDawDynamicsAudioUnit::makeNode()) {
            slot->dynamics = dynamics->node;
            slot->dynamicsDSP = dynamics->unit;
            engine.attach(slot->dynamics);
        }

        slot->eq = std::make_shared<audio::EffectNode>(std::make_shared<audio::ParametricEQ>(15));
        slot->reverbTone = std::make_shared<audio::EffectNode>(std::make_shared<audio::ParametricEQ>(2));
        slot->reverb = std::make_shared<audio::EffectNode>(std::make_shared<audio::Reverb>());
        // The effect nodes are attached but not yet connected. A new slot runs dry, from player to
        // placement stage or bus, and applyFX wires stages in when a cue needs them.
        engine.attach(slot->eq);
        engine.attach(slot->reverbTone);
        engine.attach(slot->reverb);

        // The house chain ends in the placement stage, which stays wired to the bus for the slot's life.
        if (house) {
            slot->placement = std::make_shared<audio::EffectNode>(std::make_shared<engine::HousePlacementStage>());
            engine.attach(slot->placement);
            engine.connect(slot->placement, bus, format);
            engine.connect(slot->player, slot->placement, format);
        } else {
            engine.connect(slot->player, bus, format);
        }

        // An empty chain matches the wiring just made; applyFX rewires only on a difference in
        // active stages, so the record and the real connections must agree.
        slot->chain = CueEffectChain{};
        if (slot->dynamics) slot->dynamics->setBypass(true);
        prepareSlot(*slot);
        // An idle slot stays silent until a voice start gives its player a volume.
        slot->player->setVolume(0);
        pool.push_back(std::move(slot));
    }
}

void AudioEngine::prepareSlot(Slot& slot) {
    slot.eq->setBypass(true);
    slot.reverbTone->setBypass(true);
    configureReverbToneDefaults(slot.reverbToneUnit());
    slot.reverbUnit().loadFactoryPreset(audio::ReverbPreset::mediumHall);
    // Records the preset loaded on the line above; the two must change together, or the slot would
    // claim a reverb type it does not hold.
    slot.reverbTypeLoaded = ReverbType::hall;
    slot.reverb->setBypass(true);
    slot.reverbUnit().setWetDryMix(0);
}

void AudioEngine::startHousekeeping() {
    meterTimer_ = clock_->every(1.0 / 30.0, [this] { meterTick(); });
}

void AudioEngine::meterTick() {
    flushMeters();
    collectUnderruns();
    // At 30 ticks a second, every sixth tick gives housekeeping five times a second, about 0.2 s
    // apart.
    if (++housekeepTick_ >= 6) {
        housekeepTick_ = 0;
        housekeep();
    }
}

void AudioEngine::housekeep() {
    // While publication is suppressed the whole pass is skipped, the restart of stopped graphs
    // included.
    if (suppressUIPublish_) return;
    const Date now = clock_->now();
    for (const Pool* pool : {&bSlots_, &mSlots_})
        for (const auto& slot : *pool) {
            // Only a voice whose player has stopped without explanation goes on to the time check.
            // A fade ends its voice itself, a pause stops players on purpose, and a slot with
            // carriedFrom set is silent while its audio is remade for a new rate.
            if (!slot->busy || slot->fading || transport_.paused || slot->player->isPlaying() || slot->carriedFrom)
                continue;
            const double elapsed = now.secondsSince1970 - slot->startedAt.secondsSince1970;
            // A range from 2 s to 10 s lasts 8 s, so its voice is reclaimed once more than 8.15 s
            // have passed since startedAt. The margin leaves the normal end work time to run
            // first.
            if (elapsed > (slot->markOut - slot->markIn) + 0.15) hardStop(*slot, slot->onMonitor);
        }
    if (!broadcast_->isRunning()) startQuiet(*broadcast_);
    if (!monitor_->isRunning()) startQuiet(*monitor_);
}

// The whole cache is cleared, not just chosen paths, so later fires read their files again.
void AudioEngine::stockSoundsRefreshed() { bufferCache_->clear(); }

void AudioEngine::applicationBecameActive() {
    if (!broadcast_->isRunning()) startQuiet(*broadcast_);
    if (!monitor_->isRunning()) startQuiet(*monitor_);
    // Done on every activation, even when both graphs were already running.
    reassertHardwareOutputMaps();
}

void AudioEngine::setPaused(bool paused) {
    for (const Pool* pool : {&bSlots_, &mSlots_})
        for (const auto& slot : *pool) {
            // Idle slots are passed over; otherwise a resume would start players that have no
            // voice.
            if (!slot->busy) continue;
            if (paused)
                slot->player->pause();
            else
                slot->player->play();
        }
    // Set before the signal, so a directly connected listener that asks isPaused() gets the new
    // state.
    transport_.paused = paused;
    emit isPausedChanged();
}

void AudioEngine::deliverNotifications() {
    broadcast_->drainNotifications();
    monitor_->drainNotifications();
}

void AudioEngine::setLastFireNote(std::optional<std::string> note) {
    // Stored before the signal, so listeners read the new value; the four setters below keep the
    // same order.
    lastFireNote_ = std::move(note);
    emit lastFireNoteChanged();
}
void AudioEngine::setLastRoutingError(std::optional<std::string> error) {
    lastRoutingError_ = std::move(error);
    emit lastRoutingErrorChanged();
}
void AudioEngine::setDevicesBusy(bool busy) {
    devicesBusy_ = busy;
    emit devicesBusyChanged();
}
void AudioEngine::setBroadcastDeviceID(std::optional<std::uint32_t> id) {
    broadcastDeviceID_ = id;
    emit broadcastDeviceIDChanged();
}
void AudioEngine::setMonitorDeviceID(std::optional<std::uint32_t> id) {
    monitorDeviceID_ = id;
    emit monitorDeviceIDChanged();
}

} // namespace qv
