#pragma once
// Where the audio setup views plug in: the settings hub's Devices and Patch panes, and the Audio Patch
// window beside the main one.
#include <map>

#include "model/SettingsPane.h"
#include "shell/ShellParts.h"

namespace qv {

void addAudioSetupPanes(std::map<SettingsPane, ShellParts::Factory>& panes);
/// The one Audio Patch window of the run, among the windows beside the main one (AudioPatchWindowHost).
void addAudioPatchWindow(ShellParts& parts);

} // namespace qv
