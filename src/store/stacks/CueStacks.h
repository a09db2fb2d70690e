#pragma once
// CueStacks: the cue stacks. The active stack, playhead, selected step, running state, show mode, the
// cue-number edit and the filter; GO and sequencing with pre-waits and continue modes (cancelSequenceTimers
// cancels every pending one), standby, stack management, step editing, numbering and adding, the step move
// mode and the stacks-to-board spill. Files: stacks/StackSequencing.cpp, stacks/StackManagement.cpp,
// stacks/StackStepEditing.cpp, stacks/StackNumbering.cpp, stacks/StackStepAdding.cpp, stacks/StackMoveMode.cpp,
// stacks/StacksSpill.cpp, stacks/CueStacksProperties.cpp (setters, show mode). On the border: armMidiLearnCommand
// stays with the stack GO it learns; stackShowMode is a stored interface preference kept with the stacks.
#include <QObject>
#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/ShowSet.h"
#include "store/core/EngineFwd.h"
#include "store/core/StackFacts.h"
#include "store/core/StoreGroup.h"
#include "store/core/StoreTypes.h"

namespace qv {

class StorePrompter;
class CommandPath;
class ShowDocument;
class StatusLine;
class ViewPrefs;
class Playback;
class ShowEditing;
class MediaOps;
class Clocks;

namespace media {
struct GatheredDrop;
}

class CueStacks final : public StoreGroup, public StackFacts {
    Q_OBJECT

public:
    CueStacks(const GroupBasics& basics, ShowDocument& document, ViewPrefs& view, Playback& playback,
              ShowEditing& editing, MediaOps& media, Clocks& clocks);
    ~CueStacks() override;

    // ---- Workspace and cue stacks (stacks/CueStacksProperties.cpp)
    const std::optional<Uuid>& activeStackId() const { return activeStackId_; }
    void setActiveStackId(std::optional<Uuid> id);
    std::int64_t stackPlayhead() const override { return stackPlayhead_; }
    void setStackPlayhead(std::int64_t index);
    const std::optional<Uuid>& selectedStackStepId() const override { return selectedStackStepId_; }
    void setSelectedStackStepId(std::optional<Uuid> id);
    bool stackRunning() const override { return stackRunning_; }
    void setStackRunning(bool running);
    bool stackShowMode() const override { return stackShowMode_; }
    void setStackShowMode(bool on);
    const std::optional<Uuid>& stackCueNumberEditStepId() const override { return stackCueNumberEditStepId_; }
    void setStackCueNumberEditStepId(std::optional<Uuid> id);
    const std::string& stackFilter() const { return stackFilter_; }
    void setStackFilter(std::string filter);

    // ---- MIDI learn and flashes (stacks/CueStacksProperties.cpp)
    const std::optional<Uuid>& stackFlashStepId() const { return stackFlashStepId_; }
    void setStackFlashStepId(std::optional<Uuid> id);
    /// The pad, command and step flashes go out 0.7 s after the last request (stacks/StackSequencing.cpp).
    void scheduleFlashClear();

    // ---- Pending sequence work (stacks/StackSequencing.cpp)
    /// Cancels every pending pre-wait and auto-continue of the cue stacks.
    void cancelSequenceTimers();

    // ---- Stack step move mode (stacks/StackMoveMode.cpp)
    struct StackStepMoveLocation {
        Uuid stackId;
        std::size_t index = 0;
        friend bool operator==(const StackStepMoveLocation&, const StackStepMoveLocation&) = default;
    };
    const std::optional<Uuid>& stackMoveSourceId() const override { return stackMoveSourceId_; }
    const std::optional<Uuid>& stackMoveHoverStepId() const { return stackMoveHoverStepId_; }
    const std::optional<Uuid>& stackMoveHoverStackId() const { return stackMoveHoverStackId_; }
    bool stackMoveInsertAfter() const { return stackMoveInsertAfter_; }
    void setStackStepGlobalFrames(std::map<Uuid, QRectF> frames) { stackStepGlobalFrames_ = std::move(frames); }
    void setStackRailGlobalFrames(std::map<Uuid, QRectF> frames) { stackRailGlobalFrames_ = std::move(frames); }
    void scheduleStackMoveArm(const Uuid& stepId);
    void cancelStackMoveArmTimer();
    void beginStackMoveMode(const Uuid& stepId, bool toggleOffIfSame);
    void cancelStackMoveMode(bool silent);
    std::optional<StackStepMoveLocation> stackStepLocation(const Uuid& stepId) const;
    std::optional<Uuid> stackRailId(QPointF atGlobal) const;
    std::optional<Uuid> stackStepId(QPointF atGlobal, const std::optional<Uuid>& excluding) const;
    void updateStackMoveHover(QPointF atGlobal, const Uuid& sourceId);
    void completeStackMoveDrag(const Uuid& sourceId, QPointF atGlobal);
    /// Moves the step, whole, to `index` of the target stack (counted before the step left its place).
    void moveStackStep(const Uuid& stepId, const Uuid& toStack, std::int64_t index);
    /// A tap on a stack of the rail: while a step is being moved it goes to the end of that stack, else
    /// the stack is selected.
    void tapStack(const Uuid& stackId);
    /// A click on the step at `index` of its stack: while another step is being moved that one lands
    /// before it (after it when `belowMiddle`); while MIDI learn waits the step is armed; else the step
    /// is selected and the playhead set on it.
    void clickStep(const Uuid& stepId, std::int64_t index, bool belowMiddle);

