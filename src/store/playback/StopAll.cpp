// Stop-all and its relatives: the operator's stops (through AppStore::perform, which cancels the stacks'
// pending work first), the editors' hard stop, Reset Page and the one-shot fade.
#include <algorithm>
#include <cmath>

#include "engine/AudioEngine.h"
#include "store/AppStore.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"

namespace qv {

void Playback::stopAllSounds(bool fade) {
    playbackServices_.video->stopAll();
    AudioEngine& e = store_.engine();
    e.dropPendingFires();
    if (fade && e.fadeOutDefault() < TransportModes::kMinDefaultFade) e.setFadeOutDefault(1.0);
    // Paused voices are silent: fading them would mean resuming them first, so they stop at once.
    if (fade && !e.isPaused()) {
        for (const bool monitor : {false, true})
            for (const auto& slot : monitor ? e.mSlots() : e.bSlots())
                if (slot->busy) e.fadeOut(slot->id, e.fadeOutDefault());
    } else {
        hardStopPad(std::nullopt);
    }
    e.setPaused(false);
    e.publishVoices();
    ++playlistGeneration_;
    setPlaylistActive(false);
    store_.stacks().setStackRunning(false);
    modes_->setPauseLit(false);
    auto& midi = *playbackServices_.midi;
    if (midi.masterEnabled() && midi.outputEnabled()) midi.midiPanic();
}

void Playback::hardStopVoices() {
    AudioEngine& e = store_.engine();
    e.dropPendingFires();
    hardStopPad(std::nullopt);
    e.setPaused(false);
    e.publishVoices();
    modes_->setPauseLit(false);
}

void Playback::setAnalyserOn(bool on) { store_.engine().setRtaEnabled(on); }

void Playback::resetPage() {
    // Every voice of both engines stops at once; video on the stage surfaces keeps playing.
    AudioEngine& e = store_.engine();
    e.dropPendingFires();
    hardStopPad(std::nullopt);
    e.setPaused(false);
    e.publishVoices();
    setPlaylistIndex(0);
    store_.shell().setStatusMessage("Page reset");
}

void Playback::fadeActiveNow(std::optional<double> seconds) {
    AudioEngine& e = store_.engine();
    std::optional<Uuid> last;
    for (const auto* pool : {&e.bSlots(), &e.mSlots()})
        for (const auto& slot : *pool)
            if (slot->busy) last = slot->id;
    if (!last) {
        store_.shell().setStatusMessage("Nothing playing to fade");
        return;
    }
    const double d = seconds.value_or(e.fadeOutDefault() > 0 ? e.fadeOutDefault() : 1.0);
    e.fadeOut(*last, std::max(d, TransportModes::kMinDefaultFade));
    store_.shell().setStatusMessage("Fading active…", [&e, id = *last] {
        for (const auto* pool : {&e.bSlots(), &e.mSlots()})
            for (const auto& slot : *pool)
                if (slot->id == id) return slot->busy;
        return false;
    });
}

} // namespace qv
