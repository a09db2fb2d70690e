#pragma once
// ShowDocument: the show document. The show (held immutable and shared: an edit copies it once, changes
// the copy and writes it back whole, so an undo snapshot or a draft write takes it without copying), its
// file, dirty mark, last save and window title, the Audio Editor session, the document history (undo, redo,
// jump, the published history fields) and the show options between the show, the settings and the store.
//
// Files: document/ShowDocumentProperties.cpp (the show, the session and the document's setters),
// document/ShowDocumentHistory.cpp (history, the open Audio Editor's edits, clearing the play log and the history from
// their panels), document/ShowDocumentOptions.cpp (show options, editShowOptions).
#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/BoardTheme.h"
#include "model/ShowOptions.h"
#include "model/ShowSet.h"
#include "model/audio_editor/MiniDawSession.h"
#include "platform/core/Date.h"
#include "store/core/EngineFwd.h"
#include "store/core/StoreGroup.h"
#include "store/history/DocumentHistory.h"
#include "store/history/UndoAt.h"

namespace qv {

class StatusLine;

namespace test {
struct ShowOptionsSeed;
}

class ShowDocument final : public StoreGroup {
    Q_OBJECT

public:
    explicit ShowDocument(const GroupBasics& basics);
    ~ShowDocument() override;

    static constexpr const char* kBlankMiniDawName = "Untitled Mix";

    // ---- Show and services (document/ShowDocumentProperties.cpp)
    const ShowSet& show() const { return *show_; }
    /// The show as an immutable shared value (undo snapshots, draft writes).
    const std::shared_ptr<const ShowSet>& sharedShow() const { return show_; }
    /// Replaces the show whole; notifies when it differs. Marks nothing dirty (see commitShowEdit).
    void setShow(ShowSet show);
    void setShow(std::shared_ptr<const ShowSet> show);
    /// Edits a copy of the show and writes it back whole, without history or dirty mark.
    template <class F> void editShow(F&& edit) {
        auto copy = std::make_shared<ShowSet>(*show_);
        edit(*copy);
        setShow(std::shared_ptr<const ShowSet>(std::move(copy)));
    }
    /// The end of every changing operation: unless suppressDirty, marks the show dirty and schedules the
    /// draft autosave.
    void markShowChanged();

    // ---- Status (document/ShowDocumentProperties.cpp)
    /// The show document file the show was opened from or saved to.
    const std::optional<std::filesystem::path>& setURL() const { return setURL_; }
    void setSetURL(std::optional<std::filesystem::path> url);
    bool isDirty() const { return isDirty_; }
    void setIsDirty(bool dirty);
    /// Counts the times the show was marked dirty: a save that began at one count leaves the show clean
    /// only when no edit came while it was written.
    std::uint64_t editGeneration() const { return editGeneration_; }
    const std::optional<Date>& lastSavedAt() const { return lastSavedAt_; }
    void setLastSavedAt(std::optional<Date> at);
    /// The show's name, the document's file name and a dirty bullet.
    std::string windowTitle() const;
    const BoardTheme& theme() const;
    /// The selected page of the selected board (the first board when the index is out of range); an
    /// empty page for a show without boards. A board without pages shows the same blank page (the same pad
    /// ids) on every read until one is stored.
    SoundPage currentPage() const;
    /// The same page read in place, without a copy: good until the show next changes.
    const SoundPage& currentPageInPlace() const;

    // ---- Audio Editor session (document/ShowDocumentProperties.cpp)
    const MiniDawSession& miniDawSession() const { return *miniDawSession_; }
    void setMiniDawSession(MiniDawSession session);
    /// The session the open Audio Editor shows and edits: its edits land here at once, miniDawSession and
    /// the show take it after the editor's short debounce (ShowEditing::commitMiniDawSession).
    const MiniDawSession& openMiniDawSession() const { return openMiniDawSession_; }
    /// Replaced in place (references to it stay good) without an undo step; the editor runs its own
    /// change handling.
    void setOpenMiniDawSession(MiniDawSession session) { openMiniDawSession_ = std::move(session); }

