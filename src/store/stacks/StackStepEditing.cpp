// Editing the steps of the active stack: replacing a step with an edited copy, renaming (with or without
// its pad), duplicating, removing and reordering steps, titles from pads, and firing one step alone.
// None of these touches the playhead or a running sequence.
#include "model/TextTrim.h"
#include "store/core/StatusLine.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/playback/Playback.h"
#include "store/rules/StackLookup.h"
#include "store/stacks/CueNumbering.h"
#include "store/stacks/CueStacks.h"

namespace qv {

// Overwrites the whole step, matched by id, so every field of the passed copy wins over what the
// stack held. Both lookups come before the undo is registered: with no active stack or an unknown
// id nothing is recorded or changed. The undo key carries the step's id, which the edits made
// through editLiveStep and the rename share.
void CueStacks::updateStackStep(const StackStep& step) {
    auto stacks = stacksCopy();
    const auto si = stackIndex(stacks, activeStackId_);
    if (!si) return;
    const auto k = stepIndex(stacks[*si], step.id);
    if (!k) return;
    document_.registerUndo("Edit stack step", "stack-step-" + step.id.string());
    stacks[*si].steps[*k] = step;
    commitStacks(std::move(stacks));
}

namespace {

/// Writes the step as the active stack holds it now with one field changed, so an edit made since the
/// caller last looked is kept.
template <class F> void editLiveStep(CueStacks& stacks, const Uuid& stepId, F&& change) {
    const auto stack = stacks.activeStack();
    if (!stack) return;
    // The loop variable is a copy on purpose: `change` works on it alone, and the show is written
    // only by updateStackStep. An unknown id falls out of the loop without any effect.
    for (StackStep step : stack->steps)
        if (step.id == stepId) {
            change(step);
            return stacks.updateStackStep(step);
        }
}

} // namespace

// The new value is derived from the live step, not from what a caller displays, so two toggles in
// a row bring back the first state.
void CueStacks::toggleStepArmed(const Uuid& stepId) {
    editLiveStep(*this, stepId, [](StackStep& s) { s.armed = !s.armed; });
}

void CueStacks::toggleStepFlagged(const Uuid& stepId) {
    editLiveStep(*this, stepId, [](StackStep& s) { s.flagged = !s.flagged; });
}

// Returns true once the new title is written, false when the step can't be found or the prompt is
// cancelled. The step and, on request, its pad are written by two separate edits, the step first.
bool CueStacks::promptRenameStackStep(const Uuid& stepId, bool syncPad) {
    const auto stacks = stacksCopy();
    const auto si = stackIndex(stacks, activeStackId_);
    if (!si) return false;
    const auto k = stepIndex(stacks[*si], stepId);
    if (!k) return false;
    StackStep step = stacks[*si].steps[*k];

    StoreTextPrompt prompt;
    prompt.title = "Rename track";
    prompt.message =
        syncPad ? "Updates this stack step and the linked pad title." : "Name shown in the stack list for this step.";
    prompt.text = step.title;
    prompt.placeholder = "Track name";
    prompt.buttons = {"Rename", "Cancel"};
    const auto answer = prompter_.askText(prompt);
    if (!answer) return false;
    // Only a cancelled prompt stops the rename. An answer of blanks alone is trimmed to nothing
    // and becomes "Untitled", so this path never stores an empty title.
    std::string title = trimmingWhitespace(*answer);
    if (title.empty()) title = "Untitled";

    step.title = title;
    updateStackStep(step);
    // A step without a pad, or one whose pad is no longer in the show, still keeps its new title;
    // just the pad part is skipped.
    if (syncPad && step.buttonId)
        if (auto pad = document_.show().button(*step.buttonId)) {
            pad->title = title;
            editing_.updateButton(*pad, true);
        }
    status_.set("Renamed track · " + title);
    return true;
}

// The copy lands directly behind its original and becomes the selected step. A step at index 2
// gets its duplicate at index 3, and later steps shift by one.
void CueStacks::duplicateStackStep(const Uuid& stepId) {
    auto stacks = stacksCopy();
    const auto si = stackIndex(stacks, activeStackId_);
    if (!si) return;
    auto& steps = stacks[*si].steps;
    const auto p = stepIndex(stacks[*si], stepId);
    if (!p) return;
    document_.registerUndo("Duplicate step");
    StackStep copy = steps[*p];
    // Steps are looked up and selected by id, so the copy needs its own; with the old one a lookup
    // could not tell the two apart.
    copy.id = Uuid::random();
    // A step without a cue number stays without one. Otherwise the numbers in the stack, the
    // original's included, are handed over for choosing the next.
    if (copy.cueNumber) copy.cueNumber = CueNumbering::next(copy.cueNumber, 1, cueNumbersIn(steps));
    // Kept aside because `copy` is moved into the list before the selection is set.
    const Uuid id = copy.id;
    steps.insert(steps.begin() + std::ptrdiff_t(*p + 1), std::move(copy));
    commitStacks(std::move(stacks));
    setSelectedStackStepId(id);
}

void CueStacks::removeStackStep(const Uuid& stepId) {
    auto stacks = stacksCopy();
    const auto si = stackIndex(stacks, activeStackId_);
    if (!si) return;
    document_.registerUndo("Remove stack step");
    auto& steps = stacks[*si].steps;
    std::erase_if(steps, [&](const StackStep& s) { return s.id == stepId; });
    // Worked out before the list is moved away by the commit; an empty stack gives no id.
    const std::optional<Uuid> first = steps.empty() ? std::nullopt : std::optional<Uuid>(steps.front().id);
    commitStacks(std::move(stacks));
    // The selection moves just when the removed step held it: to the first remaining step, or to
    // none in an emptied stack.
    if (selectedStackStepId_ == stepId) setSelectedStackStepId(first);
}

// `destination` counts positions in the list as it was before the move. With A B C D, positions
// {0} and destination 3, B and C go to `before`, A to `moved` and D to `after`, which gives B C A
// D. Moved steps keep their order among themselves, and positions past the end have no effect.
void CueStacks::moveStackSteps(const std::set<std::size_t>& positions, std::size_t destination) {
    auto stacks = stacksCopy();
    const auto si = stackIndex(stacks, activeStackId_);
    if (!si) return;
    document_.registerUndo("Reorder stack", "stack-reorder-" + stacks[*si].id.string());
    auto& steps = stacks[*si].steps;
    std::vector<StackStep> moved, before, after;
    // Steps are moved out one by one, so `steps` holds emptied entries until it is rebuilt from
    // the three parts below.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (positions.count(i))
            moved.push_back(std::move(steps[i]));
        else
            (i < destination ? before : after).push_back(std::move(steps[i]));
    }
    steps = std::move(before);
    steps.insert(steps.end(), std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()));
    steps.insert(steps.end(), std::make_move_iterator(after.begin()), std::make_move_iterator(after.end()));
    commitStacks(std::move(stacks));
}

