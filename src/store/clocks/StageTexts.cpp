// What the downstage monitor shows: a layout recipe written into the options, and its four texts.
#include "engine/EngineFiring.h"
#include "model/TextTrim.h"
#include "store/clocks/Clocks.h"
#include "store/core/PlaybackFacts.h"
#include "store/core/StackFacts.h"
#include "store/document/ShowDocument.h"
#include "store/rules/EditingSupport.h"
#include "store/view/ViewPrefs.h"

namespace qv {

// Writes a layout recipe into the show options and works out the texts of the downstage monitor
// from the current state. The text methods are const and keep no result, so each call reads the
// options, the workspace, the playhead and the selection afresh. In the stacks workspace the step
// at the playhead decides what is shown; elsewhere the selected pad comes first, then whatever is
// playing.
void Clocks::applyDsmLayoutRecipe(const DsmLayoutRecipe& recipe) {
    auto options = document_.showOptions();
    // The `qv::` is needed: unqualified, the name would find this member itself and not the free
    // function.
    qv::applyDsmLayoutRecipe(options, recipe);
    document_.setShowOptions(std::move(options));
    document_.persistShowOptions(true);
    refreshSurfaces();
}

// Tenths are shown as minutes and seconds here; other styles pass unchanged. An empty text means
// that neither option asks for the clock.
std::string Clocks::dsmCountdownDisplay() const {
    const auto style = document_.showOptions().gameClockStyle == GameClockDisplayStyle::tenths
                           ? GameClockDisplayStyle::mmSs
                           : document_.showOptions().gameClockStyle;
    if ((document_.showOptions().dsmShowGameClock && document_.showOptions().gameClockEnabled) ||
        document_.showOptions().dsmShowCountdown)
        return gameClock_.format(style);
    return {};
}

std::string Clocks::dsmStandbyTitle() const {
    if (view_.workspaceMode() == WorkspaceMode::stacks) {
        const Quorvale* stack = stacks_.activeStackInShow();
        // The playhead can lie outside the steps, as with an empty stack, so both ends are checked
        // before indexing.
        if (stack && stacks_.stackPlayhead() >= 0 && stacks_.stackPlayhead() < std::int64_t(stack->steps.size()))
            return stack->steps[std::size_t(stacks_.stackPlayhead())].title;
        return "—";
    }
    // A selected id whose pad is no longer in the show falls through to what is playing.
    if (playback_.selectedButtonId())
        if (const auto pad = document_.show().button(*playback_.selectedButtonId()))
            return pad->title.empty() ? "Untitled" : pad->title;
    if (const auto now = firing_.nowPlaying()) return now->title;
    return "—";
}

// Picks its item in the same order as dsmStandbyTitle, so the two have to change together for the
// state to match the title.
bool Clocks::dsmStandbySounding() const {
    const EngineFiring& engine = firing_;
    if (view_.workspaceMode() == WorkspaceMode::stacks) {
        const Quorvale* stack = stacks_.activeStackInShow();
        const std::int64_t at = stacks_.stackPlayhead();
        if (!stack || at < 0 || at >= std::int64_t(stack->steps.size())) return false;
        const auto& pad = stack->steps[std::size_t(at)].buttonId;
        return pad && engine.isButtonPlaying(*pad);
    }
    // A selected pad decides alone: if it is silent the answer is false, even while another pad
    // sounds.
    if (const auto& selected = playback_.selectedButtonId(); selected && document_.show().button(*selected))
        return engine.isButtonPlaying(*selected);
    return engine.nowPlaying().has_value();
}

// The first text left after trimming wins: the step's notes, the stack's notes, then the custom
// text. Notes of blanks alone count as none.
std::string Clocks::dsmNotesLine() const {
    if (view_.workspaceMode() == WorkspaceMode::stacks)
        if (const Quorvale* stack = stacks_.activeStackInShow()) {
            if (stacks_.stackPlayhead() >= 0 && stacks_.stackPlayhead() < std::int64_t(stack->steps.size())) {
                std::string notes = trimmingWhitespace(stack->steps[std::size_t(stacks_.stackPlayhead())].notes);
                if (!notes.empty()) return notes;
            }
            if (std::string notes = trimmingWhitespace(stack->notes); !notes.empty()) return notes;
        }
    return trimmingWhitespace(document_.showOptions().dsmCustomText);
}

std::string Clocks::dsmNextTitle() const {
    if (view_.workspaceMode() != WorkspaceMode::stacks) return "—";
    const Quorvale* stack = stacks_.activeStackInShow();
    if (!stack) return "—";
    // A playhead of -1 makes the first step next; in a stack of 5, a playhead of 4 gives 5, which
    // is past the end and shows the dash.
    const std::int64_t n = stacks_.stackPlayhead() + 1;
    if (n < 0 || n >= std::int64_t(stack->steps.size())) return "—";
    const std::string title = trimmingWhitespace(stack->steps[std::size_t(n)].title);
    return title.empty() ? "—" : title;
}

} // namespace qv
