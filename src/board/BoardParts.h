#pragma once
// The board workspace's pieces for the main window: the centre stage (hosting the pad grid the caller
// makes), the right inspector and the transport dock.
#include "shell/ShellParts.h"

namespace qv {

/// Adds the board workspace (its centre stage and right inspector in the shell's board frame) and fills
/// the transport dock. `grid` makes the pad grid of the current page; without one the centre stage shows
/// a placeholder in its place.
void addBoardParts(ShellParts& parts, ShellParts::Factory grid = {});

} // namespace qv
