#pragma once
// The media library's pieces of the main window: the library browser ("Media Library") and the Media
// Sync sheet, each built afresh whenever its sheet opens.
#include "shell/ShellParts.h"

namespace qv {

void addLibraryParts(ShellParts& parts);

} // namespace qv
