#pragma once
// The factories of the Transport & Cues and Mix panes.
#include <map>

#include "model/SettingsPane.h"
#include "shell/ShellParts.h"

namespace qv {

void addTransportMixPanes(std::map<SettingsPane, ShellParts::Factory>& panes);

} // namespace qv
