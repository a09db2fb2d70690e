#pragma once
// The two background warm-ups when the editor opens or receives files: the waveform overviews of the
// clips' files (built by the store's analyser, a few at a time so a large session does not flood the
// worker threads) and the preview's opening of the same files.
#include "model/WaveformPeaks.h"

#include <QFuture>
#include <QObject>

#include <functional>
#include <string>
#include <vector>

namespace qv::audioeditor {

class MiniDawEditorState;

/// Asks for one overview per path, at most `limit` in flight; deletes itself when all have finished.
/// It writes no editor state, so closing the editor while it runs is harmless.
class OverviewWarmup : public QObject {
    Q_OBJECT
public:
    using Fetch = std::function<QFuture<WaveformPeaksPtr>(const std::string& path)>;
    static constexpr int kLimit = 6;

    /// Starts the warm-up; nullptr when there is nothing to warm.
    static OverviewWarmup* start(std::vector<std::string> paths, Fetch fetch, int limit = kLimit);

    int inFlight() const { return inFlight_; }
    int mostInFlight() const { return mostInFlight_; }
    int started() const { return next_; }

signals:
    void finished();

private:
    OverviewWarmup(std::vector<std::string> paths, Fetch fetch, int limit);
    void startNext();
    void childDone();

    std::vector<std::string> paths_;
    Fetch fetch_;
    int limit_;
    int next_ = 0;
    int inFlight_ = 0;
    int mostInFlight_ = 0;
};

/// Warms the overviews of the session's clip files through the store's analyser.
OverviewWarmup* warmWaveformOverviews(MiniDawEditorState& state);
/// Hands the session's clip files to the preview to open ahead of playing (also an empty list).
void warmPreviewMedia(MiniDawEditorState& state);

} // namespace qv::audioeditor
