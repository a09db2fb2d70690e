#pragma once
// The Video and Media Library panes in the settings hub's router, each offered only when its service is
// there: the stage controller for Video, the media library for Media Library.
#include <map>

#include "model/SettingsPane.h"
#include "shell/AppServices.h"
#include "shell/ShellParts.h"

namespace qv {

void addVideoLibraryPanes(std::map<SettingsPane, ShellParts::Factory>& panes, const AppServices& services);

} // namespace qv
