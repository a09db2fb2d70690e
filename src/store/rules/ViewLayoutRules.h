#pragma once
// The mode strip's pill order and visibility, and the built-in operator layouts' rules. Pure.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/ViewChrome.h"
#include "model/WorkspaceMode.h"

namespace qv::rules {

/// The pills the strip shows, in order: those of `modePillOrder` first, then the rest in case order,
/// each once; a pill without a visibility entry counts as shown, except "Reset Page".
std::vector<ModePillID> visibleModePills(const ViewChrome& chrome);
/// Records the pill's visibility; a pill shown that the order lacks is appended to it.
void setModePillVisible(ViewChrome& chrome, ModePillID pill, bool visible);
/// Moves the pill at `from` to `to` (positions among the shown pills) and rewrites the order as the shown
/// pills followed by the hidden ones the order held. Out of range or equal positions change nothing.
void moveModePill(ViewChrome& chrome, std::size_t from, std::size_t to);

/// The five built-in layouts.
enum class OperatorLayout { pads, cues, playlist, game, full };
inline constexpr OperatorLayout kOperatorLayouts[] = {
    OperatorLayout::pads, OperatorLayout::cues, OperatorLayout::playlist, OperatorLayout::game, OperatorLayout::full};
/// The key a layout is stored by ("pads" …) and its title ("Pads" …).
std::string_view layoutKey(OperatorLayout layout);
std::string_view layoutTitle(OperatorLayout layout);
/// The layout a key names, matched exactly.
std::optional<OperatorLayout> layoutForKey(std::string_view key);

/// The chrome a built-in layout other than full makes of the current chrome: its fixed flags set, every
/// other flag and the pills as they were.
ViewChrome factoryChrome(OperatorLayout layout, ViewChrome chrome);

} // namespace qv::rules
