#pragma once
// The factories of the Companion and MIDI panes, for the settings hub's router; each is offered only when
// the run has its service.
#include <map>

#include "model/SettingsPane.h"
#include "shell/AppServices.h"
#include "shell/ShellParts.h"

namespace qv {

void addCompanionMidiPanes(std::map<SettingsPane, ShellParts::Factory>& panes, const AppServices& services);

} // namespace qv
