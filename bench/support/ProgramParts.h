#pragma once
// The main window's pieces as the program builds them (board with its pad grid, stacks workspace), so
// the interface benchmarks measure the window the operator sees.
#include "board/BoardParts.h"
#include "board/grid/PadGridView.h"
#include "shell/ShellParts.h"
#include "stacks/StacksParts.h"

namespace qv::bench {

inline ShellParts programParts() {
    ShellParts parts;
    addBoardParts(parts, [](AppStore& store, QWidget* parent) -> QWidget* { return new PadGridView(store, parent); });
    addStacksParts(parts);
    return parts;
}

} // namespace qv::bench
