#pragma once
// The MIDI map sheet (shown while the store's showMidiMap is on) and the MIDI learn banner, as parts of
// the main window.
#include "shell/ShellParts.h"

namespace qv {

void addMidiMapParts(ShellParts& parts);

} // namespace qv
