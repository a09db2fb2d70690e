// Step move mode: a press held for a second on a step row picks the step up; a drop over the step list
// lands it before or after the row under the pointer, a drop on a stack of the rail puts it at that
// stack's end. The step moves whole, id and all. Refused while a stack runs; starting it is refused in
// show mode.
#include "store/AppStore.h"
#include "store/playback/FrameHitTest.h"
#include "store/stacks/StackLookup.h"

namespace qv {

namespace {

constexpr double kArmSeconds = 1.0;
constexpr const char* kRunning = "Stop the running stack before moving steps";
constexpr const char* kShowMode = "Exit show mode to rearrange steps";
constexpr const char* kMoving = "MOVE · keep holding and drag to another step (or a stack in the rail)";

std::string titleOrUntitled(const StackStep& step) { return step.title.empty() ? "Untitled" : step.title; }

/// At or below the vertical middle of the frame (window coordinates grow downwards).
bool inLowerHalf(const QRectF& frame, QPointF p) { return p.y() >= frame.center().y(); }

} // namespace

// Scans the stacks in show order and gives the id of the stack holding the step and the step's
// zero-based index there. The result is empty when the show has no stacks or none holds the step.
// The index goes stale as soon as steps are added, removed or moved.
std::optional<AppStore::StackStepMoveLocation> AppStore::stackStepLocation(const Uuid& stepId) const {
    if (!show_->stacks) return std::nullopt;
    for (const auto& stack : *show_->stacks)
        if (const auto k = stepIndex(stack, stepId)) return StackStepMoveLocation{stack.id, *k};
    return std::nullopt;
}

void AppStore::cancelStackMoveArmTimer() {
    if (stackMoveArmTimer_) stackMoveArmTimer_->cancel();
    stackMoveArmTimer_.reset();
    stackMoveArmPendingId_.reset();
}

// The old hold is dropped before anything is checked, so a new press replaces it even when the new
// one is refused. An unknown step ends here without a message.
void AppStore::scheduleStackMoveArm(const Uuid& stepId) {
    cancelStackMoveArmTimer();
    const auto at = stackStepLocation(stepId);
    if (!at) return;
    if (stackRunning_) return setStatusMessage(kRunning);
    if (stackShowMode_) return setStatusMessage(kShowMode);
    stackMoveArmPendingId_ = stepId;
    setStatusMessage("Hold to move “" + titleOrUntitled(stackInShow(at->stackId)->steps[at->index]) + "”…");
    stackMoveArmTimer_ = clock().after(kArmSeconds, [this, stepId] {
        if (stackMoveArmPendingId_ != stepId) return; // released, replaced or cancelled meanwhile
        stackMoveArmPendingId_.reset();
        stackMoveArmTimer_.reset();
        // Passing false keeps the mode on when this step is already picked up. The running and
        // show-mode checks are made again there, since either state can change during the hold.
        beginStackMoveMode(stepId, false);
    });
}

// The same-step case comes before the refusals, so a second call for the picked-up step can still
// switch the mode off while a stack runs or in show mode.
void AppStore::beginStackMoveMode(const Uuid& stepId, bool toggleOffIfSame) {
    cancelStackMoveArmTimer();
    if (!stackStepLocation(stepId)) return setStatusMessage("Choose a step to move");
    if (stackMoveSourceId_ == stepId) {
        if (toggleOffIfSame)
            cancelStackMoveMode(false);
        else
            setStatusMessage(kMoving);
        return;
    }
    if (stackRunning_) return setStatusMessage(kRunning);
    if (stackShowMode_) return setStatusMessage(kShowMode);
    assign(stackMoveSourceId_, std::optional<Uuid>(stepId), &AppStore::stackMoveSourceIdChanged);
    setSelectedStackStepId(stepId);
    assign(stackMoveHoverStepId_, std::optional<Uuid>(), &AppStore::stackMoveHoverStepIdChanged);
    assign(stackMoveHoverStackId_, std::optional<Uuid>(), &AppStore::stackMoveHoverStackIdChanged);
    setStatusMessage(kMoving);
}

// Clears the source, both hover targets and the insert side together, but leaves the arm timer and
// the status line to the callers.
void AppStore::endStackMoveMode() {
    assign(stackMoveSourceId_, std::optional<Uuid>(), &AppStore::stackMoveSourceIdChanged);
    assign(stackMoveHoverStepId_, std::optional<Uuid>(), &AppStore::stackMoveHoverStepIdChanged);
    assign(stackMoveHoverStackId_, std::optional<Uuid>(), &AppStore::stackMoveHoverStackIdChanged);
    assign(stackMoveInsertAfter_, false, &AppStore::stackMoveInsertAfterChanged);
}

// Drops a pending hold in every case. If no step was picked up and nothing is hovered, it ends
// there without a message, even when `silent` is false.
void AppStore::cancelStackMoveMode(bool silent) {
    cancelStackMoveArmTimer();
    if (!stackMoveSourceId_ && !stackMoveHoverStepId_ && !stackMoveHoverStackId_) return;
    endStackMoveMode();
    if (!silent) setStatusMessage("Move cancelled");
}

std::optional<Uuid> AppStore::stackRailId(QPointF atGlobal) const {
    return smallestFrameAt(stackRailGlobalFrames_, atGlobal);
}

// Both callers pass the dragged step as `excluding`, so its own row is never the drop target.
std::optional<Uuid> AppStore::stackStepId(QPointF atGlobal, const std::optional<Uuid>& excluding) const {
    return smallestFrameAt(stackStepGlobalFrames_, atGlobal, excluding);
}

// The rail is tried before the step list, and setting one hover target clears the other, so at
// most one is set on return.
void AppStore::updateStackMoveHover(QPointF atGlobal, const Uuid& sourceId) {
    if (const auto rail = stackRailId(atGlobal)) {
        assign(stackMoveHoverStackId_, rail, &AppStore::stackMoveHoverStackIdChanged);
        assign(stackMoveHoverStepId_, std::optional<Uuid>(), &AppStore::stackMoveHoverStepIdChanged);
        return;
    }
    assign(stackMoveHoverStackId_, std::optional<Uuid>(), &AppStore::stackMoveHoverStackIdChanged);
    const auto step = stackStepId(atGlobal, sourceId);
    const auto frame = step ? stackStepGlobalFrames_.find(*step) : stackStepGlobalFrames_.end();
    // The end iterator stands for both cases: no row under the pointer, and a row without a
    // recorded frame.
    if (frame == stackStepGlobalFrames_.end()) {
        assign(stackMoveHoverStepId_, std::optional<Uuid>(), &AppStore::stackMoveHoverStepIdChanged);
        return;
    }
    assign(stackMoveHoverStepId_, step, &AppStore::stackMoveHoverStepIdChanged);
    // For a row from y 100 to 140 the middle is 120: a pointer at 119 means before the row, one at
    // 120 means after it.
    assign(stackMoveInsertAfter_, inLowerHalf(frame->second, atGlobal), &AppStore::stackMoveInsertAfterChanged);
}

// Finds the target again from the drop point instead of trusting the last hover. A drop that hits
// nothing clears the hover but keeps the source, so the mode stays armed for another try.
void AppStore::completeStackMoveDrag(const Uuid& sourceId, QPointF atGlobal) {
    assign(stackMoveHoverStepId_, std::optional<Uuid>(), &AppStore::stackMoveHoverStepIdChanged);
    assign(stackMoveHoverStackId_, std::optional<Uuid>(), &AppStore::stackMoveHoverStackIdChanged);
    if (const auto rail = stackRailId(atGlobal)) {
        const Quorvale* stack = stackInShow(*rail);
        moveStackStep(sourceId, *rail, stack ? std::int64_t(stack->steps.size()) : 0);
        return;
    }
    const auto step = stackStepId(atGlobal, sourceId);
    const auto at = step ? stackStepLocation(*step) : std::nullopt;
    const auto frame = step ? stackStepGlobalFrames_.find(*step) : stackStepGlobalFrames_.end();
    if (!at || frame == stackStepGlobalFrames_.end()) {
        setStatusMessage("Move still armed · drag onto another step or a stack in the left rail");
        return;
    }
    // The index still counts the dragged step in its old place; moveStackStep corrects for that.
    moveStackStep(sourceId, at->stackId, std::int64_t(at->index) + (inLowerHalf(frame->second, atGlobal) ? 1 : 0));
}

// Edits a copy of the stacks and hands it back in one piece. The early returns change nothing in
// the show and leave move mode on.
void AppStore::moveStackStep(const Uuid& stepId, const Uuid& toStack, std::int64_t index) {
    if (stackRunning_) return setStatusMessage(kRunning);
    auto stacks = stacksCopy();
    std::optional<std::size_t> s, k;
    for (std::size_t i = 0; i < stacks.size() && !k; ++i)
        if ((k = stepIndex(stacks[i], stepId))) s = i;
    if (!k) return;
    const auto t = stackIndex(stacks, toStack);
    if (!t) return;
    // Registered only once the step and the target stack are found, so a failed lookup leaves no
    // undo entry.
    registerUndo("Move stack step");
    // Copied before the erase, which would invalidate a reference into the vector.
    StackStep step = stacks[*s].steps[*k];
    stacks[*s].steps.erase(stacks[*s].steps.begin() + std::ptrdiff_t(*k));
    // In A B C D E, dropping B (1) on the lower half of D (3) gives index 4. Erasing B lowers it
    // to 3, and the result is A C D B E.
    if (*t == *s && std::int64_t(*k) < index) --index; // the index counted the step's old place
    auto& target = stacks[*t];
    const auto i = std::clamp<std::int64_t>(index, 0, std::int64_t(target.steps.size()));
    target.steps.insert(target.steps.begin() + i, step);
    // Built before the edit, because `target` refers into `stacks`, which is moved from below.
    const std::string message =
        "Moved “" + titleOrUntitled(step) + "” → " + target.name + " · #" + std::to_string(i + 1);
    editShow([&](ShowSet& sh) { sh.stacks = std::move(stacks); });
    setActiveStackId(toStack);
    setSelectedStackStepId(step.id);
    setStackPlayhead(i);
    endStackMoveMode();
    markShowChanged();
    setStatusMessage(message);
}

} // namespace qv
