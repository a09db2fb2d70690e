// The board search: its text, focus and blur requests, the quick tab, and the hits over the show's pads.
#include <QString>

#include "model/TextTrim.h"
#include "store/document/ShowDocument.h"
#include "store/shell/ShellState.h"

namespace qv {

// Holds the board search's state and matches its text against the show's pads. searchHits works
// from the current text and show at each call and caches nothing; focusBoardSearch counts its
// result and submitSearch selects the first hit. Focus and blur requests are counters, so a
// repeated request still signals.
void ShellState::setSearchText(std::string text) {
    assign(searchText_, std::move(text), &ShellState::searchTextChanged);
}
void ShellState::requestSearchFocus() {
    ++searchFocusRequest_;
    emit searchFocusRequestChanged();
}
void ShellState::setBoardSearchFocused(bool focused) {
    assign(boardSearchFocused_, focused, &ShellState::boardSearchFocusedChanged);
}
void ShellState::blurBoardSearch() {
    setBoardSearchFocused(false);
    ++searchBlurRequest_;
    emit searchBlurRequestChanged();
}
void ShellState::setQuickTab(QuickTab tab) { assign(quickTab_, tab, &ShellState::quickTabChanged); }

std::vector<ShowSet::ListedButton> ShellState::searchHits() const {
    constexpr std::size_t kEmptyQueryLimit = 40;
    const QString query = QString::fromStdString(trimmingWhitespace(searchText_)).toLower();
    const auto contains = [&](const std::string& text) {
        return QString::fromStdString(text).toLower().contains(query);
    };
    // Only the hits are copied: the top bar counts them at every change of the show.
    std::vector<ShowSet::ListedButton> hits;
    document_.show().forEachListedButton([&](const std::string& group, const std::string& page, const SoundButton& b) {
        // An empty query lists the first 40 pads with a file path; a typed one has no limit.
        // Returning skips only this pad, as the walk itself goes on.
        if (!b.filePath || (query.isEmpty() && hits.size() == kEmptyQueryLimit)) return;
        if (query.isEmpty() || contains(b.title) || contains(b.subtitle) || (b.hotkey && contains(*b.hotkey)))
            hits.push_back({group, page, b});
    });
    return hits;
}

void ShellState::focusBoardSearch() {
    // The field has to be showing before the focus request reaches it.
    emit searchFieldWanted();
    setQuickTab(QuickTab::search);
    requestSearchFocus();
    if (trimmingWhitespace(searchText_).empty()) {
        setStatusMessage("Search — type to filter pads");
        return;
    }
    const auto n = searchHits().size();
    setStatusMessage("Search · " + std::to_string(n) + " match" + (n == 1 ? "" : "es"));
}

void ShellState::submitSearch() {
    // With empty text the first listed pad with a file path is selected. The hits are copies, so
    // the title below stays valid whatever selectionMoved sets off.
    const auto hits = searchHits();
    if (hits.empty()) return;
    emit selectionMoved(hits.front().button.id);
    setStatusMessage("Selected · " + hits.front().button.title);
}

} // namespace qv
