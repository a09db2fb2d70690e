// What the downstage monitor shows: a layout recipe written into the options, and its four texts.
#include "model/TextTrim.h"
#include "store/AppStore.h"
#include "store/editing/EditingSupport.h"

namespace qv {

void AppStore::applyDsmLayoutRecipe(const DsmLayoutRecipe& recipe) {
    auto options = showOptions_;
    // The qv:: prefix is needed: inside the member the bare name would find the member itself and
    // not the free function.
    qv::applyDsmLayoutRecipe(options, recipe);
    setShowOptions(std::move(options));
    persistShowOptions(true);
    refreshSurfaces();
}

std::string AppStore::dsmCountdownDisplay() const {
    // The monitor shows no tenths: that style is replaced by minutes and seconds, and other styles
    // pass through.
    const auto style = showOptions_.gameClockStyle == GameClockDisplayStyle::tenths ? GameClockDisplayStyle::mmSs
                                                                                    : showOptions_.gameClockStyle;
    // The countdown option shows the clock even when the game clock is disabled, whereas the game
    // clock option needs it enabled. With neither, the text is empty.
    if ((showOptions_.dsmShowGameClock && showOptions_.gameClockEnabled) || showOptions_.dsmShowCountdown)
        return gameClock_.format(style);
    return {};
}

std::string AppStore::dsmStandbyTitle() const {
    if (workspaceMode_ == WorkspaceMode::stacks) {
        const Quorvale* stack = activeStackInShow();
        // The playhead is signed and can lie outside the steps, so both ends are checked before it
        // is cast to an index. With no valid step the stacks workspace shows a dash and does not
        // fall back to the pads.
        if (stack && stackPlayhead_ >= 0 && stackPlayhead_ < std::int64_t(stack->steps.size()))
            return stack->steps[std::size_t(stackPlayhead_)].title;
        return "—";
    }
    // On the board the selected pad comes before the one playing. A selection whose pad no longer
    // exists falls through to the sound now playing.
    if (selectedButtonId_)
        if (const auto pad = show_->button(*selectedButtonId_)) return pad->title.empty() ? "Untitled" : pad->title;
    if (const auto now = engine_->nowPlaying()) return now->title;
    return "—";
}

// The most specific text wins: the step's notes, then the stack's, then the custom text. Trimming
// only tests for blank notes; the text is returned with its spacing.
std::string AppStore::dsmNotesLine() const {
    if (workspaceMode_ == WorkspaceMode::stacks)
        if (const Quorvale* stack = activeStackInShow()) {
            if (stackPlayhead_ >= 0 && stackPlayhead_ < std::int64_t(stack->steps.size())) {
                const auto& notes = stack->steps[std::size_t(stackPlayhead_)].notes;
                if (!trimmingWhitespace(notes).empty()) return notes;
            }
            if (!trimmingWhitespace(stack->notes).empty()) return stack->notes;
        }
    return showOptions_.dsmCustomText;
}

std::string AppStore::dsmNextTitle() const {
    if (workspaceMode_ != WorkspaceMode::stacks) return "—";
    const Quorvale* stack = activeStackInShow();
    if (!stack) return "—";
    // With the playhead at -1 this gives 0, so the first step is next. On the last of five steps,
    // 4 + 1 = 5 is past the end and a dash is shown.
    const std::int64_t n = stackPlayhead_ + 1;
    if (n < 0 || n >= std::int64_t(stack->steps.size())) return "—";
    const std::string title = trimmingWhitespace(stack->steps[std::size_t(n)].title);
    return title.empty() ? "—" : title;
}

} // namespace qv
