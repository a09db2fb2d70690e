#pragma once
// The waveform inside a clip of the Audio Editor's timeline: the part of the clip's file that the clip
// plays, repeated when it loops, drawn from the analyser's shared whole-file overview and, when that is
// too coarse for the clip's width, from a finer window of the file around the clip. It never reads
// audio: the peaks come from the store's LiveSound on worker threads, and a result is applied only while
// the load that asked for it is still the latest. Main thread only.
#include "audio_editor/MiniDawWaveGeometry.h"
#include "model/WaveformPeaks.h"
#include "store/core/EngineFwd.h"

#include <QImage>
#include <QWidget>

#include <cstdint>

namespace qv {
class LiveSound;
class ViewServices;
} // namespace qv

namespace qv::audioeditor {

class MiniDawWaveThumb final : public QWidget {
    Q_OBJECT
public:
    /// The detail check waits this long after the last change of size or clip.
    static constexpr double kDetailDebounce = 0.28;
    /// While nothing can be drawn and the thumbnail is on screen, the analyser's cache is looked at this
    /// often.
    static constexpr double kPollInterval = 0.2;
    /// Wider clips show the waveform drawn at this width, stretched.
    static constexpr double kMaxRenderWidth = 960;

    /// `live` gives the peaks, `services` the store clock for the debounce and the polling.
    MiniDawWaveThumb(const LiveSound& live, ViewServices& services, QWidget* parent = nullptr);

    void setInputs(const WaveThumbInputs& inputs);
    const WaveThumbInputs& inputs() const { return in_; }

    /// What is drawn now (null: nothing).
    WaveformPeaksPtr paintPeaks() const;
    const WaveformPeaksPtr& overviewPeaks() const { return peaks_; }
    const WaveformPeaksPtr& detailPeaks() const { return detailPeaks_; }
    double fileDuration() const { return fileDuration_; }
    std::uint64_t loadToken() const { return loadToken_; }
    std::uint64_t detailToken() const { return detailToken_; }
    bool detailCheckPending() const { return detailDebounce_ != nullptr; }
    bool isPolling() const { return poll_ != nullptr; }
    /// The width the last detail check was scheduled for.
    double lastPixelWidth() const { return lastPixelWidth_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void hydrateFromSticky();
    void hydrateAndLoad(bool force);
    void scheduleDetailIfNeeded(double pixelWidth, bool force);
    void loadDetailIfSparse(double pixelWidth, bool force);
    void peaksChanged();
    void takeDuration(double measured);
    void followPolling();

    const LiveSound& live_;
    ViewServices& services_;
    WaveThumbInputs in_;
    WaveformPeaksPtr peaks_;
    WaveformPeaksPtr detailPeaks_;
    double fileDuration_ = 0;
    std::uint64_t loadToken_ = 0;
    std::uint64_t detailToken_ = 0;
    double lastPixelWidth_ = 200;
    bool overviewPending_ = false; // an overview load of the current path is under way
    engine::WorkItemPtr detailDebounce_;
    engine::WorkItemPtr poll_;
    QImage picture_; // the last drawing, kept until an input changes
};

} // namespace qv::audioeditor
