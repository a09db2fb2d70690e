// Step move mode: a press held for a second on a step row picks the step up; a drop over the step list
// lands it before or after the row under the pointer, a drop on a stack of the rail puts it at that
// stack's end. The step moves whole, id and all. Refused while a stack runs; starting it is refused in
// show mode.
#include "engine/core/EngineClock.h"
#include "store/core/FrameHitTest.h"
#include "store/core/StatusLine.h"
#include "store/document/ShowDocument.h"
#include "store/playback/MidiLearn.h"
#include "store/playback/Playback.h"
#include "store/rules/StackLookup.h"
#include "store/stacks/CueStacks.h"

namespace qv {

namespace {

// Moves a step through two states: a pending hold (stackMoveArmPendingId_ and its timer), then the
// move mode itself, which is on while stackMoveSourceId_ is set. Hover updates only mark the
// target; the drop works out its place again from the pointer. A drop, a tap on a stack and a
// click on another step all end in moveStackStep, which makes the edit and leaves the mode. Their
// indexes count the list with the moved step still in it, and moveStackStep corrects for that.
constexpr double kStepArmSeconds = 1.0;
constexpr const char* kRunning = "Stop the running stack before moving steps";
constexpr const char* kShowMode = "Exit show mode to rearrange steps";
constexpr const char* kStepMoving = "MOVE · keep holding and drag to another step (or a stack in the rail)";

std::string titleOrUntitled(const StackStep& step) { return step.title.empty() ? "Untitled" : step.title; }

/// At or below the vertical middle of the frame (window coordinates grow downwards).
bool inLowerHalf(const QRectF& frame, QPointF p) { return p.y() >= frame.center().y(); }

} // namespace

// Searches every stack, not just the active one, and returns the first match.
std::optional<CueStacks::StackStepMoveLocation> CueStacks::stackStepLocation(const Uuid& stepId) const {
    if (!document_.show().stacks) return std::nullopt;
    for (const auto& stack : *document_.show().stacks)
        if (const auto k = stepIndex(stack, stepId)) return StackStepMoveLocation{stack.id, *k};
    return std::nullopt;
}

// Clearing the pending id matters as much as cancelling the timer: the timer's callback and the
// “Hold to move” status both test it.
void CueStacks::cancelStackMoveArmTimer() {
    if (stackMoveArmTimer_) stackMoveArmTimer_->cancel();
    stackMoveArmTimer_.reset();
    stackMoveArmPendingId_.reset();
}

// Condition handed over with a status text: true only while this very step is being moved. The id
// is captured by value, so it outlives the caller's reference.
std::function<bool()> CueStacks::whileStackMoveFrom(const Uuid& stepId) {
    return [this, stepId] { return stackMoveSourceId_ == stepId; };
}

// An earlier hold is dropped first, even if this press is then refused, so at most one hold is
// pending.
void CueStacks::scheduleStackMoveArm(const Uuid& stepId) {
    cancelStackMoveArmTimer();
    const auto at = stackStepLocation(stepId);
    if (!at) return;
    if (stackRunning_) return status_.set(kRunning);
    if (stackShowMode_) return status_.set(kShowMode);
    stackMoveArmPendingId_ = stepId;
    status_.set("Hold to move “" + titleOrUntitled(stackInShow(at->stackId)->steps[at->index]) + "”…",
                [this, stepId] { return stackMoveArmPendingId_ == stepId; });
    stackMoveArmTimer_ = clock_.after(kStepArmSeconds, [this, stepId] {
        if (stackMoveArmPendingId_ != stepId) return; // released, replaced or cancelled meanwhile
        stackMoveArmPendingId_.reset();
        stackMoveArmTimer_.reset();
        beginStackMoveMode(stepId, false);
    });
}

void CueStacks::beginStackMoveMode(const Uuid& stepId, bool toggleOffIfSame) {
    cancelStackMoveArmTimer();
    if (!stackStepLocation(stepId)) return status_.set("Choose a step to move");
    // Tested before the running and show mode checks, so a move already under way can still be
    // toggled off when a new one would be refused.
    if (stackMoveSourceId_ == stepId) {
        if (toggleOffIfSame)
            cancelStackMoveMode(false);
        else
            status_.set(kStepMoving, whileStackMoveFrom(stepId));
        return;
    }
    if (stackRunning_) return status_.set(kRunning);
    if (stackShowMode_) return status_.set(kShowMode);
    assign(stackMoveSourceId_, std::optional<Uuid>(stepId), &CueStacks::stackMoveSourceIdChanged);
    setSelectedStackStepId(stepId);
    assign(stackMoveHoverStepId_, std::optional<Uuid>(), &CueStacks::stackMoveHoverStepIdChanged);
    assign(stackMoveHoverStackId_, std::optional<Uuid>(), &CueStacks::stackMoveHoverStackIdChanged);
    // Set after stackMoveSourceId_, because the condition passed along is false until then.
    status_.set(kStepMoving, whileStackMoveFrom(stepId));
}

// Clears the mode without a status text, so that cancelling and a finished move can each set their
// own.
void CueStacks::endStackMoveMode() {
    assign(stackMoveSourceId_, std::optional<Uuid>(), &CueStacks::stackMoveSourceIdChanged);
    assign(stackMoveHoverStepId_, std::optional<Uuid>(), &CueStacks::stackMoveHoverStepIdChanged);
    assign(stackMoveHoverStackId_, std::optional<Uuid>(), &CueStacks::stackMoveHoverStackIdChanged);
    assign(stackMoveInsertAfter_, false, &CueStacks::stackMoveInsertAfterChanged);
}

void CueStacks::cancelStackMoveMode(bool silent) {
    cancelStackMoveArmTimer();
    // A hold that had not yet picked up its step ends here without “Move cancelled”, its timer
    // already stopped above.
    if (!stackMoveSourceId_ && !stackMoveHoverStepId_ && !stackMoveHoverStackId_) return;
    endStackMoveMode();
    if (!silent) status_.set("Move cancelled");
}

std::optional<Uuid> CueStacks::stackRailId(QPointF atGlobal) const {
    return smallestFrameAt(stackRailGlobalFrames_, atGlobal);
}

// The excluded id keeps the moved step's own row from being found as its target.
std::optional<Uuid> CueStacks::stackStepId(QPointF atGlobal, const std::optional<Uuid>& excluding) const {
    return smallestFrameAt(stackStepGlobalFrames_, atGlobal, excluding);
}

void CueStacks::updateStackMoveHover(QPointF atGlobal, const Uuid& sourceId) {
    // The rail is tested before the rows, and setting one hover clears the other, so a stack and a
    // step are not marked together.
    if (const auto rail = stackRailId(atGlobal)) {
        assign(stackMoveHoverStackId_, rail, &CueStacks::stackMoveHoverStackIdChanged);
        assign(stackMoveHoverStepId_, std::optional<Uuid>(), &CueStacks::stackMoveHoverStepIdChanged);
        return;
    }
    assign(stackMoveHoverStackId_, std::optional<Uuid>(), &CueStacks::stackMoveHoverStackIdChanged);
    const auto step = stackStepId(atGlobal, sourceId);
    const auto frame = step ? stackStepGlobalFrames_.find(*step) : stackStepGlobalFrames_.end();
    if (frame == stackStepGlobalFrames_.end()) {
        assign(stackMoveHoverStepId_, std::optional<Uuid>(), &CueStacks::stackMoveHoverStepIdChanged);
        return;
    }
    assign(stackMoveHoverStepId_, step, &CueStacks::stackMoveHoverStepIdChanged);
    // For a row from y 100 to 140 the middle is 120: a pointer at 119 means before the row, at 120
    // after it.
    assign(stackMoveInsertAfter_, inLowerHalf(frame->second, atGlobal), &CueStacks::stackMoveInsertAfterChanged);
}

void CueStacks::completeStackMoveDrag(const Uuid& sourceId, QPointF atGlobal) {
    // The marks go before the target is known, so a drop that misses leaves none behind while the
    // move stays armed.
    assign(stackMoveHoverStepId_, std::optional<Uuid>(), &CueStacks::stackMoveHoverStepIdChanged);
    assign(stackMoveHoverStackId_, std::optional<Uuid>(), &CueStacks::stackMoveHoverStackIdChanged);
    if (const auto rail = stackRailId(atGlobal)) {
        const Quorvale* stack = stackInShow(*rail);
        // The stack's size is the index past its last step. If the step already lives there the
        // size counts it too, and moveStackStep takes that one off.
        moveStackStep(sourceId, *rail, stack ? std::int64_t(stack->steps.size()) : 0);
        return;
    }
    const auto step = stackStepId(atGlobal, sourceId);
    // A row may still have a frame though its step is no longer in the show; that counts as a
    // miss.
    const auto at = step ? stackStepLocation(*step) : std::nullopt;
    const auto frame = step ? stackStepGlobalFrames_.find(*step) : stackStepGlobalFrames_.end();
    if (!at || frame == stackStepGlobalFrames_.end()) {
        status_.set("Move still armed · drag onto another step or a stack in the left rail",
                    whileStackMoveFrom(sourceId));
        return;
    }
    moveStackStep(sourceId, at->stackId, std::int64_t(at->index) + (inLowerHalf(frame->second, atGlobal) ? 1 : 0));
}

// With a move under way a tap is a drop at the stack's end; otherwise it selects the stack.
void CueStacks::tapStack(const Uuid& stackId) {
    if (!stackMoveSourceId_) return selectStack(stackId);
    const Quorvale* stack = stackInShow(stackId);
    moveStackStep(*stackMoveSourceId_, stackId, stack ? std::int64_t(stack->steps.size()) : 0);
}

// The index serves only a plain click, as the new playhead. A move looks the clicked step up by id
// instead.
void CueStacks::clickStep(const Uuid& stepId, std::int64_t index, bool belowMiddle) {
    if (stackMoveSourceId_ && *stackMoveSourceId_ != stepId) {
        const auto loc = stackStepLocation(stepId);
        if (!loc) return;
        moveStackStep(*stackMoveSourceId_, loc->stackId, std::int64_t(loc->index) + (belowMiddle ? 1 : 0));
        return;
    }
    // A click on the step being moved is swallowed, so it changes neither the selection nor the
    // playhead.
    if (stackMoveSourceId_ == stepId) return;
    // While MIDI learn waits, the click names the step to learn for and moves nothing.
    if (auto& learn = playback_.midiLearn(); learn.midiLearnWaiting()) {
        learn.armMidiLearn(MidiLearnTarget::stackStep(stepId));
        return;
    }
    setSelectedStackStepId(stepId);
    setStackPlayhead(index);
    // Emitted once both the selection and the playhead are in place.
    emit placeMoved();
}

// Takes the index as counted before the step is removed. Step and target stack are both looked up
// before registerUndo, so an unknown one changes nothing.
void CueStacks::moveStackStep(const Uuid& stepId, const Uuid& toStack, std::int64_t index) {
    if (stackRunning_) return status_.set(kRunning);
    auto stacks = stacksCopy();
    std::optional<std::size_t> s, k;
    for (std::size_t i = 0; i < stacks.size() && !k; ++i)
        if ((k = stepIndex(stacks[i], stepId))) s = i;
    if (!k) return;
    const auto t = stackIndex(stacks, toStack);
    if (!t) return;
    document_.registerUndo("Move stack step");
    // Copied out first, since the erase below destroys the original.
    StackStep step = stacks[*s].steps[*k];
    stacks[*s].steps.erase(stacks[*s].steps.begin() + std::ptrdiff_t(*k));
    // In A B C D, dropping A after C gives index 3; with A gone that becomes 2, and the result is
    // B C A D. Dropping D before B gives index 1, which stays, as D came from behind it.
    if (*t == *s && std::int64_t(*k) < index) --index; // the index counted the step's old place
    auto& target = stacks[*t];
    // Clamped after the removal, so an index past either end lands at that end and the insert
    // stays in range.
    const auto i = std::clamp<std::int64_t>(index, 0, std::int64_t(target.steps.size()));
    target.steps.insert(target.steps.begin() + i, step);
    // Built while target still refers into stacks, which is moved into the show next.
    const std::string message =
        "Moved “" + titleOrUntitled(step) + "” → " + target.name + " · #" + std::to_string(i + 1);
    document_.editShow([&](ShowSet& sh) { sh.stacks = std::move(stacks); });
    setActiveStackId(toStack);
    setSelectedStackStepId(step.id);
    setStackPlayhead(i);
    endStackMoveMode();
    document_.markShowChanged();
    status_.set(message);
}

} // namespace qv
