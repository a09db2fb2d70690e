// Now-playing readouts of the stage hero: the broadcast waveform's peaks, computed once per file off the
// main thread; prefetch of the current page's audio, then the whole show's. The titles and times of what
// sounds, the next playlist pad and the show's totals.
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/AudioEngine.h"
#include "engine/waveform/WaveformAnalyzer.h"
#include "platform/core/WhenReady.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/playback/PlaybackRules.h"

namespace qv {

void Playback::refreshBroadcastWaveform() {
    std::optional<std::string> file;
    if (auto now = store_.engine().nowPlaying(); now && !now->path.empty()) {
        file = now->path;
    } else if (selectedButtonId_) {
        if (auto pad = store_.document().show().button(*selectedButtonId_); pad && hasFile(*pad)) file = *pad->filePath;
    }
    if (!file)
        for (const auto& b : store_.document().currentPage().buttons)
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
    whenReady(QtConcurrent::run([path] { return WaveformAnalyzer::peaks(path, 4096); }), this,
              [this, path](WaveformAnalyzer::PeaksPtr peaks) {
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

void Playback::prefetchCurrentPage() {
    std::vector<std::string> paths;
    for (const auto& b : store_.document().currentPage().buttons)
        if (b.filePath) paths.push_back(*b.filePath);
    store_.engine().prefetch(paths);
    prefetchAllShowAudio();
}

void Playback::prefetchAllShowAudio() {
    std::unordered_set<std::string> set;
    std::unordered_map<Uuid, const std::string*> pathById; // first pad of each id, as the show looks it up
    for (const auto& g : store_.document().show().groups)
        for (const auto& p : g.pages)
            for (const auto& b : p.buttons) {
                pathById.try_emplace(b.id, hasFile(b) ? &*b.filePath : nullptr);
                if (hasFile(b)) set.insert(*b.filePath);
            }
    if (store_.document().show().stacks)
        for (const auto& stack : *store_.document().show().stacks)
            for (const auto& step : stack.steps)
                if (step.buttonId)
                    if (auto it = pathById.find(*step.buttonId); it != pathById.end() && it->second)
                        set.insert(*it->second);
    store_.engine().prefetch(std::vector<std::string>(set.begin(), set.end()));
}

// ---- Now-playing readouts: the last published voice, whichever engine plays it --------------------------

std::string Playback::nowPlayingTitle() const {
    const auto now = store_.engine().nowPlaying();
    return now ? now->title : "—";
}

double Playback::broadcastTotal() const {
    const auto now = store_.engine().nowPlaying();
    return now ? store_.engine().total(now->buttonId) : 0;
}

double Playback::broadcastElapsed() const {
    const auto now = store_.engine().nowPlaying();
    return now ? store_.engine().displayElapsed(now->buttonId) : 0;
}

double Playback::broadcastRemaining() const {
    const double total = broadcastTotal();
    if (!(total > 0.001)) return 0;
    return std::max(total - broadcastElapsed(), 0.0);
}

double Playback::broadcastWaveProgress() const {
    const auto now = store_.engine().nowPlaying();
    return now ? store_.engine().playheadProgress(now->buttonId) : 0;
}

std::string Playback::nextUpTitle() const {
    if (!store_.document().currentPage().isPlaylist && !playlistActive_ && !modes_->flags().count(ModePillID::playlist))
        return "—";
    const auto list = playablePads();
    if (list.empty()) return "—";
    const auto& pad = list[std::size_t(std::max(playlistIndex_ + 1, 0)) % list.size()];
    return pad.subtitle.empty() ? pad.title : pad.title + " - " + pad.subtitle;
}

std::optional<SoundButton> Playback::broadcastWaveButton() const {
    if (const auto now = store_.engine().nowPlaying())
        if (auto pad = store_.document().show().button(now->buttonId)) return pad;
    if (selectedButtonId_)
        if (auto pad = store_.document().show().button(*selectedButtonId_); pad && pad->filePath) return pad;
    for (const auto& b : store_.document().currentPage().buttons)
        if (hasFile(b)) return b;
    return std::nullopt;
}

double Playback::broadcastMarkOut() const {
    const auto pad = broadcastWaveButton();
    if (!pad) return 0;
    return playedEnd(*pad);
}

// ---- Show totals

// The dock reads both at every change of the show: a pass over the pads, copying none.
int Playback::soundCount() const {
    int n = 0;
    store_.document().show().forEachListedButton(
        [&](const std::string&, const std::string&, const SoundButton& b) { n += b.filePath ? 1 : 0; });
    return n;
}

double Playback::totalDuration() const {
    double total = 0;
    store_.document().show().forEachListedButton([&](const std::string&, const std::string&, const SoundButton& b) {
        if (b.filePath) total += std::max(playedEnd(b) - b.markIn, 0.0);
    });
    return total;
}

} // namespace qv
