// How a pad that a cue stack fires is mirrored on the board.
#include "model/ShowOptionLabels.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv {

StacksToBoardSpillMode CueStacks::effectiveSpillMode() const {
    return store_.document().showOptions().stacksToBoardSpillEnabled
               ? store_.document().showOptions().stacksToBoardSpillMode
               : StacksToBoardSpillMode::off;
}

void CueStacks::applyStacksToBoardSpill(const SoundButton& pad) {
    const auto mode = effectiveSpillMode();
    if (mode == StacksToBoardSpillMode::off || mode == StacksToBoardSpillMode::lightPad) return;
    const bool keepSelection = store_.document().showOptions().spillNeverStealSelectionInShowMode && stackShowMode_ &&
                               store_.view().workspaceMode() == WorkspaceMode::stacks;
    if (!keepSelection) store_.playback().setSelectedButtonId(pad.id);
    if (mode != StacksToBoardSpillMode::lightAndSelect) store_.playback().nowPlaying().refreshBroadcastWaveform();
}

void CueStacks::setStacksSpillEnabled(bool on) {
    auto options = store_.document().showOptions();
    options.stacksToBoardSpillEnabled = on;
    if (!on)
        options.stacksToBoardSpillMode = StacksToBoardSpillMode::off;
    else if (options.stacksToBoardSpillMode == StacksToBoardSpillMode::off)
        options.stacksToBoardSpillMode = StacksToBoardSpillMode::lightSelectAndNow;
    const auto mode = options.stacksToBoardSpillMode;
    store_.document().setShowOptions(std::move(options));
    store_.document().persistShowOptions(true);
    store_.shell().setStatusMessage(on ? "Spill Stacks→Board · " + std::string(spillModeLabel(mode))
                                       : "Spill Stacks→Board · Off");
}

void CueStacks::setStacksSpillMode(StacksToBoardSpillMode mode) {
    auto options = store_.document().showOptions();
    options.stacksToBoardSpillMode = mode;
    options.stacksToBoardSpillEnabled = mode != StacksToBoardSpillMode::off;
    store_.document().setShowOptions(std::move(options));
    store_.document().persistShowOptions(true);
    store_.shell().setStatusMessage("Spill mode · " + std::string(spillModeLabel(mode)));
}

} // namespace qv
