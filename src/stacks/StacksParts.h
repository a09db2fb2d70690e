#pragma once
// The stacks folder's pieces of the main window: the stacks workspace, the renumber sheet and the
// recovery browser.
#include "shell/ShellParts.h"

namespace qv {

void addStacksParts(ShellParts& parts);

} // namespace qv
