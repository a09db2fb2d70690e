// Document history: whole snapshots of the show, the Audio Editor session and the selection, taken
// before each change; the open Audio Editor's edits, which record their own steps; undo and redo swap
// them; the history panel's rows; clearing the play log and the history from their panels.
#include "engine/AudioEngine.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"

#include <QMetaObject>

#include <utility>

namespace qv {

ShowSnapshot ShowDocument::currentSnapshot(const std::string& label) const {
    return ShowSnapshot{show_,
                        miniDawSession_,
                        label,
                        store_.playback().selectedButtonId(),
                        store_.stacks().activeStackId(),
                        store_.stacks().stackPlayhead(),
                        store_.stacks().selectedStackStepId(),
                        store_.clock().now()};
}

void ShowDocument::registerUndo(const std::string& label, std::optional<std::string> coalesceKey) {
    if (suppressDirty_ || isApplyingUndoRedo_) return;
    if (history_.registerChange([&] { return currentSnapshot(label); }, coalesceKey, store_.clock().uptime()))
        refreshUndoPublished();
}

void ShowDocument::registerMiniDawUndo(const std::string& label, const MiniDawSession& session,
                                       const std::optional<std::string>& coalesceKey) {
    if (isApplyingUndoRedo_) return;
    const auto take = [&] {
        auto snapshot = currentSnapshot(label);
        auto before = session;
        before.ensureFourTracks();
        snapshot.miniDawSession = std::make_shared<const MiniDawSession>(std::move(before));
        return snapshot;
    };
    if (history_.registerChange(take, coalesceKey, store_.clock().uptime())) refreshUndoPublished();
}

void ShowDocument::editOpenMiniDawSession(MiniDawSession session, const std::string& label,
                                          std::optional<std::string> coalesceKey, UndoAt when) {
    if (when == UndoAt::now) {
        registerMiniDawUndo(label, openMiniDawSession_, coalesceKey);
        openMiniDawSession_ = std::move(session);
        return;
    }
    // The step holds the session this edit replaced, whatever else is written before it is recorded.
    MiniDawSession before = std::exchange(openMiniDawSession_, std::move(session));
    QMetaObject::invokeMethod(
        this,
        [this, label, before = std::move(before), key = std::move(coalesceKey)] { registerMiniDawUndo(label, before, key); },
        Qt::QueuedConnection);
}

void ShowDocument::beginOpenMiniDawEdit(const std::string& label, std::optional<std::string> coalesceKey) {
    registerMiniDawUndo(label, openMiniDawSession_, coalesceKey);
}

bool ShowDocument::undo() { return step(true); }
bool ShowDocument::redo() { return step(false); }

bool ShowDocument::step(bool undoing) {
    const auto current = [this](const std::string& label) { return currentSnapshot(label); };
    isApplyingUndoRedo_ = true;
    auto snapshot = undoing ? history_.undo(current) : history_.redo(current);
    if (!snapshot) {
        isApplyingUndoRedo_ = false;
        store_.shell().setStatusMessage(undoing ? "Nothing to undo" : "Nothing to redo");
        return false;
    }
    applySnapshot(*snapshot);
    isApplyingUndoRedo_ = false;
    store_.shell().setStatusMessage((undoing ? "Undo · " : "Redo · ") + snapshot->label);
    refreshUndoPublished();
    markShowChanged();
    return true;
}

void ShowDocument::applySnapshot(const ShowSnapshot& s) {
    auto session = *s.miniDawSession;
    session.ensureFourTracks();
    auto show = *s.show;
    if (!(show.miniDawSession && *show.miniDawSession == session)) {
        show.miniDawSession = session;
        setShow(std::move(show));
    } else {
        setShow(s.show);
    }
    setMiniDawSession(std::move(session));
    store_.playback().setSelectedButtonId(s.selectedButtonId);
    store_.stacks().setActiveStackId(s.activeStackId);
    store_.stacks().setStackPlayhead(s.stackPlayhead);
    store_.stacks().setSelectedStackStepId(s.selectedStackStepId);
    if (store_.playback().selectedButtonId() && store_.shell().isShown(ShellState::Sheet::showAEM))
        if (auto pad = show_->button(*store_.playback().selectedButtonId()))
            store_.shell().setEditingButton(std::move(pad));
    store_.playback().nowPlaying().refreshBroadcastWaveform();
    store_.playback().prefetchCurrentPage();
    ++undoEpoch_;
    emit undoEpochChanged();
}

bool ShowDocument::jumpToHistoryIndex(int index) {
    const int n = history_.undoDepth();
    const int m = history_.redoDepth();
    if (index == n) return true;
    if (index < 0 || index > n + m) return false;
    if (index < n) {
        for (int i = 0; i < n - index - 1; ++i)
            if (!undo()) return false;
        return true;
    }
    for (int i = 0; i < index - n; ++i)
        if (!redo()) return false;
    return true;
}

void ShowDocument::refreshUndoPublished() {
    assign(canUndo_, history_.canUndo(), &ShowDocument::canUndoChanged);
    assign(canRedo_, history_.canRedo(), &ShowDocument::canRedoChanged);
    assign(undoDepth_, history_.undoDepth(), &ShowDocument::undoDepthChanged);
    assign(undoMenuTitle_, history_.undoMenuTitle(), &ShowDocument::undoMenuTitleChanged);
    assign(redoMenuTitle_, history_.redoMenuTitle(), &ShowDocument::redoMenuTitleChanged);
    if (store_.shell().isShown(ShellState::Sheet::showUndoHistory))
        assign(undoHistoryItems_, history_.items(), &ShowDocument::undoHistoryItemsChanged);
}

void ShowDocument::resetHistory() {
    history_.reset();
    refreshUndoPublished();
}

void ShowDocument::clearPlayLog() {
    if (show().log.empty()) return;
    // The log is part of the show: emptying it is an edit that can be undone and must be saved.
    registerUndo("Clear play log");
    editShow([](ShowSet& s) { s.log.clear(); });
    markShowChanged();
}

void ShowDocument::clearUndoHistory() {
    resetHistory();
    store_.shell().setStatusMessage("History cleared");
}

} // namespace qv