    // ---- Cue stack GO and sequencing (stacks/StackSequencing.cpp)
    /// The stack with the active id, else the first stack; nothing when the show has none.
    std::optional<Quorvale> activeStack() const override;
    void stackGo();
    void stackGoFromSelection();
    void stackResetPlayhead();
    void moveStackPlayhead(std::int64_t delta);
    /// Stands by on the step at `index` of the active stack and selects it (`stepId`); fires nothing.
    void setStackPlayheadToStep(std::int64_t index, const Uuid& stepId);
    /// The same, then GO through the command path: an armed step fires, a disarmed one passes to the next.
    void stackGoFromStep(std::int64_t index, const Uuid& stepId);
    void setAllStepsArmed(bool armed);
    void selectStack(const Uuid& id);
    /// Arms MIDI learn for the command and says so ("MIDI Learn · Hard stop all — press controller"): the
    /// dock's controls in learn mode and their context menus.
    void armMidiLearnCommand(MidiCommand command);
    /// The board selection follows the stack: the pad of the step at the playhead becomes the selected pad
    /// (nothing past the last step or on a step without a pad). Runs on every playhead change, whether or
    /// not a stacks view exists; not while a layout drag runs.
    void selectPadAtPlayhead();
    /// The same for the selected step; the broadcast waveform is refreshed even when the step has no pad.
    void selectPadOfSelectedStep();
    /// The standby step's title for remote replies: its pad's title when it has one; "" past the end.
    std::string stackStandbyTitle() const;

    // ---- Cue stack management (stacks/StackManagement.cpp)
    /// The show has a stack, and the active stack is one of the show's (a show without stacks gets an empty
    /// "Main Stack"; an active stack the show does not hold gives way to the first).
    void ensureStacksExist();
    std::optional<std::size_t> resolvedActiveStackIndex();
    void addStack(const std::string& name);
    void renameActiveStack(const std::string& name);
    /// Renames the stack with `id`; the active stack stays as it is.
    void renameStack(const Uuid& id, const std::string& name);
    void deleteActiveStack();
    /// Deletes the stack with `id` (never the last one); when it was active the first stack takes over.
    void deleteStack(const Uuid& id);
    void duplicateActiveStack();
    /// Appends a copy of the stack with `id` and makes the copy active.
    void duplicateStack(const Uuid& id);
    void updateActiveStackNotes(const std::string& notes);
    void setActiveStackDefaultContinue(StackContinueMode mode);

    // ---- Stack step editing (stacks/StackStepEditing.cpp)
    void updateStackStep(const StackStep& step);
    /// Flips the armed (or flagged) flag of the step as the active stack holds it now; nothing when the
    /// step is gone.
    void toggleStepArmed(const Uuid& stepId);
    void toggleStepFlagged(const Uuid& stepId);
    bool promptRenameStackStep(const Uuid& stepId, bool syncPad);
    void duplicateStackStep(const Uuid& stepId);
    void removeStackStep(const Uuid& stepId);
    /// Moves the steps at `positions` as one block to before the step at `destination` (the step count:
    /// to the end).
    void moveStackSteps(const std::set<std::size_t>& positions, std::size_t destination);
    void refreshStepTitlesFromPads();
    void fireSelectedStackStepOnly();

    // ---- Cue numbers of steps (stacks/StackNumbering.cpp)
    /// True when the number was stored or cleared; a number another step of the stack holds is refused.
    bool setStackCueNumber(const Uuid& stepId, const std::string& raw);
    void renumberActiveStack(const std::string& start, double increment, const std::string& prefix,
                             const std::string& suffix, bool includeBlank);
    /// The number a new step of a stack with these steps gets, by the automatic-numbering settings.
    std::optional<std::string> autoCueNumber(const std::vector<StackStep>& steps) const;

    // ---- Adding stack steps (stacks/StackStepAdding.cpp)
    void appendStep(const SoundButton& pad);
    /// A pad's "Add to Stack": selects the pad, appends its step and shows the stacks workspace.
    void addPadToStack(const SoundButton& pad);
    void appendStepFromPadId(const Uuid& padId);
    void addSelectedPadToStack();
    /// Files and folders dropped onto the active stack: each audio file fills the next empty pad of the
    /// current page and gets a step. The folders are walked and the files copied and measured off the main
    /// thread (the import's progress and Cancel); the pads and steps come in one undo step when they are back.
    void appendStepsFromDroppedURLs(const std::vector<std::filesystem::path>& urls);
    std::optional<Uuid> firstEmptyPadId() const;

