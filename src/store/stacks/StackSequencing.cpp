// Cue-stack GO and sequencing: GO fires the first armed step at or after the standby playhead, waits
// its pre-wait, fires its pad through the one fire operation, then stands by, continues after the
// post-wait, or continues when the pad's sound ends.
//
// Pending work (pre-waits, auto-continues, the end of an auto-follow step's pad) carries the generation
// of the sequence it was made under. Every cancel (GO, reset, stack selection, Esc, Release, a new show)
// starts a new generation, so nothing made before it can start the stack again by itself.
//
// Waits are counted on the engine's clock from the moment a step was meant to fire, not from when its
// work happened to run, so a late timer never pushes the rest of a chain later.
#include <algorithm>
#include <cmath>

#include "engine/EngineCache.h"
#include "engine/EngineFiring.h"
#include "engine/core/EngineClock.h"
#include "model/CueKind.h"
#include "store/clocks/Clocks.h"
#include "store/command/CommandPath.h"
#include "store/command/ShowCommand.h"
#include "store/core/StatusLine.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/rules/PlaybackRules.h"
#include "store/rules/StackLookup.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace {

constexpr double kFlashClearSeconds = 0.7;
constexpr double kMinWait = 0.001;
/// Continuations that run at once nest inside the GO that fired them; past this depth they go to the
/// next turn of the loop instead, so a long chain of instant steps cannot exhaust the stack.
constexpr int kMaxGoDepth = 32;

} // namespace

const Quorvale* CueStacks::stackInShow(const Uuid& id) const {
    if (!document_.show().stacks) return nullptr;
    for (const auto& s : *document_.show().stacks)
        if (s.id == id) return &s;
    return nullptr;
}

const Quorvale* CueStacks::activeStackInShow() const {
    if (!document_.show().stacks || document_.show().stacks->empty()) return nullptr;
    if (activeStackId_)
        if (const Quorvale* s = stackInShow(*activeStackId_)) return s;
    return &document_.show().stacks->front();
}

std::optional<Quorvale> CueStacks::activeStack() const {
    const Quorvale* s = activeStackInShow();
    return s ? std::optional<Quorvale>(*s) : std::nullopt;
}

void CueStacks::stackGo() { goAt(clock_.uptime()); }

void CueStacks::goAt(double intendedAt) {
    ensureStacksExist();
    if (playback_.playbackServices().focus->isTypingInTextField()) playback_.playbackServices().focus->endTextEditing();
    const auto held = document_.sharedShow(); // keeps `stack` valid while the setters below notify
    const Quorvale* stack = activeStackInShow();
    if (!stack || stack->steps.empty()) {
        status_.set("Stack empty — drop audio or Add pad");
        return;
    }
    cancelSequenceTimers();
    if (stackPlayhead_ < 0) setStackPlayhead(0);
    const auto count = std::int64_t(stack->steps.size());
    if (stackPlayhead_ >= count) {
        setStackRunning(false);
        status_.set("Stack complete — Reset to top (or ↑)");
        return;
    }
    auto i = stackPlayhead_;
    while (i < count && !stack->steps[std::size_t(i)].armed)
        ++i;
    if (i == count) {
        setStackPlayhead(count);
        setStackRunning(false);
        status_.set("Stack complete (remaining disarmed)");
        return;
    }
    const StackStep step = stack->steps[std::size_t(i)];
    const Uuid stackId = stack->id;
    // The stack's place stays where it was: the next GO plays the step this one could not.
    if (refuseSilentStep(step)) return;
    setStackFlashStepId(step.id);
    scheduleFlashClear();
    setStackPlayhead(i + 1);
    setSelectedStackStepId(i + 1 < count ? stack->steps[std::size_t(i + 1)].id : step.id);
    emit placeMoved(); // the draft keeps the playhead and selection at once
    setStackRunning(true);
    if (document_.showOptions().gameClockEnabled && document_.showOptions().gameClockAutoStartOnStackGo)
        clocks_.startGameClock();
    scheduleFireStackStep(step, stackId, intendedAt);
}

