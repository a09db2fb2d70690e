#pragma once
// Where the audio setup views plug in: the settings hub's Devices and Patch panes.
#include <map>

#include "model/SettingsPane.h"
#include "shell/ShellParts.h"

namespace qv {

void addAudioSetupPanes(std::map<SettingsPane, ShellParts::Factory>& panes);

} // namespace qv
