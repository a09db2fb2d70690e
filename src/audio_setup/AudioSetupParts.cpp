/*
 * Registers the audio setup views with the shell: two factories for the settings panes and one
 * controller for the patch window.
 */
#include "audio_setup/AudioSetupParts.h"

#include "audio_setup/settings/AudioDevicesSettings.h"
#include "audio_setup/settings/AudioPatchSettings.h"
#include "audio_setup/window/AudioPatchWindowController.h"
#include "store/AppStore.h"

namespace qv {

void addAudioSetupPanes(std::map<SettingsPane, ShellParts::Factory>& panes) {
    // The lambda runs when the pane is wanted, not here, and the parent it is given owns the new
    // widget.
    panes[SettingsPane::audioDevices] = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new AudioDevicesSettings(store.patch(), store.document(), store.playback(), store.shell(), store,
                                        parent);
    };
    panes[SettingsPane::audioPatch] = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new AudioPatchSettings({store.patch(), store.document(), store.shell(), store.playback(), store.live()},
                                      parent);
    };
}

void addAudioPatchWindow(ShellParts& parts) {
    // The lookup comes first so that calling this again does not add a second controller.
    if (!parts.window<AudioPatchWindowHost>()) parts.windows.push_back(std::make_shared<AudioPatchWindowController>());
}

} // namespace qv
