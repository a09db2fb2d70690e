#include "board/BoardOps.h"

#include "store/AppStore.h"

namespace qv::board {

// Until the MIDI service keeps the global learn mode, its banner stands for it.
bool globalMidiLearn(const AppStore& store) { return store.midiLearnBanner().has_value(); }

bool midiLearnLit(const AppStore& store) {
    return globalMidiLearn(store) || store.playbackServices().midi->learnWaiting();
}

void toggleGlobalMidiLearn(AppStore& store) {
    if (globalMidiLearn(store)) {
        store.setMidiLearnBanner(std::nullopt);
        store.setStatusMessage("MIDI Learn OFF");
        return;
    }
    store.setMidiLearnBanner("MIDI LEARN · click a pad, stack step, or control — then press controller");
    store.setStatusMessage("MIDI Learn ON · click a pad or control, then press controller");
}

} // namespace qv::board
