#pragma once
// The import folder's pieces of the main window: the project sheet. (The workspace import's progress is the
// shell's, following the store.)
#include "shell/ShellParts.h"

namespace qv {

void addImportParts(ShellParts& parts);

} // namespace qv
