/*
 * Adds a factory for the Companion pane and one for the MIDI pane to the router's map; each builds
 * its pane later, from the store and parent it is called with.
 */
#include "settings/panes/CompanionMidiParts.h"

#include "control/hosts/RemoteControlService.h"
#include "control/midi/MidiService.h"
#include "settings/panes/CompanionPane.h"
#include "settings/panes/MidiPane.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"

namespace qv {

void addCompanionMidiPanes(std::map<SettingsPane, ShellParts::Factory>& panes, const AppServices& services) {
    // The factory keeps the raw service pointer, so the service must outlive the map and the panes
    // made from it. A null service leaves the map without this entry.
    if (RemoteControlService* remote = services.remote)
        panes[SettingsPane::remote] = [remote](AppStore& store, QWidget* parent) -> QWidget* {
            return new CompanionPane(*remote, store.shell(), parent);
        };
    if (MidiService* midi = services.midi)
        panes[SettingsPane::midi] = [midi](AppStore& store, QWidget* parent) -> QWidget* {
            return new MidiPane(
                *midi, {store.document(), store.editing(), store.playback(), store.stacks(), store.shell()}, parent);
        };
}

} // namespace qv
