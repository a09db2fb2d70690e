// Document history: whole snapshots of the show, the Audio Editor session and the selection, taken
// before each change; undo and redo swap them; the history panel's rows.
#include "store/AppStore.h"

namespace qv {

// The show and the session go in as the shared constant objects the store holds, not as deep
// copies; an edit puts a new object in the store, so the snapshot keeps the old content.
ShowSnapshot AppStore::currentSnapshot(const std::string& label) const {
    return ShowSnapshot{show_,          miniDawSession_,      label,        selectedButtonId_, activeStackId_,
                        stackPlayhead_, selectedStackStepId_, clock().now()};
}

void AppStore::registerUndo(const std::string& label, std::optional<std::string> coalesceKey) {
    if (suppressDirty_ || isApplyingUndoRedo_) return;
    if (history_.registerChange([&] { return currentSnapshot(label); }, coalesceKey, clock().uptime()))
        refreshUndoPublished();
}

void AppStore::registerMiniDawUndo(const std::string& label, const MiniDawSession& session,
                                   std::optional<std::string> coalesceKey) {
    if (isApplyingUndoRedo_) return;
    const auto take = [&] {
        auto snapshot = currentSnapshot(label);
        // The caller's session replaces the store's own in the snapshot, padded by
        // ensureFourTracks() just as applySnapshot() pads what it restores, so the two compare
        // alike.
        auto before = session;
        before.ensureFourTracks();
        snapshot.miniDawSession = std::make_shared<const MiniDawSession>(std::move(before));
        return snapshot;
    };
    if (history_.registerChange(take, coalesceKey, clock().uptime())) refreshUndoPublished();
}

bool AppStore::undo() { return step(true); }
bool AppStore::redo() { return step(false); }

bool AppStore::step(bool undoing) {
    const auto current = [this](const std::string& label) { return currentSnapshot(label); };
    // Raised before history_ is touched and held through applySnapshot(): a setter or listener
    // that registers an undo meanwhile is ignored, so the step doesn't record itself as a new
    // change.
    isApplyingUndoRedo_ = true;
    auto snapshot = undoing ? history_.undo(current) : history_.redo(current);
    if (!snapshot) {
        isApplyingUndoRedo_ = false;
        setStatusMessage(undoing ? "Nothing to undo" : "Nothing to redo");
        return false;
    }
    applySnapshot(*snapshot);
    isApplyingUndoRedo_ = false;
    setStatusMessage((undoing ? "Undo · " : "Redo · ") + snapshot->label);
    refreshUndoPublished();
    markShowChanged();
    return true;
}

void AppStore::applySnapshot(const ShowSnapshot& s) {
    auto session = *s.miniDawSession;
    session.ensureFourTracks();
    auto show = *s.show;
    // The session lives both in the show and beside it. When the show lacks it or holds a
    // different one, a changed copy of the show goes in; otherwise the snapshot's own object is
    // shared again.
    if (!(show.miniDawSession && *show.miniDawSession == session)) {
        show.miniDawSession = session;
        setShow(std::move(show));
    } else {
        setShow(s.show);
    }
    setMiniDawSession(std::move(session));
    setSelectedButtonId(s.selectedButtonId);
    setActiveStackId(s.activeStackId);
    setStackPlayhead(s.stackPlayhead);
    setSelectedStackStepId(s.selectedStackStepId);
    // An open pad editor works on a copy of the pad, so it is handed the restored one; a pad the
    // restored show lacks leaves the editor as it was.
    if (selectedButtonId_ && isShown(Sheet::showAEM))
        if (auto pad = show_->button(*selectedButtonId_)) setEditingButton(std::move(pad));
    refreshBroadcastWaveform();
    prefetchCurrentPage();
    ++undoEpoch_;
    emit undoEpochChanged();
}

bool AppStore::jumpToHistoryIndex(int index) {
    const int n = history_.undoDepth();
    const int m = history_.redoDepth();
    if (index == n) return true;
    if (index < 0 || index > n + m) return false;
    if (index < n) {
        for (int i = 0; i < n - index - 1; ++i)
            if (!undo()) return false;
        return true;
    }
    // Rows above n are redo steps: with n = 3 and m = 2, index 5 redoes twice. A failed step ends
    // the jump, and the steps already made stay.
    for (int i = 0; i < index - n; ++i)
        if (!redo()) return false;
    return true;
}

void AppStore::refreshUndoPublished() {
    assign(canUndo_, history_.canUndo(), &AppStore::canUndoChanged);
    assign(canRedo_, history_.canRedo(), &AppStore::canRedoChanged);
    assign(undoDepth_, history_.undoDepth(), &AppStore::undoDepthChanged);
    assign(undoMenuTitle_, history_.undoMenuTitle(), &AppStore::undoMenuTitleChanged);
    assign(redoMenuTitle_, history_.redoMenuTitle(), &AppStore::redoMenuTitleChanged);
    // The rows are built only while the panel is open; ShellState::setShown() calls this again
    // when it opens.
    if (isShown(Sheet::showUndoHistory))
        assign(undoHistoryItems_, history_.items(), &AppStore::undoHistoryItemsChanged);
}

void AppStore::resetHistory() {
    history_.reset();
    refreshUndoPublished();
}

} // namespace qv
