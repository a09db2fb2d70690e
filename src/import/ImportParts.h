#pragma once
// The import folder's pieces of the main window: the project sheet and the workspace import's progress.
#include "shell/ShellParts.h"

namespace qv {

void addImportParts(ShellParts& parts);

} // namespace qv
