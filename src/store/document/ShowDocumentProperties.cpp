// The show, the Audio Editor session and the document's published fields: setters that only notify, the
// dirty mark and what is read from the show as it stands (window title, theme, current page).
#include "model/BoardTheme.h"
#include "store/document/ShowDocument.h"

namespace qv {

void ShowDocument::setShow(ShowSet show) { setShow(std::make_shared<const ShowSet>(std::move(show))); }

void ShowDocument::setShow(std::shared_ptr<const ShowSet> show) {
    if (!show || show == show_) return;
    show_ = std::move(show);
    emit showChanged();
}

void ShowDocument::markShowChanged() {
    if (suppressDirty_) return;
    setIsDirty(true);
    emit showEdited();
}

void ShowDocument::setMiniDawSession(MiniDawSession session) {
    if (session == *miniDawSession_) return;
    miniDawSession_ = std::make_shared<const MiniDawSession>(std::move(session));
    emit miniDawSessionChanged();
}

std::string ShowDocument::windowTitle() const {
    const std::string name = show_->name.empty() ? "Untitled" : show_->name;
    std::string title = setURL_ ? setURL_->filename().string() + " — " + name : name;
    if (isDirty_) title += " •";
    return title;
}

const BoardTheme& ShowDocument::theme() const { return BoardTheme::resolve(show_->themeId); }

SoundPage ShowDocument::currentPage() const { return currentPageInPlace(); }

const SoundPage& ShowDocument::currentPageInPlace() const {
    static const SoundPage none;
    const auto& groups = show_->groups;
    if (groups.empty()) return none;
    const auto i = show_->selectedGroupIndex;
    const auto& group = (i >= 0 && i < std::int64_t(groups.size())) ? groups[std::size_t(i)] : groups.front();
    if (const SoundPage* stored = group.storedSelectedPage()) return *stored;
    // A fresh page has fresh pad ids: listings and fire-by-index read the same ones each time.
    if (!blankPage_ || blankPage_->first != group.id) blankPage_.emplace(group.id, group.selectedPage());
    return blankPage_->second;
}

void ShowDocument::setSetURL(std::optional<std::filesystem::path> url) {
    assign(setURL_, std::move(url), &ShowDocument::setURLChanged);
}
void ShowDocument::setIsDirty(bool dirty) {
    if (dirty) ++editGeneration_;
    assign(isDirty_, dirty, &ShowDocument::isDirtyChanged);
}
void ShowDocument::setLastSavedAt(std::optional<Date> at) {
    assign(lastSavedAt_, at, &ShowDocument::lastSavedAtChanged);
}

} // namespace qv
