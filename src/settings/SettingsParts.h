#pragma once
// The settings folder's pieces of the main window: the settings hub, shown as the "Settings" sheet and in
// the settings window.
#include <map>

#include "model/SettingsPane.h"
#include "shell/ShellParts.h"

namespace qv {

/// The panes the hub routes to; a pane without an entry shows what will be there.
std::map<SettingsPane, ShellParts::Factory> settingsPaneFactories();

void addSettingsParts(ShellParts& parts);

} // namespace qv
