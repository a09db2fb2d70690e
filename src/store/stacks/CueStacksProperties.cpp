// The cue stacks' published fields: the active stack, playhead, selected step, running state, the
// cue-number edit, the filter and the flashed step; the show mode, a stored interface preference.
#include "model/UIPrefs.h"
#include "platform/settings/Settings.h"
#include "store/stacks/CueStacks.h"

namespace qv {

void CueStacks::setActiveStackId(std::optional<Uuid> id) {
    if (id == activeStackId_) return;
    // Pending pre-waits and auto-continues belong to the stack that was active: none may fire a cue
    // once another stack is in front.
    cancelSequenceTimers();
    setStackRunning(false);
    assign(activeStackId_, id, &CueStacks::activeStackIdChanged);
}
void CueStacks::setStackPlayhead(std::int64_t index) {
    assign(stackPlayhead_, index, &CueStacks::stackPlayheadChanged);
}
void CueStacks::setSelectedStackStepId(std::optional<Uuid> id) {
    assign(selectedStackStepId_, id, &CueStacks::selectedStackStepIdChanged);
}
void CueStacks::setStackRunning(bool running) { assign(stackRunning_, running, &CueStacks::stackRunningChanged); }
void CueStacks::setStackCueNumberEditStepId(std::optional<Uuid> id) {
    assign(stackCueNumberEditStepId_, id, &CueStacks::stackCueNumberEditStepIdChanged);
}
void CueStacks::setStackFilter(std::string filter) {
    assign(stackFilter_, std::move(filter), &CueStacks::stackFilterChanged);
}

void CueStacks::setStackFlashStepId(std::optional<Uuid> id) {
    assign(stackFlashStepId_, id, &CueStacks::stackFlashStepIdChanged);
}

void CueStacks::setStackShowMode(bool on) {
    assign(stackShowMode_, on, &CueStacks::stackShowModeChanged);
    settings().set(UIPrefs::Key::stackShowMode, on);
}

} // namespace qv
