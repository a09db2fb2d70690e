// What the downstage monitor shows: a layout recipe written into the options, and its four texts.
#include "engine/AudioEngine.h"
#include "model/TextTrim.h"
#include "store/AppStore.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"
#include "store/rules/EditingSupport.h"
#include "store/playback/Playback.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv {

void Clocks::applyDsmLayoutRecipe(const DsmLayoutRecipe& recipe) {
    auto options = store_.document().showOptions();
    qv::applyDsmLayoutRecipe(options, recipe);
    store_.document().setShowOptions(std::move(options));
    store_.document().persistShowOptions(true);
    refreshSurfaces();
}

std::string Clocks::dsmCountdownDisplay() const {
    const auto style = store_.document().showOptions().gameClockStyle == GameClockDisplayStyle::tenths
                           ? GameClockDisplayStyle::mmSs
                           : store_.document().showOptions().gameClockStyle;
    if ((store_.document().showOptions().dsmShowGameClock && store_.document().showOptions().gameClockEnabled) ||
        store_.document().showOptions().dsmShowCountdown)
        return gameClock_.format(style);
    return {};
}

std::string Clocks::dsmStandbyTitle() const {
    if (store_.view().workspaceMode() == WorkspaceMode::stacks) {
        const Quorvale* stack = store_.stacks().activeStackInShow();
        if (stack && store_.stacks().stackPlayhead() >= 0 &&
            store_.stacks().stackPlayhead() < std::int64_t(stack->steps.size()))
            return stack->steps[std::size_t(store_.stacks().stackPlayhead())].title;
        return "—";
    }
    if (store_.playback().selectedButtonId())
        if (const auto pad = store_.document().show().button(*store_.playback().selectedButtonId()))
            return pad->title.empty() ? "Untitled" : pad->title;
    if (const auto now = store_.engine().nowPlaying()) return now->title;
    return "—";
}

bool Clocks::dsmStandbySounding() const {
    const AudioEngine& engine = store_.engine();
    if (store_.view().workspaceMode() == WorkspaceMode::stacks) {
        const Quorvale* stack = store_.stacks().activeStackInShow();
        const std::int64_t at = store_.stacks().stackPlayhead();
        if (!stack || at < 0 || at >= std::int64_t(stack->steps.size())) return false;
        const auto& pad = stack->steps[std::size_t(at)].buttonId;
        return pad && engine.isButtonPlaying(*pad);
    }
    if (const auto& selected = store_.playback().selectedButtonId(); selected && store_.document().show().button(*selected))
        return engine.isButtonPlaying(*selected);
    return engine.nowPlaying().has_value();
}

std::string Clocks::dsmNotesLine() const {
    if (store_.view().workspaceMode() == WorkspaceMode::stacks)
        if (const Quorvale* stack = store_.stacks().activeStackInShow()) {
            if (store_.stacks().stackPlayhead() >= 0 &&
                store_.stacks().stackPlayhead() < std::int64_t(stack->steps.size())) {
                std::string notes =
                    trimmingWhitespace(stack->steps[std::size_t(store_.stacks().stackPlayhead())].notes);
                if (!notes.empty()) return notes;
            }
            if (std::string notes = trimmingWhitespace(stack->notes); !notes.empty()) return notes;
        }
    return trimmingWhitespace(store_.document().showOptions().dsmCustomText);
}

std::string Clocks::dsmNextTitle() const {
    if (store_.view().workspaceMode() != WorkspaceMode::stacks) return "—";
    const Quorvale* stack = store_.stacks().activeStackInShow();
    if (!stack) return "—";
    const std::int64_t n = store_.stacks().stackPlayhead() + 1;
    if (n < 0 || n >= std::int64_t(stack->steps.size())) return "—";
    const std::string title = trimmingWhitespace(stack->steps[std::size_t(n)].title);
    return title.empty() ? "—" : title;
}

} // namespace qv
