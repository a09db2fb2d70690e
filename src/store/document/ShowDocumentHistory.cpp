// Document history: whole snapshots of the show, the Audio Editor session and the selection, taken
// before each change; the open Audio Editor's edits, which record their own steps; undo and redo swap
// them; the history panel's rows; clearing the play log and the history from their panels.
#include "engine/core/EngineClock.h"
#include "store/core/StatusLine.h"
#include "store/document/ShowDocument.h"

#include <QMetaObject>

#include <utility>

namespace qv {

ShowSnapshot ShowDocument::currentSnapshot(const std::string& label) const {
    const ShowSelection selection = selectionReader_ ? selectionReader_() : ShowSelection{};
    return ShowSnapshot{show_,
                        miniDawSession_,
                        label,
                        selection.selectedButtonId,
                        selection.activeStackId,
                        selection.stackPlayhead,
                        selection.selectedStackStepId,
                        clock_.now()};
}

void ShowDocument::registerUndo(const std::string& label, std::optional<std::string> coalesceKey) {
    if (suppressDirty_ || isApplyingUndoRedo_) return;
    if (history_.registerChange([&] { return currentSnapshot(label); }, coalesceKey, clock_.uptime()))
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
    if (history_.registerChange(take, coalesceKey, clock_.uptime())) refreshUndoPublished();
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
        [this, label, before = std::move(before), key = std::move(coalesceKey)] {
            registerMiniDawUndo(label, before, key);
        },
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
        status_.set(undoing ? "Nothing to undo" : "Nothing to redo");
        return false;
    }
    applySnapshot(*snapshot);
    isApplyingUndoRedo_ = false;
    status_.set((undoing ? "Undo · " : "Redo · ") + snapshot->label);
    refreshUndoPublished();
    markShowChanged();
    return true;
}

void ShowDocument::applySnapshot(const ShowSnapshot& s) {
    auto session = *s.miniDawSession;
    session.ensureFourTracks();
    // The show is copied only when the session it holds is not the step's: most steps share it as it was.
    if (s.show->miniDawSession && *s.show->miniDawSession == session) {
        setShow(s.show);
    } else {
        auto show = *s.show;
        show.miniDawSession = session;
        setShow(std::move(show));
    }
    setMiniDawSession(std::move(session));
    emit showPutBack(ShowSelection{s.selectedButtonId, s.activeStackId, s.stackPlayhead, s.selectedStackStepId});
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
    if (historyRowsShown_) assign(undoHistoryItems_, history_.items(), &ShowDocument::undoHistoryItemsChanged);
}

void ShowDocument::setHistoryRowsShown(bool shown) {
    historyRowsShown_ = shown;
    if (shown) refreshUndoPublished();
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
    status_.set("History cleared");
}

} // namespace qv
