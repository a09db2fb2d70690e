// Stop-all and its relatives: the operator's stops (through AppStore::perform, which cancels the stacks'
// pending work first), the editors' hard stop, Reset Page and the one-shot fade.
#include <algorithm>
#include <cmath>

#include "engine/EngineFiring.h"
#include "engine/EngineReadouts.h"
#include "store/core/StatusLine.h"
#include "store/playback/Playback.h"

namespace qv {

void Playback::stopAllSounds(bool fade) {
    playbackServices_.video->stopAll();
    EngineFiring& e = firing_;
    e.dropPendingFires();
    if (fade && modes_->fadeOutDefault() < TransportModes::kMinDefaultFade) modes_->setFadeDefault(false, 1.0);
    if (fade)
        e.fadeAllBusy(modes_->fadeOutDefault());
    else
        e.stopAllVoices();
    ++playlistGeneration_;
    setPlaylistActive(false);
    emit stoppedAll();
    modes_->setPauseLit(false);
    auto& midi = *playbackServices_.midi;
    if (midi.masterEnabled() && midi.outputEnabled()) midi.midiPanic();
}

void Playback::hardStopVoices() {
    EngineFiring& e = firing_;
    e.dropPendingFires();
    e.stopAllVoices();
    modes_->setPauseLit(false);
}

void Playback::setAnalyserOn(bool on) { readouts_.setRtaEnabled(on); }

void Playback::resetPage() {
    // Every voice of both engines stops at once; video on the stage surfaces keeps playing.
    EngineFiring& e = firing_;
    e.dropPendingFires();
    e.stopAllVoices();
    setPlaylistIndex(0);
    status_.set("Page reset");
}

void Playback::fadeActiveNow(std::optional<double> seconds) {
    EngineFiring& e = firing_;
    const std::optional<Uuid> last = e.lastBusySlot();
    if (!last) {
        status_.set("Nothing playing to fade");
        return;
    }
    const double d = seconds.value_or(modes_->fadeOutDefault() > 0 ? modes_->fadeOutDefault() : 1.0);
    e.fadeOut(*last, std::max(d, TransportModes::kMinDefaultFade));
    status_.set("Fading active…", [&e, id = *last] { return e.isSlotBusy(id); });
}

} // namespace qv