void CueStacks::scheduleFireStackStep(const StackStep& step, const Uuid& stackId, double dueAt) {
    if (!(step.preWait > kMinWait)) {
        fireStackStep(step, stackId, dueAt);
        return;
    }
    const Uuid token = Uuid::random();
    const std::uint64_t generation = sequenceGeneration_;
    const double fireAt = dueAt + step.preWait;
    status_.set("Pre-wait · " + fixedText(step.preWait, 1) + "s · " + step.title);
    sequenceTokens_[token] = clock_.after(fireAt - clock_.uptime(), [this, token, generation, step, stackId, fireAt] {
        sequenceTokens_.erase(token);
        if (generation == sequenceGeneration_) fireStackStep(step, stackId, fireAt);
    });
}

bool CueStacks::refuseSilentStep(const StackStep& step) {
    const auto pad = step.buttonId ? document_.show().button(*step.buttonId) : std::nullopt;
    if (!pad) return false;
    const auto refused = playback_.fireRefusal(*pad, step.title.empty() ? titleOr(*pad, "pad") : step.title);
    if (!refused) return false;
    setStackRunning(false);
    status_.set(*refused);
    return true;
}

void CueStacks::fadeOutOthersForStep() {
    // The stacks' own default fade; pending fires are left to start.
    const double d = playback_.modes().fadeOutDefault();
    firing_.fadeAllBusy(std::max(d > 0 ? d : 0.8, 0.05));
}

void CueStacks::fireStackStep(const StackStep& step, const Uuid& stackId, double dueAt) {
    if (!stackInShow(stackId)) return;
    const auto pad = step.buttonId ? document_.show().button(*step.buttonId) : std::nullopt;
    // Only a missing pad, or a sound pad with nothing to play, is skipped; MIDI, light and file-less
    // video cues are valid steps.
    const bool noFile = pad && playsAudio(pad->kind) && !hasFile(*pad);
    // From what the engine knows of the file, never asked of the disk here: a file not looked up yet is
    // left to the fire, which looks it up on its share and says why it cannot play.
    const bool fileGone = pad && !noFile && playsAudio(pad->kind) && [&] {
        const auto found = cache_.knownFile(pad->filePath);
        return found && !found->path;
    }();
    if (!pad || noFile || fileGone) {
        const std::string note = (fileGone ? "Missing file for “" : "Missing pad for “") + step.title + "”";
        status_.set(note);
        handleStackContinue(step, stackId, true, dueAt);
        // Standing by after a skip, the operator still reads why nothing played.
        if (step.continueMode == StackContinueMode::stop) status_.set(note);
        return;
    }
    // Refused at its fire (the server went during its pre-wait): standby goes back to it, unless the
    // operator has moved the playhead meanwhile.
    if (refuseSilentStep(step)) {
        const auto held = document_.sharedShow();
        if (const Quorvale* stack = stackInShow(stackId); stack && activeStackInShow() == stack)
            if (const auto at = stepIndex(*stack, step.id); at && stackPlayhead_ == std::int64_t(*at) + 1) {
                setStackPlayheadToStep(std::int64_t(*at), step.id);
                emit placeMoved();
            }
        return;
    }
    if (step.fadeStopOthers) fadeOutOthersForStep();
    playback_.modes().followStepTempo(step.bpm);
    status_.set("GO · " + step.title);

    if (step.continueMode == StackContinueMode::afterEnd && reportsEnd(pad->kind, hasFile(*pad))) {
        const std::uint64_t generation = sequenceGeneration_;
        playback_.fire(*pad, true, [this, generation, step, stackId] {
            if (generation == sequenceGeneration_) handleStackContinue(step, stackId, true, clock_.uptime());
        });
    } else {
        playback_.fire(*pad, true);
        handleStackContinue(step, stackId, step.continueMode == StackContinueMode::afterEnd, dueAt);
    }
}

