// The show, the status and the published fields that have no behaviour of their own beyond notifying.
#include "model/BoardTheme.h"
#include "model/ImagingPreset.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/editing/ShowEditing.h"
#include "store/files/ShowFiles.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv {

// ---- Show ----------------------------------------------------------------------------------------------

void ShowDocument::setShow(ShowSet show) { setShow(std::make_shared<const ShowSet>(std::move(show))); }

void ShowDocument::setShow(std::shared_ptr<const ShowSet> show) {
    // Compares the objects, not their contents: an equal show in a new object still counts as a
    // change. Null is ignored, so show_ can be dereferenced without a check elsewhere.
    if (!show || show == show_) return;
    show_ = std::move(show);
    emit showChanged();
}

void ShowDocument::markShowChanged() {
    // With suppressDirty_ set, the show is neither marked dirty nor scheduled for a draft.
    if (suppressDirty_) return;
    setIsDirty(true);
    store_.files().scheduleDraftAutosave();
}

void ShowDocument::setMiniDawSession(MiniDawSession session) {
    // Compares by value, since the session arrives as a copy. An equal one keeps the present
    // object and tells nobody; a different one gets a new object, so holders of the old pointer
    // still read the old session.
    if (session == *miniDawSession_) return;
    miniDawSession_ = std::make_shared<const MiniDawSession>(std::move(session));
    emit miniDawSessionChanged();
}

std::string ShowDocument::windowTitle() const {
    const std::string name = show_->name.empty() ? "Untitled" : show_->name;
    // With the file "gala.show", the show name "Gala" and unsaved changes the title is "gala.show
    // — Gala •"; before a first save it is just "Gala •".
    std::string title = setURL_ ? setURL_->filename().string() + " — " + name : name;
    if (isDirty_) title += " •";
    return title;
}

const BoardTheme& ShowDocument::theme() const { return BoardTheme::resolve(show_->themeId); }

SoundPage ShowDocument::currentPage() const {
    const auto& groups = show_->groups;
    if (groups.empty()) return SoundPage{};
    const auto i = show_->selectedGroupIndex;
    // An index outside the boards falls back to the first one: with three boards, both -1 and 3
    // give board 0. The list is known not to be empty here, which front() needs.
    const auto& group = (i >= 0 && i < std::int64_t(groups.size())) ? groups[std::size_t(i)] : groups.front();
    if (!group.pages.empty()) return group.selectedPage();
    // A fresh page has fresh pad ids: listings and fire-by-index read the same ones each time.
    if (!blankPage_ || blankPage_->first != group.id) blankPage_.emplace(group.id, group.selectedPage());
    // Only one blank page is kept, under its board's id. Asking for another board without pages
    // replaces it, and coming back then makes new pad ids.
    return blankPage_->second;
}

// ---- Search and selection --------------------------------------------------------------------------------

void ShellState::setSearchText(std::string text) {
    assign(searchText_, std::move(text), &ShellState::searchTextChanged);
}
void ShellState::requestSearchFocus() {
    // A counter rather than a flag, so a second request is a change too, even when the first was
    // never answered.
    ++searchFocusRequest_;
    emit searchFocusRequestChanged();
}
void ShellState::setBoardSearchFocused(bool focused) {
    assign(boardSearchFocused_, focused, &ShellState::boardSearchFocusedChanged);
}
void ShellState::blurBoardSearch() {
    // The flag may already be false; the counter below still moves, so a view that holds the focus
    // without having reported it is told to let go.
    setBoardSearchFocused(false);
    ++searchBlurRequest_;
    emit searchBlurRequestChanged();
}
void ShellState::setQuickTab(QuickTab tab) { assign(quickTab_, tab, &ShellState::quickTabChanged); }
// Holds a copy of the pad, not a reference into the show, so later changes to the show don't reach
// it until someone sets it again, as applySnapshot() does.
void ShellState::setEditingButton(std::optional<SoundButton> button) {
    assign(editingButton_, std::move(button), &ShellState::editingButtonChanged);
}

// ---- Sheets ----------------------------------------------------------------------------------------------

void ShellState::setShown(Sheet sheet, bool shown) {
    if (isShown(sheet) == shown) return;
    if (shown)
        shown_.insert(sheet);
    else
        shown_.erase(sheet);
    // Must come after shown_ is updated, because refreshUndoPublished() skips the rows while the
    // sheet is hidden, and before the signal, so listeners that open the panel find current rows.
    if (sheet == Sheet::showUndoHistory && shown) store_.document().refreshUndoPublished();
    emit shownChanged(sheet);
}
void ShellState::setWaveformStudioButton(std::optional<SoundButton> button) {
    assign(waveformStudioButton_, std::move(button), &ShellState::waveformStudioButtonChanged);
}
void ShellState::setHelpArticleId(std::optional<std::string> id) {
    assign(helpArticleId_, std::move(id), &ShellState::helpArticleIdChanged);
}

// ---- Status ----------------------------------------------------------------------------------------------

