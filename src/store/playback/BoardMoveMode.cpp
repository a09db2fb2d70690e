// Board move mode: a press held for a second on a pad with content picks it up; a drop or a tap on
// another pad moves, swaps or replaces. Pad ids stay with their slots: the contents move, and the pad
// links of cue-stack steps are rewritten so steps follow their cue. Refused while audio plays or a
// stack runs.
#include <QFileInfo>

#include "engine/EngineFiring.h"
#include "engine/core/EngineClock.h"
#include "model/CueKind.h"
#include "store/core/StackFacts.h"
#include "store/core/StatusLine.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/playback/BoardMoveMode.h"
#include "store/playback/Playback.h"
#include "store/rules/PlaybackRules.h"

namespace qv {

namespace {

constexpr const char* kBusy = "Stop active playback before moving cues";
constexpr const char* kNoContent = "Choose a cue with content to move";
constexpr const char* kPadMoving = "MOVE · keep holding and drag to another pad";

// An untitled pad with the file rain.intro.wav is shown as "rain.intro"; the fixed text is used
// only when there is neither title nor file.
std::string displayName(const SoundButton& pad) {
    if (!pad.title.empty()) return pad.title;
    if (hasFile(pad)) return QFileInfo(QString::fromStdString(*pad.filePath)).completeBaseName().toStdString();
    return "Untitled cue";
}

// Indices rather than pointers, so a place found in the read-only show can be used again on the
// show that editShow hands out.
struct SlotAt {
    std::size_t group, page, slot;
};

std::optional<SlotAt> findSlot(const ShowSet& show, const Uuid& id) {
    for (std::size_t g = 0; g < show.groups.size(); ++g)
        for (std::size_t p = 0; p < show.groups[g].pages.size(); ++p) {
            const auto& buttons = show.groups[g].pages[p].buttons;
            for (std::size_t s = 0; s < buttons.size(); ++s)
                if (buttons[s].id == id) return SlotAt{g, p, s};
        }
    return std::nullopt;
}

} // namespace

BoardMoveMode::BoardMoveMode(const GroupBasics& basics, ShowDocument& document, Playback& playback,
                             const StackFacts& stacks)
    : StoreGroup(basics), firing_(basics.firing), clock_(basics.clock), prompter_(basics.prompter), document_(document),
      status_(basics.status), playback_(playback), stacks_(stacks) {}
BoardMoveMode::~BoardMoveMode() = default;

// A pad whose kind is not fillable counts as content even without a file or title, so it can be
// picked up and is not silently filled.
bool BoardMoveMode::isBoardPadEmpty(const SoundButton& pad) {
    return !hasFile(pad) && pad.title.empty() && cueKind(pad.kind).fillable;
}

// The id is captured by value because the predicate is asked after this call has returned. It
// turns false as soon as another pad is picked up or the mode ends.
std::function<bool()> BoardMoveMode::whileBoardMoveFrom(const Uuid& padId) {
    return [this, padId] { return boardMoveSourceId_ == padId; };
}

void BoardMoveMode::cancelBoardMoveArmTimer() {
    if (boardMoveArmTimer_) boardMoveArmTimer_->cancel();
    boardMoveArmTimer_.reset();
    // Clearing the id as well as the timer makes a callback that still runs stop at its first
    // check.
    boardMoveArmPendingId_.reset();
}

void BoardMoveMode::scheduleBoardMoveArm(const Uuid& padId, std::function<bool()> stillHeld) {
    // Only one press can be pending: a new one drops the earlier one, even when the new pad turns
    // out to be empty or playback refuses it.
    cancelBoardMoveArmTimer();
    const auto pad = document_.show().button(padId);
    if (!pad || isBoardPadEmpty(*pad)) return;
    if (firing_.isPlaying() || stacks_.stackRunning()) {
        status_.set(kBusy);
        return;
    }
    // Set before the status text and the timer, since both compare against it later.
    boardMoveArmPendingId_ = padId;
    status_.set("Hold to move “" + displayName(*pad) + "”…", [this, padId] { return boardMoveArmPendingId_ == padId; });
    boardMoveArmTimer_ = clock_.after(kArmSeconds, [this, padId, stillHeld = std::move(stillHeld)] {
        if (boardMoveArmPendingId_ != padId) return; // released, replaced or cancelled meanwhile
        // Cleared before the press is checked, so the "Hold to move" text no longer applies
        // whether or not the pad is picked up.
        boardMoveArmPendingId_.reset();
        boardMoveArmTimer_.reset();
        // A release that went elsewhere (a dialog or a menu took the mouse) picks nothing up.
        if (stillHeld && !stillHeld()) return;
        beginBoardMoveMode(padId, false);
    });
}

void BoardMoveMode::beginBoardMoveMode(const Uuid& padId, bool toggleOffIfSame) {
    // Picking up directly also ends a pending press, which would otherwise fire later and begin
    // the mode again.
    cancelBoardMoveArmTimer();
    const auto pad = document_.show().button(padId);
    if (!pad || isBoardPadEmpty(*pad)) {
        status_.set(kNoContent);
        return;
    }
    // Tested before the playback check, so a pad already picked up can still be put down while
    // audio plays.
    if (boardMoveSourceId_ == padId) {
        if (toggleOffIfSame)
            cancelBoardMoveMode(false);
        else
            status_.set(kPadMoving, whileBoardMoveFrom(padId));
        return;
    }
    if (firing_.isPlaying() || stacks_.stackRunning()) {
        status_.set(kBusy);
        return;
    }
    // The source must be set before the status text, whose predicate compares against it.
    assign(boardMoveSourceId_, std::optional<Uuid>(padId), &BoardMoveMode::boardMoveSourceIdChanged);
    playback_.setSelectedButtonId(padId);
    status_.set(kPadMoving, whileBoardMoveFrom(padId));
}

void BoardMoveMode::endBoardMoveMode() {
    assign(boardMoveSourceId_, std::optional<Uuid>(), &BoardMoveMode::boardMoveSourceIdChanged);
}

// A pending press is dropped even when no pad is picked up; in that case nothing is announced.
void BoardMoveMode::cancelBoardMoveMode(bool silent) {
    cancelBoardMoveArmTimer();
    if (!boardMoveSourceId_) return;
    endBoardMoveMode();
    if (!silent) status_.set("Move cancelled");
}

void BoardMoveMode::completeBoardMoveDrag(const Uuid& sourceId, const std::optional<Uuid>& destination) {
    if (!destination) {
        status_.set("Move still armed · drag onto another pad, or long-press again to cancel",
                    whileBoardMoveFrom(sourceId));
        return;
    }
    proposeBoardCueRelocation(sourceId, *destination);
}

bool BoardMoveMode::proposeBoardCueRelocation(const Uuid& sourceId, const Uuid& destinationId) {
    if (sourceId == destinationId) return false;
    if (firing_.isPlaying() || stacks_.stackRunning()) {
        status_.set(kBusy);
        return false;
    }
    const auto source = document_.show().button(sourceId);
    if (!source || isBoardPadEmpty(*source)) {
        status_.set(kNoContent);
        return false;
    }
    const auto destination = document_.show().button(destinationId);
    if (!destination) return false;
    // An empty destination needs no question: the cue goes there and the source slot takes the
    // empty contents.
    if (isBoardPadEmpty(*destination)) {
        moveBoardCue(sourceId, destinationId, BoardCueRelocateMode::swap);
        return true;
    }
    StoreAlert choice;
    choice.title = "Pad already has a cue";
    choice.message = "“" + displayName(*source) + "” → “" + displayName(*destination) +
                     "”.\n\nSwap exchanges both pads.\nReplace deletes the destination cue and moves this one there.";
    choice.buttons = {"Swap", "Replace…", "Cancel"};
    choice.style = StoreAlert::Style::warning;
    // The answer is the index of the button, so the cases must keep the order of the list above;
    // any answer other than the first two changes nothing.
    switch (prompter_.alert(choice)) {
    case 0: moveBoardCue(sourceId, destinationId, BoardCueRelocateMode::swap); return true;
    case 1: {
        StoreAlert confirm;
        confirm.title = "Replace this cue?";
        confirm.message = "“" + displayName(*destination) +
                          "” will be deleted from the board. Stack steps that pointed at it will lose their pad link. "
                          "This cannot be undone except with Undo.";
        confirm.buttons = {"Replace", "Cancel"};
        confirm.style = StoreAlert::Style::critical;
        // Only the first button confirms. Any other answer leaves both pads and the picked-up
        // source as they were.
        if (prompter_.alert(confirm) != 0) return false;
        moveBoardCue(sourceId, destinationId, BoardCueRelocateMode::replace);
        return true;
    }
    default: return false;
    }
}

void BoardMoveMode::moveBoardCue(const Uuid& sourceId, const Uuid& destinationId, BoardCueRelocateMode mode) {
    if (sourceId == destinationId) return;
    // Asked again because the operator's answers to the prompts come between the first check and
    // this one.
    if (firing_.isPlaying() || stacks_.stackRunning()) {
        status_.set(kBusy);
        return;
    }
    const auto from = findSlot(document_.show(), sourceId);
    const auto to = findSlot(document_.show(), destinationId);
    if (!from || !to) return;
    // Both pads are copied before the edit, since each slot is overwritten with contents that
    // depend on the other.
    const SoundButton source = document_.show().groups[from->group].pages[from->page].buttons[from->slot];
    const SoundButton destination = document_.show().groups[to->group].pages[to->page].buttons[to->slot];
    if (isBoardPadEmpty(source)) return;
    // Chooses only the wording of the undo entry and the message; the edit itself is the same for
    // a move and a swap.
    const bool destinationEmpty = isBoardPadEmpty(destination);

    std::string message;
    if (mode == BoardCueRelocateMode::replace) {
        // The undo step gets only a label, so it is registered before editShow, while the show
        // still has its old layout.
        document_.registerUndo("Replace board cue");
        message = "Replaced “" + displayName(destination) + "” with “" + displayName(source) + "”";
    } else {
        document_.registerUndo(destinationEmpty ? "Move board cue" : "Swap board cues");
        message = destinationEmpty ? "Moved “" + displayName(source) + "”"
                                   : "Swapped “" + displayName(source) + "” ↔ “" + displayName(destination) + "”";
    }
    document_.editShow([&](ShowSet& s) {
        // With Rain on pad A and Wind on pad B, moving A to B puts Rain in B's slot under id B. A
        // swap puts Wind in A's slot under id A; a replace puts a default pad there, also under id
        // A.
        SoundButton moved = source;
        moved.id = destinationId;
        SoundButton left = mode == BoardCueRelocateMode::replace ? SoundButton{} : destination;
        left.id = sourceId;
        s.groups[to->group].pages[to->page].buttons[to->slot] = std::move(moved);
        s.groups[from->group].pages[from->page].buttons[from->slot] = std::move(left);
        // Steps follow their cue; with replace, steps of the deleted cue lose their link.
        if (s.stacks)
            for (auto& stack : *s.stacks)
                for (auto& step : stack.steps) {
                    // The two tests must exclude each other: a step changed from A to B would
                    // otherwise match the second one and be turned back or lose its link. In a
                    // swap, steps on A go to B and steps on B go to A.
                    if (step.buttonId == sourceId)
                        step.buttonId = destinationId;
                    else if (step.buttonId == destinationId)
                        step.buttonId =
                            mode == BoardCueRelocateMode::replace ? std::nullopt : std::optional<Uuid>(sourceId);
                }
        else
            s.stacks.emplace();
        // The selection follows the cue, so a move to another group or page brings that page up.
        s.selectedGroupIndex = std::int64_t(to->group);
        s.groups[to->group].selectedPageIndex = std::int64_t(to->page);
    });
    // Set without a predicate, so the result does not depend on the move mode, which ends just
    // below.
    status_.set(message);
    playback_.setSelectedButtonId(destinationId);
    endBoardMoveMode();
    // Comes after the edit, which may have changed the selected group and page.
    playback_.prefetchCurrentPage();
    playback_.nowPlaying().refreshBroadcastWaveform();
    document_.markShowChanged();
}

} // namespace qv