    // ---- The open Audio Editor's edits (document/ShowDocumentHistory.cpp): each records its own undo step
    /// An edit of the open session: puts `session` in its place as the undo step `label`, which holds the
    /// open session as the edit found it (same-key steps within 0.65 s are one), recorded at once or on
    /// the next turn.
    void editOpenMiniDawSession(MiniDawSession session, const std::string& label,
                                std::optional<std::string> coalesceKey = std::nullopt, UndoAt when = UndoAt::now);
    /// The undo step `label` of an edit whose writes of the open session follow (a paste, a duplicate, an
    /// import): it holds the open session as it is now.
    void beginOpenMiniDawEdit(const std::string& label, std::optional<std::string> coalesceKey = std::nullopt);

    // ---- Document history (document/ShowDocumentHistory.cpp)
    /// Call before changing the show. Same-key calls within 0.65 s are one step.
    void registerUndo(const std::string& label, std::optional<std::string> coalesceKey = std::nullopt);
    bool undo();
    bool redo();
    /// Moves to the history row whose timelineIndex is `index`.
    bool jumpToHistoryIndex(int index);
    /// Recomputes the published history fields (the rows only while the panel is shown).
    void refreshUndoPublished();
    /// A show replaced whole: both stacks emptied, coalescing forgotten, publication refreshed.
    void resetHistory();
    /// What a step keeps besides the show: the selection of the groups above, read when a step is taken
    /// (AppStoreLinks.cpp gives the reader; without one a step keeps no selection).
    void setSelectionReader(std::function<ShowSelection()> read) { selectionReader_ = std::move(read); }
    /// The history panel was shown or hidden (ShellState::setShown): its rows are published only while it
    /// is shown, and at once when it comes up.
    void setHistoryRowsShown(bool shown);
    bool suppressDirty() const { return suppressDirty_; }
    /// While on, changing operations mark nothing dirty (repairs, restores).
    void setSuppressDirty(bool on) { suppressDirty_ = on; }
    /// While on (an undo or redo being applied, or an edit inside another operation's undo step),
    /// registerUndo records nothing.
    bool isApplyingUndoRedo() const { return isApplyingUndoRedo_; }
    void setApplyingUndoRedo(bool on) { isApplyingUndoRedo_ = on; }
    bool canUndo() const { return canUndo_; }
    bool canRedo() const { return canRedo_; }
    const std::string& undoMenuTitle() const { return undoMenuTitle_; }
    const std::string& redoMenuTitle() const { return redoMenuTitle_; }
    const std::vector<UndoHistoryItem>& undoHistoryItems() const { return undoHistoryItems_; }
    int undoDepth() const { return undoDepth_; }
    int undoCapacity() const { return DocumentHistory::maxUndoLevels; }
    std::uint64_t undoEpoch() const { return undoEpoch_; }
    const DocumentHistory& history() const { return history_; }

    // ---- Show options (document/ShowDocumentOptions.cpp)
    const ShowOptions& showOptions() const { return showOptions_; }
    /// Options from the show, else from the settings copy (written into the show too). Once, at start-up:
    /// the store has the groups that follow options take them next.
    void loadShowOptions();
    /// The show's options become the store's (a show without options gets the store's); showOptionsAdopted.
    void adoptOptionsFromShow();
    /// Store options and scores into the show before it is written.
    void syncOptionsIntoShowForSave();

    // ---- ==== Play log and history panels (document/ShowDocumentHistory.cpp)
    /// Empties the show's play log as one undoable edit that marks the show changed.
    void clearPlayLog();
    /// Forgets every undo and redo step (the show stays as it is), with the status "History cleared".
    void clearUndoHistory();

