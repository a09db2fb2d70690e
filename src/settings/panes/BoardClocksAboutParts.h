#pragma once
// The factories of the Board, Clocks, Legal and About panes, for the settings hub's router.
#include <map>

#include "model/SettingsPane.h"
#include "shell/ShellParts.h"

namespace qv {

void addBoardClocksAboutPanes(std::map<SettingsPane, ShellParts::Factory>& panes);

} // namespace qv
