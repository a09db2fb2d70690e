// Now-playing readouts of the stage hero: the broadcast waveform's peaks, computed once per file off the
// main thread; prefetch of the current page's audio, then the whole show's. Cue-stack sequence work.
#include <QtConcurrent/QtConcurrentRun>

#include <unordered_map>
#include <unordered_set>

#include "store/AppStore.h"

namespace qv {

namespace {

bool hasFile(const SoundButton& b) { return b.filePath && !b.filePath->empty(); }

} // namespace

void AppStore::refreshBroadcastWaveform() {
    std::optional<std::string> file;
    if (auto now = engine_->nowPlaying(); now && !now->path.empty()) {
        file = now->path;
    } else if (selectedButtonId_) {
        if (auto pad = show_->button(*selectedButtonId_); pad && hasFile(*pad)) file = *pad->filePath;
    }
    if (!file)
        for (const auto& b : currentPage().buttons)
            if (b.filePath) { // the first pad with a path, even an empty one, decides
                if (!b.filePath->empty()) file = *b.filePath;
                break;
            }
    if (!file) {
        if (broadcastPeaks_) {
            broadcastPeaks_.reset();
            broadcastPeaksPath_.reset();
            emit broadcastPeaksChanged();
        }
        return;
    }
    if (broadcastPeaksPath_ == file && broadcastPeaks_) return;
    broadcastPeaksPath_ = file;
    peaksPath_ = file;
    const std::string path = *file;
    QtConcurrent::run([path] {
        return WaveformAnalyzer::peaks(path, 4096);
    }).then(this, [this, path](WaveformAnalyzer::PeaksPtr peaks) {
        // A newer refresh chose another file meanwhile: this result is stale.
        if (broadcastPeaksPath_ != path) return;
        if (broadcastPeaks_ != peaks) {
            broadcastPeaks_ = peaks;
            emit broadcastPeaksChanged();
        }
        if (nowPlayingPeaks_ != peaks) {
            nowPlayingPeaks_ = std::move(peaks);
            emit nowPlayingPeaksChanged();
        }
    });
}

void AppStore::prefetchCurrentPage() {
    std::vector<std::string> paths;
    for (const auto& b : currentPage().buttons)
        if (b.filePath) paths.push_back(*b.filePath);
    engine_->prefetch(paths);
    prefetchAllShowAudio();
}

void AppStore::prefetchAllShowAudio() {
    std::unordered_set<std::string> set;
    std::unordered_map<Uuid, const std::string*> pathById; // first pad of each id, as the show looks it up
    for (const auto& g : show_->groups)
        for (const auto& p : g.pages)
            for (const auto& b : p.buttons) {
                pathById.try_emplace(b.id, hasFile(b) ? &*b.filePath : nullptr);
                if (hasFile(b)) set.insert(*b.filePath);
            }
    if (show_->stacks)
        for (const auto& stack : *show_->stacks)
            for (const auto& step : stack.steps)
                if (step.buttonId)
                    if (auto it = pathById.find(*step.buttonId); it != pathById.end() && it->second)
                        set.insert(*it->second);
    engine_->prefetch(std::vector<std::string>(set.begin(), set.end()));
}

void AppStore::cancelSequenceTimers() {
    for (auto& [id, work] : sequenceTokens_)
        if (work) work->cancel();
    sequenceTokens_.clear();
}

} // namespace qv
