/*
 * Registers two factories by which the shell can build the MIDI map sheet and the learn banner
 * when needed, each wired to the store's own objects and owned by the given parent.
 */
#include "shell/midi/MidiMapParts.h"

#include "shell/midi/MidiLearnBanner.h"
#include "shell/midi/MidiMapSheet.h"
#include "store/AppStore.h"
#include "store/shell/ShellState.h"

namespace qv {

void addMidiMapParts(ShellParts& parts) {
    parts.sheets[Sheet::showMidiMap] = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new MidiMapSheet(store.playback(), store.document(), store.editing(), store.stacks(), store.shell(),
                                parent);
    };
    parts.midiLearnBanner = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new MidiLearnBanner(store.playback(), parent);
    };
}

} // namespace qv
