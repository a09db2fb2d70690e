// Board move mode: a press held for a second on a pad with content picks it up; a drop or a tap on
// another pad moves, swaps or replaces. Pad ids stay with their slots: the contents move, and the pad
// links of cue-stack steps are rewritten so steps follow their cue. Refused while audio plays or a
// stack runs.
#include <QFileInfo>

#include "store/AppStore.h"
#include "store/playback/FrameHitTest.h"
#include "store/playback/PlaybackRules.h"

namespace qv {

namespace {

constexpr double kArmSeconds = 1.0;
constexpr const char* kBusy = "Stop active playback before moving cues";
constexpr const char* kNoContent = "Choose a cue with content to move";
constexpr const char* kMoving = "MOVE · keep holding and drag to another pad";

std::string displayName(const SoundButton& pad) {
    if (!pad.title.empty()) return pad.title;
    if (hasFile(pad)) return QFileInfo(QString::fromStdString(*pad.filePath)).completeBaseName().toStdString();
    return "Untitled cue";
}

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

bool AppStore::isBoardPadEmpty(const SoundButton& pad) {
    return !hasFile(pad) && pad.title.empty() && pad.kind != ButtonKind::placeholder;
}

void AppStore::cancelBoardMoveArmTimer() {
    if (boardMoveArmTimer_) boardMoveArmTimer_->cancel();
    boardMoveArmTimer_.reset();
    boardMoveArmPendingId_.reset();
}

void AppStore::scheduleBoardMoveArm(const Uuid& padId) {
    cancelBoardMoveArmTimer();
    const auto pad = show_->button(padId);
    if (!pad || isBoardPadEmpty(*pad)) return;
    if (engine_->isPlaying() || stackRunning_) {
        setStatusMessage(kBusy);
        return;
    }
    boardMoveArmPendingId_ = padId;
    setStatusMessage("Hold to move “" + displayName(*pad) + "”…");
    boardMoveArmTimer_ = clock().after(kArmSeconds, [this, padId] {
        if (boardMoveArmPendingId_ != padId) return; // released, replaced or cancelled meanwhile
        boardMoveArmPendingId_.reset();
        boardMoveArmTimer_.reset();
        beginBoardMoveMode(padId, false);
    });
}

void AppStore::beginBoardMoveMode(const Uuid& padId, bool toggleOffIfSame) {
    cancelBoardMoveArmTimer();
    const auto pad = show_->button(padId);
    if (!pad || isBoardPadEmpty(*pad)) {
        setStatusMessage(kNoContent);
        return;
    }
    if (boardMoveSourceId_ == padId) {
        if (toggleOffIfSame)
            cancelBoardMoveMode(false);
        else
            setStatusMessage(kMoving);
        return;
    }
    if (engine_->isPlaying() || stackRunning_) {
        setStatusMessage(kBusy);
        return;
    }
    assign(boardMoveSourceId_, std::optional<Uuid>(padId), &AppStore::boardMoveSourceIdChanged);
    setSelectedButtonId(padId);
    setStatusMessage(kMoving);
}

void AppStore::endBoardMoveMode() {
    assign(boardMoveSourceId_, std::optional<Uuid>(), &AppStore::boardMoveSourceIdChanged);
    assign(boardMoveHoverTargetId_, std::optional<Uuid>(), &AppStore::boardMoveHoverTargetIdChanged);
}

void AppStore::cancelBoardMoveMode(bool silent) {
    cancelBoardMoveArmTimer();
    if (!boardMoveSourceId_ && !boardMoveHoverTargetId_) return;
    endBoardMoveMode();
    if (!silent) setStatusMessage("Move cancelled");
}

std::optional<Uuid> AppStore::boardPadId(QPointF atGlobal, const std::optional<Uuid>& excluding) const {
    return smallestFrameAt(boardPadGlobalFrames_, atGlobal, excluding);
}

void AppStore::updateBoardMoveHover(QPointF atGlobal, const Uuid& sourceId) {
    assign(boardMoveHoverTargetId_, boardPadId(atGlobal, sourceId), &AppStore::boardMoveHoverTargetIdChanged);
}

void AppStore::completeBoardMoveDrag(const Uuid& sourceId, QPointF atGlobal) {
    assign(boardMoveHoverTargetId_, std::optional<Uuid>(), &AppStore::boardMoveHoverTargetIdChanged);
    const auto target = boardPadId(atGlobal, sourceId);
    if (!target) {
        setStatusMessage("Move still armed · drag onto another pad, or long-press again to cancel");
        return;
    }
    proposeBoardCueRelocation(sourceId, *target);
}

bool AppStore::proposeBoardCueRelocation(const Uuid& sourceId, const Uuid& destinationId) {
    if (sourceId == destinationId) return false;
    if (engine_->isPlaying() || stackRunning_) {
        setStatusMessage(kBusy);
        return false;
    }
    const auto source = show_->button(sourceId);
    if (!source || isBoardPadEmpty(*source)) {
        setStatusMessage(kNoContent);
        return false;
    }
    const auto destination = show_->button(destinationId);
    if (!destination) return false;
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
    switch (prompter().alert(choice)) {
    case 0: moveBoardCue(sourceId, destinationId, BoardCueRelocateMode::swap); return true;
    case 1: {
        StoreAlert confirm;
        confirm.title = "Replace this cue?";
        confirm.message = "“" + displayName(*destination) +
                          "” will be deleted from the board. Stack steps that pointed at it will lose their pad link. "
                          "This cannot be undone except with Undo.";
        confirm.buttons = {"Replace", "Cancel"};
        confirm.style = StoreAlert::Style::critical;
        if (prompter().alert(confirm) != 0) return false;
        moveBoardCue(sourceId, destinationId, BoardCueRelocateMode::replace);
        return true;
    }
    default: return false;
    }
}

void AppStore::moveBoardCue(const Uuid& sourceId, const Uuid& destinationId, BoardCueRelocateMode mode) {
    if (sourceId == destinationId) return;
    if (engine_->isPlaying() || stackRunning_) {
        setStatusMessage(kBusy);
        return;
    }
    const auto from = findSlot(*show_, sourceId);
    const auto to = findSlot(*show_, destinationId);
    if (!from || !to) return;
    const SoundButton source = show_->groups[from->group].pages[from->page].buttons[from->slot];
    const SoundButton destination = show_->groups[to->group].pages[to->page].buttons[to->slot];
    if (isBoardPadEmpty(source)) return;
    const bool destinationEmpty = isBoardPadEmpty(destination);

    std::string message;
    if (mode == BoardCueRelocateMode::replace) {
        registerUndo("Replace board cue");
        message = "Replaced “" + displayName(destination) + "” with “" + displayName(source) + "”";
    } else {
        registerUndo(destinationEmpty ? "Move board cue" : "Swap board cues");
        message = destinationEmpty ? "Moved “" + displayName(source) + "”"
                                   : "Swapped “" + displayName(source) + "” ↔ “" + displayName(destination) + "”";
    }
    editShow([&](ShowSet& s) {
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
                    if (step.buttonId == sourceId)
                        step.buttonId = destinationId;
                    else if (step.buttonId == destinationId)
                        step.buttonId =
                            mode == BoardCueRelocateMode::replace ? std::nullopt : std::optional<Uuid>(sourceId);
                }
        else
            s.stacks.emplace();
        s.selectedGroupIndex = std::int64_t(to->group);
        s.groups[to->group].selectedPageIndex = std::int64_t(to->page);
    });
    setStatusMessage(message);
    setSelectedButtonId(destinationId);
    endBoardMoveMode();
    prefetchCurrentPage();
    refreshBroadcastWaveform();
    markShowChanged();
}

} // namespace qv
