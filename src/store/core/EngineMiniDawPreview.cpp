/*
 * Plays the editor's session on a MiniDawEngine of its own, built on the hardware of the house
 * engine. Calls from the editor go straight through to that private engine, and its signals come
 * back as the preview's signals. The house engine is asked for two things only: its hardware at
 * construction and its broadcast device at each play.
 */
#include "store/core/EngineMiniDawPreview.h"

#include "engine/AudioEngine.h"
#include "engine/minidaw/MiniDawEngine.h"

namespace qv {

using minidaw::MiniDawEngine;

EngineMiniDawPreview::EngineMiniDawPreview(AudioEngine& house, QObject* parent)
    : MiniDawPreview(parent), house_(house) {
    // The options must be complete before the engine is built, because they are moved into its
    // constructor.
    MiniDawEngine::Options options;
    options.hardware = house.hardware();
    engine_ = std::make_unique<MiniDawEngine>(std::move(options));
    connect(engine_.get(), &MiniDawEngine::isPlayingChanged, this, &MiniDawPreview::isPlayingChanged);
    connect(engine_.get(), &MiniDawEngine::playheadChanged, this, &MiniDawPreview::playheadChanged);
    connect(engine_.get(), &MiniDawEngine::transportNoteChanged, this, &MiniDawPreview::transportNoteChanged);
    // Meter changes come from the engine's meter bus, a separate sender from the engine itself. A
    // listener then reads dynamicsMeters() for the values.
    connect(&engine_->meterBus(), &MiniDawDynamicsMeterBus::metersChanged, this, &MiniDawPreview::metersChanged);
}

// Defaulted here and not in the header, because unique_ptr needs the complete MiniDawEngine to
// delete it and the header only declares that class.
EngineMiniDawPreview::~EngineMiniDawPreview() = default;

bool EngineMiniDawPreview::isPlaying() const { return engine_->isPlaying(); }
double EngineMiniDawPreview::playhead() const { return engine_->playhead(); }
void EngineMiniDawPreview::setPlayhead(double seconds) { engine_->setPlayhead(seconds); }
double EngineMiniDawPreview::displayPlayhead() const { return engine_->displayPlayhead(); }
std::string EngineMiniDawPreview::transportNote() const { return engine_->transportNote(); }
bool EngineMiniDawPreview::loopEnabled() const { return engine_->loopEnabled(); }
void EngineMiniDawPreview::setLoopEnabled(bool on) { engine_->setLoopEnabled(on); }
double EngineMiniDawPreview::loopStart() const { return engine_->loopStart(); }

void EngineMiniDawPreview::play(const MiniDawSession& session, double from, std::optional<double> until,
                                std::optional<bool> loop) {
    // The house device may have changed since the editor opened.
    engine_->setOutputDeviceID(house_.broadcastDeviceID());
    // The device is set before the engine starts, so this run already uses the current one. The
    // other calls don't look it up again: a house change during a run reaches the preview with the
    // next play().
    engine_->play(session, from, until, loop);
}

void EngineMiniDawPreview::stop() { engine_->stop(); }
// Unlike play(), leaves the output device as it was last set.
void EngineMiniDawPreview::seekPlaying(const MiniDawSession& session, double time) {
    engine_->seekPlaying(session, time);
}
void EngineMiniDawPreview::reapplyMix(const MiniDawSession& session) { engine_->reapplyMix(session); }
void EngineMiniDawPreview::setTrackEQ(int index, const MiniDawEQ& eq) { engine_->setTrackEQ(index, eq); }
void EngineMiniDawPreview::setTrackDynamics(int index, const MiniDawDynamics& dynamics) {
    engine_->setTrackDynamics(index, dynamics);
}
void EngineMiniDawPreview::setTrackPan(int index, double pan) { engine_->setTrackPan(index, pan); }
void EngineMiniDawPreview::setTrackImaging(int index, const MiniDawImaging& imaging) {
    engine_->setTrackImaging(index, imaging);
}
void EngineMiniDawPreview::scaleTrackPlayers(int index, float factor) { engine_->scaleTrackPlayers(index, factor); }
void EngineMiniDawPreview::applyLiveEQ(const MiniDawSession& session) { engine_->applyLiveEQ(session); }
void EngineMiniDawPreview::applyLiveDynamics(const MiniDawSession& session) { engine_->applyLiveDynamics(session); }
void EngineMiniDawPreview::applyLiveImaging(const MiniDawSession& session) { engine_->applyLiveImaging(session); }

// Copies the engine's readings into a fresh list, in the meter bus's order.
std::vector<MiniDawPreview::Meter> EngineMiniDawPreview::dynamicsMeters() const {
    std::vector<Meter> out;
    for (const auto& m : engine_->meterBus().meters()) {
        // The values fill Meter by position, so their order must match its fields. The two
        // neighbouring bools, like the three floats, would swap without a compile error.
        out.push_back({m.inputDB, m.gateOpen, m.compGRDB, m.gateEnabled, m.compEnabled});
    }
    return out;
}

void EngineMiniDawPreview::warmMedia(const std::vector<std::string>& paths) { engine_->warmMedia(paths); }
int EngineMiniDawPreview::warmingFiles() const { return engine_->warmingFiles(); }
void EngineMiniDawPreview::releaseResources() { engine_->releaseResources(); }

} // namespace qv
