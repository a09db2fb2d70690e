// How a pad that a cue stack fires is mirrored on the board.
#include "store/AppStore.h"

namespace qv {

namespace {

std::string spillLabel(StacksToBoardSpillMode mode) {
    switch (mode) {
    case StacksToBoardSpillMode::off: return "Off (stack audio only)";
    case StacksToBoardSpillMode::lightPad: return "Light pad";
    case StacksToBoardSpillMode::lightAndSelect: return "Light + select";
    case StacksToBoardSpillMode::lightSelectAndNow: return "Light + select + NOW";
    case StacksToBoardSpillMode::fullMirror: return "Full mirror";
    }
    // The switch has no default, so a compiler can warn about a mode that was added without a
    // label. A value outside the enum ends here with an empty label.
    return {};
}

} // namespace

// The switch in the options outranks the stored mode: a mode left in place has no effect while
// spill is disabled.
StacksToBoardSpillMode AppStore::effectiveSpillMode() const {
    return showOptions_.stacksToBoardSpillEnabled ? showOptions_.stacksToBoardSpillMode : StacksToBoardSpillMode::off;
}

void AppStore::applyStacksToBoardSpill(const SoundButton& pad) {
    const auto mode = effectiveSpillMode();
    // These two modes change neither the selection nor the waveform, so there is nothing to do for
    // them here.
    if (mode == StacksToBoardSpillMode::off || mode == StacksToBoardSpillMode::lightPad) return;
    // The selection is held only when all three are true: the option, show mode, and the stacks
    // workspace in front. The waveform refresh below does not depend on it.
    const bool keepSelection =
        showOptions_.spillNeverStealSelectionInShowMode && stackShowMode_ && workspaceMode_ == WorkspaceMode::stacks;
    if (!keepSelection) setSelectedButtonId(pad.id);
    if (mode != StacksToBoardSpillMode::lightAndSelect) refreshBroadcastWaveform();
}

void AppStore::setStacksSpillEnabled(bool on) {
    auto options = showOptions_;
    options.stacksToBoardSpillEnabled = on;
    // Turning spill on keeps a mode already chosen. If the mode is off, it becomes
    // lightSelectAndNow, since being on with the mode off would do nothing.
    if (!on)
        options.stacksToBoardSpillMode = StacksToBoardSpillMode::off;
    else if (options.stacksToBoardSpillMode == StacksToBoardSpillMode::off)
        options.stacksToBoardSpillMode = StacksToBoardSpillMode::lightSelectAndNow;
    // Copied before options is moved away, because the status text needs it.
    const auto mode = options.stacksToBoardSpillMode;
    setShowOptions(std::move(options));
    persistShowOptions(true);
    setStatusMessage(on ? "Spill Stacks→Board · " + spillLabel(mode) : "Spill Stacks→Board · Off");
}

void AppStore::setStacksSpillMode(StacksToBoardSpillMode mode) {
    auto options = showOptions_;
    options.stacksToBoardSpillMode = mode;
    // The flag follows the mode, so choosing off also disables spill and the two never disagree
    // after this call.
    options.stacksToBoardSpillEnabled = mode != StacksToBoardSpillMode::off;
    setShowOptions(std::move(options));
    persistShowOptions(true);
    setStatusMessage("Spill mode · " + spillLabel(mode));
}

} // namespace qv
