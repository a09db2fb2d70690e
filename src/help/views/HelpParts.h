#pragma once
// The help folder's piece of the main window: the operator manual, shown as the "Help" sheet.
#include "shell/ShellParts.h"

namespace qv {

void addHelpParts(ShellParts& parts);

} // namespace qv
