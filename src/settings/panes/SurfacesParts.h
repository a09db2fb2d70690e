#pragma once
// The Surfaces pane among the settings hub's panes, over the run's stage-output windows.
#include <map>

#include "model/SettingsPane.h"
#include "shell/AppServices.h"
#include "shell/ShellParts.h"

namespace qv {

/// Adds the Surfaces pane when `services` has the stage outputs; without them it is not offered.
void addSurfacesPanes(std::map<SettingsPane, ShellParts::Factory>& panes, const AppServices& services);

} // namespace qv