void ShellState::setStatusMessage(std::string message) {
    // A plain message has no condition. Dropping the earlier one keeps lapseStatusMessage() from
    // wiping this text when the old message's reason ends.
    statusHolds_ = nullptr;
    assign(statusMessage_, std::move(message), &ShellState::statusMessageChanged);
}
void ShellState::setStatusMessage(std::string message, std::function<bool()> holds) {
    statusHolds_ = std::move(holds); // before the change is told: a listener's own message replaces it
    assign(statusMessage_, std::move(message), &ShellState::statusMessageChanged);
}
void ShellState::lapseStatusMessage() {
    // A message without a condition stays until another replaces it; one with a condition stays as
    // long as that still answers true.
    if (!statusHolds_ || statusHolds_()) return;
    // Cleared before the change is told, so a condition that a listener sets with its own message
    // is not lost.
    statusHolds_ = nullptr;
    assign(statusMessage_, std::string(), &ShellState::statusMessageChanged);
}
void ShowDocument::setSetURL(std::optional<std::filesystem::path> url) {
    assign(setURL_, std::move(url), &ShowDocument::setURLChanged);
}
// Sets the flag alone; markShowChanged() is the call that also schedules the draft.
void ShowDocument::setIsDirty(bool dirty) { assign(isDirty_, dirty, &ShowDocument::isDirtyChanged); }
void ShowDocument::setLastSavedAt(std::optional<Date> at) {
    assign(lastSavedAt_, at, &ShowDocument::lastSavedAtChanged);
}

// ---- Clipboards and playlist -----------------------------------------------------------------------------

void ShowEditing::setClipboard(std::optional<SoundButton> pad) {
    // The clipboard owns its own value, so editing or deleting the source pad afterwards doesn't
    // alter what is pasted. An empty optional clears it.
    assign(clipboard_, std::move(pad), &ShowEditing::clipboardChanged);
}
void ShowEditing::setBoardClipboard(std::optional<SoundGroup> board) {
    assign(boardClipboard_, std::move(board), &ShowEditing::boardClipboardChanged);
}
void ShowEditing::setPageClipboard(std::optional<SoundPage> page) {
    assign(pageClipboard_, std::move(page), &ShowEditing::pageClipboardChanged);
}

// ---- Workspace and cue stacks ----------------------------------------------------------------------------

void CueStacks::setActiveStackId(std::optional<Uuid> id) {
    // Choosing the stack that is already active must not disturb it: an undo that keeps the same
    // stack leaves its timers and its running state alone.
    if (id == activeStackId_) return;
    // Pending pre-waits and auto-continues belong to the stack that was active: none may fire a cue
    // once another stack is in front.
    cancelSequenceTimers();
    // Done while activeStackId_ still names the old stack, so whoever hears that the run ended can
    // still tell which stack it was.
    setStackRunning(false);
    assign(activeStackId_, id, &CueStacks::activeStackIdChanged);
}
void CueStacks::setStackPlayhead(std::int64_t index) {
    // The index is kept as given, without a check against the number of steps, so readers have to
    // allow for one outside the stack.
    assign(stackPlayhead_, index, &CueStacks::stackPlayheadChanged);
}
void CueStacks::setSelectedStackStepId(std::optional<Uuid> id) {
    assign(selectedStackStepId_, id, &CueStacks::selectedStackStepIdChanged);
}
// Changes the flag only. Pending waits are ended by cancelSequenceTimers(), which
// setActiveStackId() calls first.
void CueStacks::setStackRunning(bool running) { assign(stackRunning_, running, &CueStacks::stackRunningChanged); }
void CueStacks::setStackCueNumberEditStepId(std::optional<Uuid> id) {
    assign(stackCueNumberEditStepId_, id, &CueStacks::stackCueNumberEditStepIdChanged);
}
void CueStacks::setStackFilter(std::string filter) {
    assign(stackFilter_, std::move(filter), &CueStacks::stackFilterChanged);
}

// ---- View chrome and layout (the persisted ones are in AppStoreSettings.cpp) -----------------------------

void ViewPrefs::setBoardChrome(WorkspaceChromeState chrome) {
    assign(boardChrome_, chrome, &ViewPrefs::boardChromeChanged);
}
void ViewPrefs::setStacksChrome(WorkspaceChromeState chrome) {
    assign(stacksChrome_, chrome, &ViewPrefs::stacksChromeChanged);
}
void ViewPrefs::setStackStripHeight(double height) {
    // No clamping here; loadUIPrefs() limits the stored height to 28–120 before it calls this.
    assign(stackStripHeight_, height, &ViewPrefs::stackStripHeightChanged);
}
void ViewPrefs::setBoardHeroHeight(double height) {
    assign(boardHeroHeight_, height, &ViewPrefs::boardHeroHeightChanged);
}
void ViewPrefs::setStackListColumns(StackListColumns columns) {
    assign(stackListColumns_, columns, &ViewPrefs::stackListColumnsChanged);
}
void ViewPrefs::setViewLayouts(std::vector<SavedViewLayout> layouts) {
    assign(viewLayouts_, std::move(layouts), &ViewPrefs::viewLayoutsChanged);
}
void ViewPrefs::setActiveViewLayoutID(std::optional<Uuid> id) {
    // Independent of the factory key below: setting one doesn't clear the other, so a caller that
    // switches between a saved and a factory layout has to set both.
    assign(activeViewLayoutID_, id, &ViewPrefs::activeViewLayoutIDChanged);
}
void ViewPrefs::setActiveFactoryKey(std::optional<std::string> key) {
    assign(activeFactoryKey_, std::move(key), &ViewPrefs::activeFactoryKeyChanged);
}
void ViewPrefs::setModeStripCustomizing(bool on) {
    assign(modeStripCustomizing_, on, &ViewPrefs::modeStripCustomizingChanged);
}

// ---- MIDI learn and flashes ------------------------------------------------------------------------------

void CueStacks::setStackFlashStepId(std::optional<Uuid> id) {
    // An empty id means that no step is flashing.
    assign(stackFlashStepId_, id, &CueStacks::stackFlashStepIdChanged);
}

} // namespace qv
