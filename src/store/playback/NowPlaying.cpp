// Now-playing readouts: the broadcast waveform's peaks, computed once per file off the main thread, and
// the peaks of what a fire started; the titles and times of what sounds, the next playlist pad and the
// show's totals.
#include "store/playback/NowPlaying.h"

#include <algorithm>

#include "engine/EngineCache.h"
#include "engine/EngineFiring.h"
#include "engine/EngineReadouts.h"
#include "engine/waveform/WaveformAnalyzer.h"
#include "platform/core/OffMainThread.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/rules/PlaybackRules.h"

namespace qv {

namespace {

constexpr int kPlayedPeaksBuckets = 400;

} // namespace

NowPlaying::NowPlaying(const GroupBasics& basics, ShowDocument& document, Playback& playback)
    : StoreGroup(basics), readouts_(basics.readouts), firing_(basics.firing), cache_(basics.cache), document_(document),
      playback_(playback) {}
NowPlaying::~NowPlaying() = default;

void NowPlaying::refreshBroadcastWaveform() {
    std::optional<std::string> file;
    if (auto now = firing_.nowPlaying(); now && !now->path.empty()) {
        file = now->path;
    } else if (playback_.selectedButtonId()) {
        if (auto pad = document_.show().button(*playback_.selectedButtonId()); pad && hasFile(*pad))
            file = *pad->filePath;
    }
    if (!file)
        for (const auto& b : document_.currentPageInPlace().buttons)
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
    offMainThreadFor(
        path, this, [path] { return WaveformAnalyzer::peaks(path, 4096); },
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

void NowPlaying::loadPlayedPeaks(const std::string& path) {
    peaksPath_ = path;
    const auto known = cache_.knownFile(path);
    const bool knownNow = known && known->path;
    // A fire of the file whose peaks are up, unchanged as far as the engine knows: nothing to read (told
    // before any copy of the path is made, as every fire of the pad on show asks it).
    if (knownNow && nowPlayingPeaks_ && nowPlayingPeaks_ == playedPeaks_ && playedPeaksFile_ &&
        playedPeaksFile_->first == path && playedPeaksFile_->second == known->identity)
        return;
    std::optional<std::pair<std::string, FileIdentity>> file;
    if (knownNow) file.emplace(path, known->identity);
    offMainThreadFor(
        path, this, [path] { return WaveformAnalyzer::peaks(path, kPlayedPeaksBuckets); },
        [this, path, file](WaveformAnalyzer::PeaksPtr peaks) {
            // A later fire asked for another file meanwhile.
            if (peaksPath_ != path) return;
            playedPeaks_ = peaks;
            playedPeaksFile_ = file;
            if (nowPlayingPeaks_ == peaks) return;
            nowPlayingPeaks_ = std::move(peaks);
            emit nowPlayingPeaksChanged();
        });
}

// ---- Now-playing readouts: the last published voice, whichever engine plays it --------------------------

std::string NowPlaying::nowPlayingTitle() const {
    const auto now = firing_.nowPlaying();
    return now ? now->title : "—";
}

double NowPlaying::broadcastTotal() const {
    const auto now = firing_.nowPlaying();
    return now ? readouts_.total(now->buttonId) : 0;
}

double NowPlaying::broadcastElapsed() const {
    const auto now = firing_.nowPlaying();
    return now ? readouts_.displayElapsed(now->buttonId) : 0;
}

double NowPlaying::broadcastRemaining() const {
    const double total = broadcastTotal();
    if (!(total > 0.001)) return 0;
    return std::max(total - broadcastElapsed(), 0.0);
}

double NowPlaying::broadcastWaveProgress() const {
    const auto now = firing_.nowPlaying();
    return now ? readouts_.playheadProgress(now->buttonId) : 0;
}

std::string NowPlaying::nextUpTitle() const {
    if (!document_.currentPage().isPlaylist && !playback_.playlistActive() &&
        !playback_.modes().flags().count(ModePillID::playlist))
        return "—";
    const auto list = playback_.playablePads();
    if (list.empty()) return "—";
    const auto& pad = list[std::size_t(std::max(playback_.playlistIndex() + 1, 0)) % list.size()];
    return pad.subtitle.empty() ? pad.title : pad.title + " - " + pad.subtitle;
}

std::optional<SoundButton> NowPlaying::broadcastWaveButton() const {
    if (const auto now = firing_.nowPlaying())
        if (auto pad = document_.show().button(now->buttonId)) return pad;
    if (playback_.selectedButtonId())
        if (auto pad = document_.show().button(*playback_.selectedButtonId()); pad && pad->filePath) return pad;
    for (const auto& b : document_.currentPage().buttons)
        if (hasFile(b)) return b;
    return std::nullopt;
}

double NowPlaying::broadcastMarkOut() const {
    const auto pad = broadcastWaveButton();
    if (!pad) return 0;
    return playedEnd(*pad);
}

// ---- Show totals

// The dock reads both at every change of the show, the remote host on each status request: one pass over
// the pads per show, copying none.
const NowPlaying::ShowTotals& NowPlaying::showTotals() const {
    const auto& show = document_.sharedShow();
    // Compared by owner: the weak pointer keeps its show's control block, so no later show can match it.
    if (!totalsOf_.owner_before(show) && !show.owner_before(totalsOf_)) return totals_;
    totals_ = {};
    show->forEachListedButton([&](const std::string&, const std::string&, const SoundButton& b) {
        if (!b.filePath) return;
        ++totals_.sounds;
        totals_.seconds += std::max(playedEnd(b) - b.markIn, 0.0);
    });
    totalsOf_ = show;
    return totals_;
}

int NowPlaying::soundCount() const { return showTotals().sounds; }

double NowPlaying::totalDuration() const { return showTotals().seconds; }

} // namespace qv