void CueStacks::handleStackContinue(const StackStep& step, const Uuid& stackId, bool audioEnded, double firedAt) {
    if (!stackInShow(stackId)) {
        setStackRunning(false);
        return;
    }
    switch (step.continueMode) {
    case StackContinueMode::stop: {
        setStackRunning(false);
        const auto held = document_.sharedShow();
        const Quorvale* active = activeStackInShow();
        const auto n = active ? std::int64_t(active->steps.size()) : 0;
        const auto p = stackPlayhead_;
        if (p >= n)
            status_.set("Stack complete");
        else if (p >= 0)
            status_.set("Standby · " + active->steps[std::size_t(p)].title + " · Space = next GO");
        else
            status_.set("Standby · Space = next GO");
        return;
    }
    case StackContinueMode::afterDelay: {
        const double d = step.postWait > 0 ? step.postWait : 0; // negative or not a number: 0
        const double goAtTime = firedAt + d;
        if (d < kMinWait) {
            if (goDepth_ >= kMaxGoDepth) {
                const std::uint64_t generation = sequenceGeneration_;
                const Uuid token = Uuid::random();
                sequenceTokens_[token] = clock_.after(0, [this, token, generation, goAtTime] {
                    sequenceTokens_.erase(token);
                    if (generation == sequenceGeneration_) goAt(goAtTime);
                });
                return;
            }
            ++goDepth_;
            goAt(goAtTime);
            --goDepth_;
            return;
        }
        const std::uint64_t generation = sequenceGeneration_;
        const Uuid token = Uuid::random();
        status_.set("Auto-continue in " + fixedText(d, 1) + "s");
        sequenceTokens_[token] = clock_.after(goAtTime - clock_.uptime(), [this, token, generation, goAtTime] {
            sequenceTokens_.erase(token);
            if (generation == sequenceGeneration_) goAt(goAtTime);
        });
        return;
    }
    case StackContinueMode::afterEnd:
        if (!audioEnded) return;
        if (goDepth_ >= kMaxGoDepth) {
            const std::uint64_t generation = sequenceGeneration_;
            const Uuid token = Uuid::random();
            sequenceTokens_[token] = clock_.after(0, [this, token, generation] {
                sequenceTokens_.erase(token);
                if (generation == sequenceGeneration_) stackGo();
            });
            return;
        }
        ++goDepth_;
        stackGo();
        --goDepth_;
        return;
    }
}

void CueStacks::scheduleFlashClear() {
    if (flashClearWork_) flashClearWork_->cancel();
    flashClearWork_ = clock_.after(kFlashClearSeconds, [this] {
        playback_.midiLearn().setMidiFlashButtonId(std::nullopt);
        playback_.midiLearn().setMidiFlashCommandRaw(std::nullopt);
        setStackFlashStepId(std::nullopt);
    });
}

void CueStacks::selectPadAtPlayhead() {
    if (view_.layoutDragging()) return;
    const Quorvale* stack = activeStackInShow();
    if (!stack || stackPlayhead_ < 0 || stackPlayhead_ >= std::int64_t(stack->steps.size())) return;
    const auto& pad = stack->steps[std::size_t(stackPlayhead_)].buttonId;
    if (!pad) return;
    playback_.setSelectedButtonId(pad);
    playback_.nowPlaying().refreshBroadcastWaveform();
}

void CueStacks::selectPadOfSelectedStep() {
    if (view_.layoutDragging()) return;
    if (const Quorvale* stack = activeStackInShow(); stack && selectedStackStepId_)
        if (const auto at = stepIndex(*stack, *selectedStackStepId_))
            if (const auto& pad = stack->steps[*at].buttonId) playback_.setSelectedButtonId(pad);
    playback_.nowPlaying().refreshBroadcastWaveform();
}

void CueStacks::stackResetPlayhead() {
    setStackPlayhead(0);
    cancelSequenceTimers();
    setStackRunning(false);
    if (const Quorvale* s = activeStackInShow(); s && !s->steps.empty()) {
        const Uuid first = s->steps.front().id;
        setSelectedStackStepId(first);
    }
    status_.set("Playhead → top");
    emit placeMoved();
}

