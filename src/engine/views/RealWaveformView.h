#pragma once
// The reusable waveform display: a min/max envelope of a file's peaks on a dark ground, with mark-in
// and mark-out lines and a playhead. The embedding view sets every input; this view reads nothing else
// and draws on the main thread from an offscreen layer that is rebuilt only when an input other than the
// play position or the snapped surface size changes; the playhead is drawn over it.
#include "engine/waveform/WaveformAnalyzer.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

namespace qv {

class RealWaveformView : public QWidget {
    Q_OBJECT
public:
    using PeaksPtr = WaveformAnalyzer::PeaksPtr;

    explicit RealWaveformView(QWidget* parent = nullptr);

    /// Null draws only the ground.
    void setPeaks(PeaksPtr peaks);
    /// Play position 0…1 of the marked range when both marks are set, else of the file.
    void setProgress(double progress);
    /// Seconds in the file.
    void setMarkIn(std::optional<double> seconds);
    void setMarkOut(std::optional<double> seconds);
    /// Line colour of the cheap drawing.
    void setColor(const QColor& c);
    void setPlayheadColor(const QColor& c);
    void setMarkInColor(const QColor& c);
    void setMarkOutColor(const QColor& c);
    /// Accepted from the embedding views; the drawing does not depend on it.
    void setContinuous(bool on);
    /// Visible part of the file as fractions of its duration; none means 0 and 1.
    void setVisibleRange(std::optional<double> start, std::optional<double> end);
    /// Accepted from the embedding views; the full drawing is the same either way.
    void setSmoothEnvelope(bool on);
    /// The cheap drawing (upper envelope only, at most 64 buckets) for places with many waveforms.
    void setCheapMode(bool on);
    /// Called on a double click; while set, the tooltip invites it.
    void setOnDoubleClick(std::function<void()> action);

    PeaksPtr peaks() const { return peaks_; }
    double progress() const { return progress_; }
    bool cheapMode() const { return cheap_; }

    /// The drawing surface for an offered size: each side snapped to the nearest multiple of 4 points
    /// (8 in cheap mode, halves away from zero), at least 8 points.
    static QSize surfaceSize(QSizeF offered, bool cheap);
    /// The surface's place inside the widget (centred).
    QRect surfaceRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void invalidate();
    /// Seconds of the file from the left edge to the right; none when no peaks are drawn there.
    std::optional<std::pair<double, double>> shownSeconds() const;
    /// Ground, envelope and marks: the layer, which holds no playhead.
    void drawFull(QPainter& p, QSizeF size) const;
    void drawPlayhead(QPainter& p, QSizeF size) const;
    void drawCheap(QPainter& p, QSizeF size) const;

    PeaksPtr peaks_;
    double progress_ = 0;
    std::optional<double> markIn_, markOut_;
    QColor color_{Qt::white};
    QColor playheadColor_{Qt::white};
    QColor markInColor_{Qt::green};
    QColor markOutColor_{Qt::red};
    bool continuous_ = false;
    std::optional<double> visibleStart_, visibleEnd_;
    bool smooth_ = false;
    bool cheap_ = false;
    std::function<void()> onDoubleClick_;

    QImage layer_; // the surface without the playhead; null when it must be redrawn
};

} // namespace qv
