/*
 * Fetches waveform overviews and preview media for the session's clips ahead of their use. The
 * overview fetches run as a chain: start() fills the allowed slots, each ended fetch starts the
 * next path, and the last one emits finished() and schedules the object's deletion.
 */
#include "audio_editor/MiniDawWarmUps.h"

#include "audio_editor/MiniDawEditorState.h"
#include "audio_editor/MiniDawLayout.h"
#include "platform/core/WhenReady.h"
#include "store/core/LiveSound.h"
#include "store/core/ViewServices.h"
#include "store/core/MiniDawPreview.h"

#include <QCoreApplication>

namespace qv::audioeditor {

OverviewWarmup* OverviewWarmup::start(std::vector<std::string> paths, Fetch fetch, int limit) {
    // Null means there is nothing to wait for, as no finished() will come. The limit is raised to
    // at least 1, since with 0 no fetch would start and the object would never end.
    if (paths.empty() || !fetch) return nullptr;
    auto* warmup = new OverviewWarmup(std::move(paths), std::move(fetch), std::max(limit, 1));
    while (warmup->inFlight_ < warmup->limit_ && warmup->next_ < int(warmup->paths_.size()))
        warmup->startNext();
    return warmup;
}

// Owned by the application so that it outlives the editor's window.
OverviewWarmup::OverviewWarmup(std::vector<std::string> paths, Fetch fetch, int limit)
    : QObject(QCoreApplication::instance()), paths_(std::move(paths)), fetch_(std::move(fetch)), limit_(limit) {}

void OverviewWarmup::startNext() {
    const std::string& path = paths_[std::size_t(next_++)];
    ++inFlight_;
    mostInFlight_ = std::max(mostInFlight_, inFlight_);
    // The analyser keeps the overview in its cache; the result itself is not needed here.
    whenEnded(fetch_(path), this, [this](const QFuture<WaveformPeaksPtr>&) { childDone(); });
}

void OverviewWarmup::childDone() {
    // The slot is freed before it is refilled, which keeps the count within the limit. With 3
    // paths and a limit of 2, the first end starts the third path and finished() comes after the
    // third end.
    --inFlight_;
    if (next_ < int(paths_.size())) {
        startNext();
    } else if (inFlight_ == 0) {
        emit finished();
        deleteLater();
    }
}

OverviewWarmup* warmWaveformOverviews(MiniDawEditorState& state) {
    const LiveSound& live = state.store.services.live();
    return OverviewWarmup::start(layout::clipPaths(state.session()),
                                 [&live](const std::string& path) { return live.overview(path); });
}

void warmPreviewMedia(MiniDawEditorState& state) { state.preview().warmMedia(layout::clipPaths(state.session())); }

} // namespace qv::audioeditor