    // ---- Stacks-to-board spill (stacks/StacksSpill.cpp)
    StacksToBoardSpillMode effectiveSpillMode() const override;
    void applyStacksToBoardSpill(const SoundButton& pad);
    void setStacksSpillEnabled(bool on);
    void setStacksSpillMode(StacksToBoardSpillMode mode);
    /// Whether a spill in Show mode leaves the pad selection alone (stacks/CueStacksSpillSelection.cpp):
    /// stored and persisted (the show turns dirty), with no status line of its own.
    void setSpillNeverStealsSelection(bool on);

    // ---- Used by the other groups and the facade
    /// Fades out every sounding voice for a step that stops the others (hard stop while paused).
    void fadeOutOthersForStep();
    const Quorvale* activeStackInShow() const override;

signals:
    void activeStackIdChanged();
    void stackPlayheadChanged();
    void selectedStackStepIdChanged();
    void stackRunningChanged();
    void stackShowModeChanged();
    void stackCueNumberEditStepIdChanged();
    void stackFilterChanged();
    void stackFlashStepIdChanged();
    void stackMoveSourceIdChanged();
    void stackMoveHoverStepIdChanged();
    void stackMoveHoverStackIdChanged();
    void stackMoveInsertAfterChanged();
    // What the files follow (AppStoreLinks.cpp links it), emitted where its effect is due:
    /// An operator's GO, standby or pick, or a GO refused at its fire, put the playhead and the selected step
    /// where they are now: the draft keeps them at once.
    void placeMoved();

private:
    EngineCache& cache_;
    EngineFiring& firing_;
    engine::EngineClock& clock_;
    StorePrompter& prompter_;
    CommandPath& commands_;
    ShowDocument& document_;
    StatusLine& status_;
    ViewPrefs& view_;
    Playback& playback_;
    ShowEditing& editing_;
    MediaOps& media_;
    Clocks& clocks_;

    void finishStackDrop(const media::GatheredDrop& drop);
    // ---- Cue stacks (stacks/StackSequencing.cpp)
    const Quorvale* stackInShow(const Uuid& id) const;
    void goAt(double intendedAt);
    void scheduleFireStackStep(const StackStep& step, const Uuid& stackId, double dueAt);
    void fireStackStep(const StackStep& step, const Uuid& stackId, double dueAt);
    /// A step whose pad cannot sound now (Playback::fireRefusal) is not fired: the refusal is said and the
    /// stack stops; true then.
    bool refuseSilentStep(const StackStep& step);
    void handleStackContinue(const StackStep& step, const Uuid& stackId, bool audioEnded, double firedAt);
    /// Writes the edited stack list into the show and marks the show changed.
    void commitStacks(std::vector<Quorvale> stacks);
    std::vector<Quorvale> stacksCopy() const;
    StackStep makeStep(const SoundButton& pad, const Quorvale& stack) const;

    // ---- Move modes: end a mode without a message
    void endStackMoveMode();
    /// True while the move mode moves the step.
    std::function<bool()> whileStackMoveFrom(const Uuid& stepId);

    // ---- Workspace and cue stacks
    std::optional<Uuid> activeStackId_;
    std::int64_t stackPlayhead_ = 0;
    std::optional<Uuid> selectedStackStepId_;
    bool stackRunning_ = false;
    bool stackShowMode_ = true;
    std::optional<Uuid> stackCueNumberEditStepId_;
    std::string stackFilter_;
    /// Pending pre-wait and auto-continue work of running stacks.
    std::map<Uuid, engine::WorkItemPtr> sequenceTokens_;

    // ---- MIDI learn and flashes
    std::optional<Uuid> stackFlashStepId_;
    engine::WorkItemPtr flashClearWork_;

    // ---- Playback and cue stacks (playback/, stacks/)
    /// Bumped by every cancel of the sequence: completions and pending steps made under an older
    /// generation do nothing.
    std::uint64_t sequenceGeneration_ = 0;
    /// Depth of GOs running inside one another (continuations that run at once); deep chains hop to
    /// the next turn of the loop instead.
    int goDepth_ = 0;
    std::optional<Uuid> stackMoveSourceId_;
    std::optional<Uuid> stackMoveHoverStepId_;
    std::optional<Uuid> stackMoveHoverStackId_;
    bool stackMoveInsertAfter_ = false;
    std::map<Uuid, QRectF> stackStepGlobalFrames_;
    std::map<Uuid, QRectF> stackRailGlobalFrames_;
    engine::WorkItemPtr stackMoveArmTimer_;
    std::optional<Uuid> stackMoveArmPendingId_;
};

} // namespace qv