void CueStacks::refreshStepTitlesFromPads() {
    auto stacks = stacksCopy();
    const auto si = stackIndex(stacks, activeStackId_);
    if (!si) return;
    document_.registerUndo("Refresh step titles");
    int changed = 0;
    for (auto& step : stacks[*si].steps) {
        const auto pad = step.buttonId ? document_.show().button(*step.buttonId) : std::nullopt;
        // Unlinked steps, missing pads and untitled pads leave the step's own title alone. Equal
        // titles are not counted, so the number reported is that of real changes.
        if (!pad || pad->title.empty() || pad->title == step.title) continue;
        step.title = pad->title;
        ++changed;
    }
    document_.editShow([&](ShowSet& s) { s.stacks = std::move(stacks); });
    if (changed == 0) {
        status_.set("Titles already match pads");
        return;
    }
    document_.markShowChanged();
    status_.set("Updated " + std::to_string(changed) + " titles from pads");
}

void CueStacks::fireSelectedStackStepOnly() {
    // `stack` and `step` are raw pointers into the show, and `step` is read again after the pad
    // has fired; this handle is held so that the show stays alive until then.
    const auto held = document_.sharedShow();
    const Quorvale* stack = activeStackInShow();
    // Each lookup feeds the next, so a missing stack, selection, step or pad all end as an empty
    // `pad` and the one message below.
    const auto k = stack && selectedStackStepId_ ? stepIndex(*stack, *selectedStackStepId_) : std::nullopt;
    const StackStep* step = k ? &stack->steps[*k] : nullptr;
    const auto pad = step && step->buttonId ? document_.show().button(*step->buttonId) : std::nullopt;
    if (!pad) {
        status_.set("Select a linked step to fire");
        return;
    }
    playback_.fire(*pad, true);
    status_.set("Fired “" + step->title + "” (solo)");
}

} // namespace qv
