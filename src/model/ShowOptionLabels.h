#pragma once
// The names the show options' choices are shown and reported by, shared by the store's status lines and
// the settings pickers.
#include <string_view>

#include "model/GameClockState.h"
#include "model/ShowOptions.h"

namespace qv {

/// "Generic / Event", "Basketball" …
std::string_view sportProfileLabel(SportProfile profile);
/// "Off (stack audio only)", "Light pad" …
std::string_view spillModeLabel(StacksToBoardSpillMode mode);

} // namespace qv
