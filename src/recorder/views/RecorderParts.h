#pragma once
// The recorder's piece of the main window: its window as the content of the "Audio Recorder" sheet, with
// a new recorder from the store's recorder service each time the sheet opens.
#include "shell/ShellParts.h"

namespace qv {

void addRecorderParts(ShellParts& parts);

} // namespace qv
