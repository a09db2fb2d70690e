// Now-playing readouts of the stage hero: the broadcast waveform's peaks, computed once per file off the
// main thread; prefetch of the current page's audio, then the whole show's. Cue-stack sequence work.
// The titles and times of what sounds, the next playlist pad, the board search and the show's totals.
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include <unordered_map>
#include <unordered_set>

#include "engine/AudioEngine.h"
#include "engine/waveform/WaveformAnalyzer.h"
#include "model/TextTrim.h"
#include "platform/core/WhenReady.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/playback/PlaybackRules.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv {

void CueStacks::cancelSequenceTimers() {
    for (auto& [id, work] : sequenceTokens_)
        if (work) work->cancel();
    sequenceTokens_.clear();
    ++sequenceGeneration_; // completions made before this do nothing
}

// ---- Board search and show totals -------------------------------------------------------------------------

std::vector<ShowSet::ListedButton> ShellState::searchHits() const {
    constexpr std::size_t kEmptyQueryLimit = 40;
    const QString query = QString::fromStdString(trimmingWhitespace(searchText_)).toLower();
    const auto contains = [&](const std::string& text) {
        return QString::fromStdString(text).toLower().contains(query);
    };
    // Only the hits are copied: the top bar counts them at every change of the show.
    std::vector<ShowSet::ListedButton> hits;
    store_.document().show().forEachListedButton(
        [&](const std::string& group, const std::string& page, const SoundButton& b) {
            if (!b.filePath || (query.isEmpty() && hits.size() == kEmptyQueryLimit)) return;
            if (query.isEmpty() || contains(b.title) || contains(b.subtitle) || (b.hotkey && contains(*b.hotkey)))
                hits.push_back({group, page, b});
        });
    return hits;
}

void ShellState::focusBoardSearch() {
    if (!store_.view().viewChrome().showTopSearch) {
        auto chrome = store_.view().viewChrome();
        chrome.showTopSearch = true;
        store_.view().setViewChrome(std::move(chrome));
    }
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
    const auto hits = searchHits();
    if (hits.empty()) return;
    store_.playback().setSelectedButtonId(hits.front().button.id);
    setStatusMessage("Selected · " + hits.front().button.title);
}

} // namespace qv
