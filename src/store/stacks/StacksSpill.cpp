// How a pad that a cue stack fires is mirrored on the board.
#include "model/ShowOptionLabels.h"
#include "store/core/StatusLine.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv {

// The enabled flag outranks the stored mode: while it is false the result is off, whatever mode
// the options still hold.
StacksToBoardSpillMode CueStacks::effectiveSpillMode() const {
    return document_.showOptions().stacksToBoardSpillEnabled ? document_.showOptions().stacksToBoardSpillMode
                                                             : StacksToBoardSpillMode::off;
}

// The modes build on each other: off and lightPad do nothing here, lightAndSelect moves the
// selection, and the remaining ones also refresh the waveform.
void CueStacks::applyStacksToBoardSpill(const SoundButton& pad) {
    const auto mode = effectiveSpillMode();
    if (mode == StacksToBoardSpillMode::off || mode == StacksToBoardSpillMode::lightPad) return;
    // The selection stays put only if all three hold: the option, show mode, and stacks in front.
    const bool keepSelection = document_.showOptions().spillNeverStealSelectionInShowMode && stackShowMode_ &&
                               view_.workspaceMode() == WorkspaceMode::stacks;
    if (!keepSelection) playback_.setSelectedButtonId(pad.id);
    if (mode != StacksToBoardSpillMode::lightAndSelect) playback_.nowPlaying().refreshBroadcastWaveform();
}

// Switching off also overwrites the mode, so lightAndSelect, then off, then on ends at
// lightSelectAndNow. Switching on keeps a mode other than off.
void CueStacks::setStacksSpillEnabled(bool on) {
    auto options = document_.showOptions();
    options.stacksToBoardSpillEnabled = on;
    if (!on)
        options.stacksToBoardSpillMode = StacksToBoardSpillMode::off;
    else if (options.stacksToBoardSpillMode == StacksToBoardSpillMode::off)
        options.stacksToBoardSpillMode = StacksToBoardSpillMode::lightSelectAndNow;
    // Read before `options` is moved away, for the message.
    const auto mode = options.stacksToBoardSpillMode;
    document_.setShowOptions(std::move(options));
    document_.persistShowOptions(true);
    status_.set(on ? "Spill Stacks→Board · " + std::string(spillModeLabel(mode)) : "Spill Stacks→Board · Off");
}

void CueStacks::setStacksSpillMode(StacksToBoardSpillMode mode) {
    auto options = document_.showOptions();
    options.stacksToBoardSpillMode = mode;
    // Derived from the mode, so flag and mode can't disagree after this call.
    options.stacksToBoardSpillEnabled = mode != StacksToBoardSpillMode::off;
    document_.setShowOptions(std::move(options));
    document_.persistShowOptions(true);
    status_.set("Spill mode · " + std::string(spillModeLabel(mode)));
}

} // namespace qv
