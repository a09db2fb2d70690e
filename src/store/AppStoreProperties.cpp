// The show, the status and the published fields that have no behaviour of their own beyond notifying.
#include "model/BoardTheme.h"
#include "store/AppStore.h"

namespace qv {

// ---- Show ----------------------------------------------------------------------------------------------

void AppStore::setShow(ShowSet show) { setShow(std::make_shared<const ShowSet>(std::move(show))); }

void AppStore::setShow(std::shared_ptr<const ShowSet> show) {
    if (!show || show == show_) return;
    show_ = std::move(show);
    emit showChanged();
}

void AppStore::markShowChanged() {
    if (suppressDirty_) return;
    setIsDirty(true);
    scheduleDraftAutosave();
}

void AppStore::setMiniDawSession(MiniDawSession session) {
    if (session == *miniDawSession_) return;
    miniDawSession_ = std::make_shared<const MiniDawSession>(std::move(session));
    emit miniDawSessionChanged();
}

std::string AppStore::windowTitle() const {
    const std::string name = show_->name.empty() ? "Untitled" : show_->name;
    std::string title = setURL_ ? setURL_->filename().string() + " — " + name : name;
    if (isDirty_) title += " •";
    return title;
}

const BoardTheme& AppStore::theme() const { return BoardTheme::resolve(show_->themeId); }

SoundPage AppStore::currentPage() const {
    const auto& groups = show_->groups;
    if (groups.empty()) return SoundPage{};
    const auto i = show_->selectedGroupIndex;
    const auto& group = (i >= 0 && i < std::int64_t(groups.size())) ? groups[std::size_t(i)] : groups.front();
    return group.selectedPage();
}

// ---- Transport fields without handlers ------------------------------------------------------------------

void AppStore::setFlags(std::set<std::string> flags) { assign(flags_, std::move(flags), &AppStore::flagsChanged); }
void AppStore::setStereo(bool on) { assign(stereo_, on, &AppStore::stereoChanged); }
void AppStore::setFixMonoOnImport(bool on) { assign(fixMonoOnImport_, on, &AppStore::fixMonoOnImportChanged); }
void AppStore::setImagingClipboard(std::optional<ImagingPreset> preset) {
    assign(imagingClipboard_, std::move(preset), &AppStore::imagingClipboardChanged);
}

// ---- Search and selection --------------------------------------------------------------------------------

void AppStore::setSearchText(std::string text) { assign(searchText_, std::move(text), &AppStore::searchTextChanged); }
void AppStore::requestSearchFocus() {
    ++searchFocusRequest_;
    emit searchFocusRequestChanged();
}
void AppStore::setBoardSearchFocused(bool focused) {
    assign(boardSearchFocused_, focused, &AppStore::boardSearchFocusedChanged);
}
void AppStore::blurBoardSearch() {
    setBoardSearchFocused(false);
    ++searchBlurRequest_;
    emit searchBlurRequestChanged();
}
void AppStore::setQuickTab(QuickTab tab) { assign(quickTab_, tab, &AppStore::quickTabChanged); }
void AppStore::setSelectedButtonId(std::optional<Uuid> id) {
    assign(selectedButtonId_, id, &AppStore::selectedButtonIdChanged);
}
void AppStore::setEditingButton(std::optional<SoundButton> button) {
    assign(editingButton_, std::move(button), &AppStore::editingButtonChanged);
}

// ---- Sheets ----------------------------------------------------------------------------------------------

void AppStore::setShown(Sheet sheet, bool shown) {
    if (isShown(sheet) == shown) return;
    if (shown)
        shown_.insert(sheet);
    else
        shown_.erase(sheet);
    if (sheet == Sheet::showUndoHistory && shown) refreshUndoPublished();
    emit shownChanged(sheet);
}
void AppStore::setWaveformStudioButton(std::optional<SoundButton> button) {
    assign(waveformStudioButton_, std::move(button), &AppStore::waveformStudioButtonChanged);
}
void AppStore::setEqStudioButtonId(std::optional<Uuid> id) {
    assign(eqStudioButtonId_, id, &AppStore::eqStudioButtonIdChanged);
}
void AppStore::setHelpArticleId(std::optional<std::string> id) {
    assign(helpArticleId_, std::move(id), &AppStore::helpArticleIdChanged);
}

// ---- Status ----------------------------------------------------------------------------------------------

void AppStore::setStatusMessage(std::string message) {
    assign(statusMessage_, std::move(message), &AppStore::statusMessageChanged);
}
void AppStore::setSetURL(std::optional<std::filesystem::path> url) {
    assign(setURL_, std::move(url), &AppStore::setURLChanged);
}
void AppStore::setIsDirty(bool dirty) { assign(isDirty_, dirty, &AppStore::isDirtyChanged); }
void AppStore::setLastSavedAt(std::optional<Date> at) { assign(lastSavedAt_, at, &AppStore::lastSavedAtChanged); }

// ---- Clipboards and playlist -----------------------------------------------------------------------------

void AppStore::setClipboard(std::optional<SoundButton> pad) {
    assign(clipboard_, std::move(pad), &AppStore::clipboardChanged);
}
void AppStore::setBoardClipboard(std::optional<SoundGroup> board) {
    assign(boardClipboard_, std::move(board), &AppStore::boardClipboardChanged);
}
void AppStore::setPageClipboard(std::optional<SoundPage> page) {
    assign(pageClipboard_, std::move(page), &AppStore::pageClipboardChanged);
}
void AppStore::setPlaylistIndex(int index) { assign(playlistIndex_, index, &AppStore::playlistIndexChanged); }
void AppStore::setPlaylistActive(bool active) { assign(playlistActive_, active, &AppStore::playlistActiveChanged); }

// ---- Workspace and cue stacks ----------------------------------------------------------------------------

void AppStore::setActiveStackId(std::optional<Uuid> id) {
    if (id == activeStackId_) return;
    // Pending pre-waits and auto-continues belong to the stack that was active: none may fire a cue
    // once another stack is in front.
    cancelSequenceTimers();
    setStackRunning(false);
    assign(activeStackId_, id, &AppStore::activeStackIdChanged);
}
void AppStore::setStackPlayhead(std::int64_t index) { assign(stackPlayhead_, index, &AppStore::stackPlayheadChanged); }
void AppStore::setSelectedStackStepId(std::optional<Uuid> id) {
    assign(selectedStackStepId_, id, &AppStore::selectedStackStepIdChanged);
}
void AppStore::setStackRunning(bool running) { assign(stackRunning_, running, &AppStore::stackRunningChanged); }
void AppStore::setStackCueNumberEditStepId(std::optional<Uuid> id) {
    assign(stackCueNumberEditStepId_, id, &AppStore::stackCueNumberEditStepIdChanged);
}
void AppStore::setStackFilter(std::string filter) {
    assign(stackFilter_, std::move(filter), &AppStore::stackFilterChanged);
}

// ---- View chrome and layout (the persisted ones are in AppStoreSettings.cpp) -----------------------------

void AppStore::setBoardChrome(WorkspaceChromeState chrome) {
    assign(boardChrome_, chrome, &AppStore::boardChromeChanged);
}
void AppStore::setStacksChrome(WorkspaceChromeState chrome) {
    assign(stacksChrome_, chrome, &AppStore::stacksChromeChanged);
}
void AppStore::setStackStripHeight(double height) {
    assign(stackStripHeight_, height, &AppStore::stackStripHeightChanged);
}
void AppStore::setBoardHeroHeight(double height) {
    assign(boardHeroHeight_, height, &AppStore::boardHeroHeightChanged);
}
void AppStore::setStackListColumns(StackListColumns columns) {
    assign(stackListColumns_, columns, &AppStore::stackListColumnsChanged);
}
void AppStore::setViewLayouts(std::vector<SavedViewLayout> layouts) {
    assign(viewLayouts_, std::move(layouts), &AppStore::viewLayoutsChanged);
}
void AppStore::setActiveViewLayoutID(std::optional<Uuid> id) {
    assign(activeViewLayoutID_, id, &AppStore::activeViewLayoutIDChanged);
}
void AppStore::setActiveFactoryKey(std::optional<std::string> key) {
    assign(activeFactoryKey_, std::move(key), &AppStore::activeFactoryKeyChanged);
}
void AppStore::setModeStripCustomizing(bool on) {
    assign(modeStripCustomizing_, on, &AppStore::modeStripCustomizingChanged);
}

// ---- MIDI learn and flashes ------------------------------------------------------------------------------

void AppStore::setStackFlashStepId(std::optional<Uuid> id) {
    assign(stackFlashStepId_, id, &AppStore::stackFlashStepIdChanged);
}
void AppStore::setMidiLearnBanner(std::optional<std::string> text) {
    assign(midiLearnBanner_, std::move(text), &AppStore::midiLearnBannerChanged);
}
void AppStore::setMidiFlashButtonId(std::optional<Uuid> id) {
    assign(midiFlashButtonId_, id, &AppStore::midiFlashButtonIdChanged);
}
void AppStore::setMidiFlashCommandRaw(std::optional<std::string> raw) {
    assign(midiFlashCommandRaw_, std::move(raw), &AppStore::midiFlashCommandRawChanged);
}

} // namespace qv
