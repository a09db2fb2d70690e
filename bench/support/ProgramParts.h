#pragma once
// The main window's pieces as the program builds them (board with its pad grid, stacks workspace, help), so
// the interface benchmarks measure the window the operator sees.
#include "board/BoardParts.h"
#include "help/views/HelpParts.h"
#include "shell/ShellParts.h"
#include "stacks/StacksParts.h"
#include "support/BoardViews.h"

namespace qv::bench {

inline ShellParts programParts() {
    ShellParts parts;
    addBoardParts(parts, test::padGrid);
    addStacksParts(parts);
    addHelpParts(parts);
    return parts;
}

} // namespace qv::bench