void CueStacks::moveStackPlayhead(std::int64_t delta) {
    ensureStacksExist();
    const auto held = document_.sharedShow();
    const Quorvale* s = activeStackInShow();
    if (!s || s->steps.empty()) return;
    const auto count = std::int64_t(s->steps.size());
    // A remote client may ask for any 64-bit delta: past either end it is the end, never an overflow.
    std::int64_t moved = 0;
    if (__builtin_add_overflow(stackPlayhead_, delta, &moved)) moved = delta < 0 ? 0 : count;
    const auto p = std::clamp<std::int64_t>(moved, 0, count);
    setStackPlayhead(p);
    if (p < count) {
        setSelectedStackStepId(s->steps[std::size_t(p)].id);
        status_.set("Standby · " + s->steps[std::size_t(p)].title);
    } else {
        status_.set("Standby past end — Reset or ↑");
    }
    emit placeMoved();
}

void CueStacks::stackGoFromSelection() {
    if (const Quorvale* s = activeStackInShow(); s && selectedStackStepId_) {
        const auto it = std::find_if(s->steps.begin(), s->steps.end(),
                                     [&](const StackStep& st) { return st.id == *selectedStackStepId_; });
        if (it != s->steps.end()) setStackPlayhead(std::int64_t(it - s->steps.begin()));
    }
    stackGo();
}

void CueStacks::setStackPlayheadToStep(std::int64_t index, const Uuid& stepId) {
    setStackPlayhead(index);
    setSelectedStackStepId(stepId);
}

void CueStacks::stackGoFromStep(std::int64_t index, const Uuid& stepId) {
    commands_.perform(ShowCommand::goFromStep(index, stepId));
}

void CueStacks::setAllStepsArmed(bool armed) {
    if (!activeStackId_ || !stackInShow(*activeStackId_)) return;
    document_.registerUndo(armed ? "Arm all steps" : "Disarm all steps");
    auto stacks = stacksCopy();
    for (auto& s : stacks)
        if (s.id == *activeStackId_)
            for (auto& step : s.steps)
                step.armed = armed;
    commitStacks(std::move(stacks));
    status_.set(armed ? "All steps armed" : "All steps disarmed");
}

void CueStacks::selectStack(const Uuid& id) {
    setActiveStackId(id);
    setStackPlayhead(0);
    const Quorvale* s = stackInShow(id);
    setSelectedStackStepId(s && !s->steps.empty() ? std::optional<Uuid>(s->steps.front().id) : std::nullopt);
    cancelSequenceTimers();
    setStackRunning(false);
}

void CueStacks::armMidiLearnCommand(MidiCommand command) {
    playback_.midiLearn().armMidiLearn(MidiLearnTarget::command(command));
    status_.set("MIDI Learn · " + std::string(title(command)) + " — press controller",
                playback_.midiLearn().whileMidiLearnWaits());
}

std::string CueStacks::stackStandbyTitle() const {
    const Quorvale* s = activeStackInShow();
    if (!s || stackPlayhead_ < 0 || stackPlayhead_ >= std::int64_t(s->steps.size())) return "";
    const auto& step = s->steps[std::size_t(stackPlayhead_)];
    if (step.buttonId)
        if (const auto pad = document_.show().button(*step.buttonId); pad && !pad->title.empty()) return pad->title;
    return step.title;
}

std::vector<Quorvale> CueStacks::stacksCopy() const {
    return document_.show().stacks.value_or(std::vector<Quorvale>{});
}

void CueStacks::commitStacks(std::vector<Quorvale> stacks) {
    document_.editShow([&](ShowSet& s) { s.stacks = std::move(stacks); });
    document_.markShowChanged();
}

void CueStacks::cancelSequenceTimers() {
    for (auto& [id, work] : sequenceTokens_)
        if (work) work->cancel();
    sequenceTokens_.clear();
    ++sequenceGeneration_; // completions made before this do nothing
}

} // namespace qv