    // ---- Video defaults from the Video pane (document/ShowDocumentVideo.cpp): each stored and persisted
    // (the show turns dirty). The soundtrack mute and the stage overlay, which the stage follows at once,
    // are Clocks'.
    void setVideoFit(DsmVideoFit fit);
    void setVideoEndAction(DsmVideoEndAction end);
    void setDsmAutoPushOnVideo(bool on);
    void setDsmCatchUntargetedVideo(bool on);

signals:
    void showChanged();
    void setURLChanged();
    void isDirtyChanged();
    void lastSavedAtChanged();
    void miniDawSessionChanged();
    void canUndoChanged();
    void canRedoChanged();
    void undoMenuTitleChanged();
    void redoMenuTitleChanged();
    void undoHistoryItemsChanged();
    void undoDepthChanged();
    void undoEpochChanged();
    void showOptionsChanged();
    // What the groups above follow (AppStoreLinks.cpp links them), each emitted where its effect is due:
    /// A changing operation marked the show changed (markShowChanged, not while that is suppressed): the
    /// draft autosave is due.
    void showEdited();
    /// A show's own options became the store's: the clocks and the audio I/O patch take them, then the stage
    /// windows redraw.
    void showOptionsAdopted();
    /// An undo or a redo put a step's show back: the groups above put back `selection`, the step's, then the
    /// cue editor's pad, the hero's waveform and the prefetch follow.
    void showPutBack(const qv::ShowSelection& selection);

private:
    engine::EngineClock& clock_;
    StatusLine& status_;

    // The groups that own an option edit reach the options through here; views call their named operations.
    friend class AudioPatch;
    friend class Clocks;
    friend class CueStacks;
    friend class ViewPrefs;
    /// Tests seed options as a show file would hold them (tests/support/ShowOptionsEdit.h).
    friend struct test::ShowOptionsSeed;
    /// Publication only: the settings copy and the show follow at persistShowOptions.
    void setShowOptions(ShowOptions options);
    /// After every edit of showOptions(): into the show and the settings copy; dirty only when asked.
    void persistShowOptions(bool markShowDirty);
    /// An option edit: stores the options, then persistShowOptions(true).
    void editShowOptions(const std::function<void(ShowOptions&)>& edit);

    // ---- History (document/ShowDocumentHistory.cpp)
    /// A step holding `session` as the Audio Editor's session (the open editor's edits record through here).
    void registerMiniDawUndo(const std::string& label, const MiniDawSession& session,
                             const std::optional<std::string>& coalesceKey);
    ShowSnapshot currentSnapshot(const std::string& label) const;
    void applySnapshot(const ShowSnapshot& snapshot);
    bool step(bool undoing);

    // ---- Services
    std::shared_ptr<const ShowSet> show_ = std::make_shared<const ShowSet>();
    std::shared_ptr<const MiniDawSession> miniDawSession_ =
        std::make_shared<const MiniDawSession>(MiniDawSession::blank(kBlankMiniDawName));
    MiniDawSession openMiniDawSession_ = MiniDawSession::blank(kBlankMiniDawName);

    // ---- Status
    std::optional<std::filesystem::path> setURL_;
    bool isDirty_ = false;
    std::uint64_t editGeneration_ = 0;
    std::optional<Date> lastSavedAt_;
    /// The blank page shown for the board of this id while it has no pages.
    mutable std::optional<std::pair<Uuid, SoundPage>> blankPage_;

    // ---- Document history
    DocumentHistory history_;
    std::function<ShowSelection()> selectionReader_;
    bool historyRowsShown_ = false;
    bool suppressDirty_ = false;
    bool isApplyingUndoRedo_ = false;
    bool canUndo_ = false;
    bool canRedo_ = false;
    std::string undoMenuTitle_ = "Undo";
    std::string redoMenuTitle_ = "Redo";
    std::vector<UndoHistoryItem> undoHistoryItems_;
    int undoDepth_ = 0;
    std::uint64_t undoEpoch_ = 0;

    // ---- Show options, audio I/O and clocks
    ShowOptions showOptions_;
};

} // namespace qv
