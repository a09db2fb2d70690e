/*
 * Keeps the global MIDI learn mode entirely in the playback store's banner, so a banner set from
 * elsewhere also reads as on.
 */
#include "board/BoardOps.h"

#include "store/AppStore.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"

namespace qv::board {

// Until the MIDI service keeps the global learn mode, its banner stands for it.
bool globalMidiLearn(const AppStore& store) { return store.playback().midiLearnBanner().has_value(); }

bool midiLearnLit(const AppStore& store) {
    return globalMidiLearn(store) || store.playback().playbackServices().midi->learnWaiting();
}

// The banner is tested once, before either write: one present is cleared, a missing one is set, so
// two calls in a row restore the mode.
void toggleGlobalMidiLearn(AppStore& store) {
    if (globalMidiLearn(store)) {
        store.playback().setMidiLearnBanner(std::nullopt);
        store.shell().setStatusMessage("MIDI Learn OFF");
        return;
    }
    store.playback().setMidiLearnBanner("MIDI LEARN · click a pad, stack step, or control — then press controller");
    store.shell().setStatusMessage("MIDI Learn ON · click a pad or control, then press controller");
}

} // namespace qv::board
