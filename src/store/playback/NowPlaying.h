#pragma once
// NowPlaying: the readouts of what sounds, for the stage hero, the dock and the stacks' strip. The title
// and times of the last published voice (whichever engine plays it), the next playlist pad, the show's
// totals, and two waveforms computed off the main thread: the broadcast one (once per file) and the one
// of the file a fire just started. Part of Playback (`playback().nowPlaying()`).
//
// Files (playback/): NowPlaying.cpp.
#include <QObject>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "model/SoundButton.h"
#include "model/WaveformPeaks.h"
#include "platform/core/FileIdentity.h"
#include "store/core/EngineFwd.h"
#include "store/core/StoreGroup.h"

namespace qv {

class ShowDocument;
class Playback;
struct ShowSet;

class NowPlaying final : public StoreGroup {
    Q_OBJECT

public:
    NowPlaying(const GroupBasics& basics, ShowDocument& document, Playback& playback);
    ~NowPlaying() override;

    // ---- Waveforms
    const WaveformPeaksPtr& nowPlayingPeaks() const { return nowPlayingPeaks_; }
    const WaveformPeaksPtr& broadcastPeaks() const { return broadcastPeaks_; }
    /// Loads the peaks of the pad playing on the broadcast bus in the background when its file changed.
    void refreshBroadcastWaveform();
    /// Forgets which file the broadcast peaks came from: the next refresh loads them again.
    void forgetBroadcastPeaksFile() { broadcastPeaksPath_.reset(); }
    /// The peaks of the file a fire just started, in the background at low priority; the latest file asked
    /// for wins. Not read again for the file they were read from while the engine knows it unchanged.
    void loadPlayedPeaks(const std::string& path);

    // ---- Readouts and totals
    std::string nowPlayingTitle() const;
    std::string nextUpTitle() const;
    double broadcastTotal() const;
    double broadcastElapsed() const;
    double broadcastRemaining() const;
    double broadcastWaveProgress() const;
    /// The pad the stage hero shows: the sounding one, else the selected one, else the page's first with
    /// audio.
    std::optional<SoundButton> broadcastWaveButton() const;
    double broadcastMarkOut() const;
    int soundCount() const;
    double totalDuration() const;

signals:
    void nowPlayingPeaksChanged();
    void broadcastPeaksChanged();

private:
    /// The sounds with a file and their played lengths, summed once per show: a show is never changed in
    /// place, so the sums hold while the document holds the same one.
    struct ShowTotals {
        int sounds = 0;
        double seconds = 0;
    };
    const ShowTotals& showTotals() const;

    EngineReadouts& readouts_;
    EngineFiring& firing_;
    EngineCache& cache_;
    ShowDocument& document_;
    Playback& playback_;

    WaveformPeaksPtr nowPlayingPeaks_;
    WaveformPeaksPtr broadcastPeaks_;
    std::optional<std::string> peaksPath_;
    std::optional<std::string> broadcastPeaksPath_;
    /// The peaks loadPlayedPeaks last put up, and their file as the engine knew it then.
    WaveformPeaksPtr playedPeaks_;
    std::optional<std::pair<std::string, FileIdentity>> playedPeaksFile_;
    mutable std::weak_ptr<const ShowSet> totalsOf_;
    mutable ShowTotals totals_;
};

} // namespace qv
