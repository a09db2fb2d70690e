#pragma once
// The main window's pieces as the program builds them (board with its pad grid, stacks workspace, help, the
// Audio Editor), so the interface benchmarks measure the window the operator sees.
#include "audio_editor/views/AudioEditorParts.h"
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
    addAudioEditorParts(parts);
    return parts;
}

} // namespace qv::bench
