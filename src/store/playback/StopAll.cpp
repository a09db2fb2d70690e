// Stop-all and its relatives: the operator's stops (through AppStore::perform, which cancels the stacks'
// pending work first), the editors' hard stop, Reset Page and the one-shot fade.
#include <algorithm>
#include <cmath>

#include "engine/AudioEngine.h"
#include "store/core/StatusLine.h"
#include "store/playback/Playback.h"

namespace qv {

void Playback::stopAllSounds(bool fade) {
    playbackServices_.video->stopAll();
    AudioEngine& e = engine_;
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
    AudioEngine& e = engine_;
    e.dropPendingFires();
    e.stopAllVoices();
    modes_->setPauseLit(false);
}

void Playback::setAnalyserOn(bool on) { engine_.setRtaEnabled(on); }

void Playback::resetPage() {
    // Every voice of both engines stops at once; video on the stage surfaces keeps playing.
    AudioEngine& e = engine_;
    e.dropPendingFires();
    e.stopAllVoices();
    setPlaylistIndex(0);
    status_.set("Page reset");
}

void Playback::fadeActiveNow(std::optional<double> seconds) {
    AudioEngine& e = engine_;
    std::optional<Uuid> last;
    for (const auto* pool : {&e.bSlots(), &e.mSlots()})
        for (const auto& slot : *pool)
            if (slot->busy) last = slot->id;
    if (!last) {
        status_.set("Nothing playing to fade");
        return;
    }
    const double d = seconds.value_or(e.fadeOutDefault() > 0 ? e.fadeOutDefault() : 1.0);
    e.fadeOut(*last, std::max(d, TransportModes::kMinDefaultFade));
    status_.set("Fading active…", [&e, id = *last] {
        for (const auto* pool : {&e.bSlots(), &e.mSlots()})
            for (const auto& slot : *pool)
                if (slot->id == id) return slot->busy;
        return false;
    });
}

} // namespace qv
