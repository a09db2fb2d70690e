/*
 * Paints a waveform in two stages: a cached image holds the background, the peaks and the mark
 * lines, and the playhead is drawn over it on each paint. Most setters drop the cache through
 * invalidate, and the next paintEvent rebuilds it with drawFull or, in cheap mode, drawCheap.
 * Progress changes repaint without a rebuild, which keeps playback inexpensive. shownSeconds
 * converts the visible range to seconds for both the full drawing and the playhead, so the two
 * share one time scale.
 */
#include "engine/views/RealWaveformView.h"

#include <QColorSpace>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

const QColor kGround(6, 8, 14);
const QColor kCentreLine(26, 34, 48);

QColor withOpacity(QColor c, double opacity) {
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

const QColor kHairline = withOpacity(Qt::white, 0.04);
const QColor kFill = withOpacity(QColor(107, 163, 212), 0.88);
const QColor kOutline = withOpacity(QColor(10, 16, 24), 0.55);

// Rounds to the nearest multiple of step, at least 8. With step 4, 101 gives 100 and 102 gives
// 104, so the result can exceed the size offered.
int snap(double v, int step) { return std::max(static_cast<int>(std::round(v / step)) * step, 8); }

void verticalLine(QPainter& p, double x, double h, const QColor& c, double width) {
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(x, 0), QPointF(x, h));
}

} // namespace

RealWaveformView::RealWaveformView(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// A null layer is what tells paintEvent to redraw it. Any setter whose value is drawn into the
// layer has to come through here, as update() alone would show the old image again.
void RealWaveformView::invalidate() {
    layer_ = QImage();
    update();
}

void RealWaveformView::setPeaks(PeaksPtr peaks) {
    peaks_ = std::move(peaks);
    invalidate();
}

void RealWaveformView::setProgress(double progress) {
    if (progress_ == progress) return;
    progress_ = progress;
    // Cheap mode draws no playhead, so only the value is stored; leaving that mode repaints with
    // it.
    if (!cheap_) update(); // the layer holds no playhead
}

void RealWaveformView::setMarkIn(std::optional<double> seconds) {
    markIn_ = seconds;
    invalidate();
}

void RealWaveformView::setMarkOut(std::optional<double> seconds) {
    markOut_ = seconds;
    invalidate();
}

void RealWaveformView::setColor(const QColor& c) {
    color_ = c;
    invalidate();
}

void RealWaveformView::setPlayheadColor(const QColor& c) {
    playheadColor_ = c;
    invalidate();
}

void RealWaveformView::setMarkInColor(const QColor& c) {
    markInColor_ = c;
    invalidate();
}

void RealWaveformView::setMarkOutColor(const QColor& c) {
    markOutColor_ = c;
    invalidate();
}

void RealWaveformView::setContinuous(bool on) { continuous_ = on; }

// Both ends are fractions of the duration, unlike the marks, which are seconds. They are kept as
// given and limited in shownSeconds.
void RealWaveformView::setVisibleRange(std::optional<double> start, std::optional<double> end) {
    visibleStart_ = start;
    visibleEnd_ = end;
    invalidate();
}

void RealWaveformView::setSmoothEnvelope(bool on) { smooth_ = on; }

void RealWaveformView::setCheapMode(bool on) {
    if (cheap_ == on) return;
    cheap_ = on;
    invalidate();
}

void RealWaveformView::setOnDoubleClick(std::function<void()> action) {
    onDoubleClick_ = std::move(action);
    // Tests the member because action has already been moved from.
    setToolTip(onDoubleClick_ ? QStringLiteral("Double-click for Waveform Studio") : QString());
}

// The coarser step in cheap mode means fewer size changes, and so fewer layer rebuilds, while a
// widget is being resized.
QSize RealWaveformView::surfaceSize(QSizeF offered, bool cheap) {
    const int step = cheap ? 8 : 4;
    return {snap(offered.width(), step), snap(offered.height(), step)};
}

QRect RealWaveformView::surfaceRect() const {
    // The offsets turn negative when snapping rounded up: a width of 102 gets a surface of 104
    // starting at -1, and the widget cuts off the excess.
    const QSize s = surfaceSize(size(), cheap_);
    return {(width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height()};
}

void RealWaveformView::paintEvent(QPaintEvent*) {
    const QRect target = surfaceRect();
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(target.size()) * dpr).toSize();
    // Besides invalidate, a new snapped size or screen scale changes the pixel count and forces a
    // rebuild.
    if (layer_.isNull() || layer_.size() != pixels) {
        layer_ = QImage(pixels, QImage::Format_RGB32);
        // Set before the painter opens, so the draw functions work in widget points: at a ratio of
        // 2, a 100 x 40 surface has 200 x 80 pixels but is still drawn as 100 x 40.
        layer_.setDevicePixelRatio(dpr);
        layer_.setColorSpace(QColorSpace::SRgb);
        QPainter lp(&layer_);
        lp.setRenderHint(QPainter::Antialiasing);
        if (cheap_)
            drawCheap(lp, target.size());
        else
            drawFull(lp, target.size());
    }
    QPainter p(this);
    p.drawImage(target.topLeft(), layer_);
    // The playhead moves every frame while a voice plays: drawn over the layer, which keeps the rest.
    if (!cheap_) {
        p.translate(target.topLeft());
        // Cuts the playhead's triangle at the surface edges, where it would reach up to 4 points
        // beyond.
        p.setClipRect(QRect(QPoint(0, 0), target.size()));
        p.setRenderHint(QPainter::Antialiasing);
        drawPlayhead(p, target.size());
    }
}

void RealWaveformView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (onDoubleClick_) {
        onDoubleClick_();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

// Gives the visible range in seconds, or nothing when there are no peaks or the range misses the
// stretch they cover. Callers may use peaks_ without a null check once they hold a value.
std::optional<std::pair<double, double>> RealWaveformView::shownSeconds() const {
    if (!peaks_ || peaks_->max.empty()) return std::nullopt;
    const WaveformAnalyzer::Peaks& pk = *peaks_;
    const double dur = std::max(pk.duration, 0.001);
    // With a 10 s duration, a range of 0.25 to 0.5 becomes 2.5 s to 5 s.
    const double vs = std::clamp(visibleStart_.value_or(0.0), 0.0, 1.0);
    const double ve = std::min(visibleEnd_.value_or(1.0), 1.0);
    const double viewStart = vs * dur;
    // Keeps the end after the start even for an empty or reversed range, so the span stays
    // positive.
    const double viewEnd = std::max(vs + 0.0001, ve) * dur;
    // The peaks may cover just a window of the sound; without a valid one they are taken to span
    // the whole duration.
    const bool hasWindow = pk.windowEnd > pk.windowStart;
    const double winStart = hasWindow ? pk.windowStart : 0.0;
    const double winEnd = hasWindow ? pk.windowEnd : dur;
    if (std::max(viewStart, winStart) >= std::min(viewEnd, winEnd)) return std::nullopt;
    return std::pair{viewStart, viewEnd};
}

void RealWaveformView::drawFull(QPainter& p, QSizeF size) const {
    const double w = size.width(), h = size.height(), mid = h / 2;
    p.fillRect(QRectF(0, 0, w, h), kGround);
    p.setPen(QPen(kHairline, 1));
    p.drawLine(QPointF(0, 0), QPointF(w, 0));
    p.setPen(QPen(kCentreLine, 1));
    p.drawLine(QPointF(0, mid), QPointF(w, mid));
    const auto shown = shownSeconds();
    if (!shown) return;
    const WaveformAnalyzer::Peaks& pk = *peaks_;
    const auto [viewStart, viewEnd] = *shown;
    const double viewSpan = std::max(viewEnd - viewStart, 1e-9);
    const bool hasWindow = pk.windowEnd > pk.windowStart;
    const double winStart = hasWindow ? pk.windowStart : 0.0;
    const double winEnd = hasWindow ? pk.windowEnd : std::max(pk.duration, 0.001);
    const double winSpan = std::max(winEnd - winStart, 1e-9);

    // One column per point of width; each column takes the extremes of the buckets under it.
    const int n = std::max(static_cast<int>(w), 2);
    QPolygonF upper, lower;
    upper.reserve(n);
    lower.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double t0 = viewStart + static_cast<double>(i) / n * viewSpan;
        const double t1 = viewStart + static_cast<double>(i + 1) / n * viewSpan;
        // Column times become fractions of the peak window: with a window from 2 s to 4 s, 2.5 s
        // is 0.25.
        double u0 = (t0 - winStart) / winSpan, u1 = (t1 - winStart) / winSpan;
        // Columns outside the window are skipped rather than drawn as silence, so the outline ends
        // where the peaks do.
        if (u1 < -0.001 || u0 > 1.001) continue;
        u0 = std::max(u0, 0.0);
        u1 = std::min(u1, 1.0);
        const double top = WaveformAnalyzer::rangeMax(pk, u0, u1);
        const double bottom = WaveformAnalyzer::rangeMin(pk, u0, u1);
        const double x = (i + 0.5) / n * w;
        // Full scale takes 90 % of each half: at height 100, a peak of 1 lies at y = 5 and a
        // trough of -1 at y = 95.
        upper << QPointF(x, mid - top * 0.9 * mid);
        lower << QPointF(x, mid - bottom * 0.9 * mid);
    }
    if (upper.size() >= 2) {
        QPainterPath outline;
        outline.setFillRule(Qt::WindingFill);
        outline.moveTo(upper.front());
        for (qsizetype i = 1; i < upper.size(); ++i)
            outline.lineTo(upper[i]);
        // The lower edge is walked backwards so that the path runs round the shape instead of
        // crossing it.
        for (qsizetype i = lower.size() - 1; i >= 0; --i)
            outline.lineTo(lower[i]);
        outline.closeSubpath();
        p.fillPath(outline, kFill);
        p.strokePath(outline, QPen(kOutline, 1));
    }

    auto drawable = [&](double t) { return t >= viewStart - 0.001 && t <= viewEnd + 0.001; };
    auto xOf = [&](double t) { return (t - viewStart) / viewSpan * w; };

    // A view that shows exactly the marked range needs no mark lines at its edges.
    const double e = std::max(0.02 * (viewEnd - viewStart), 0.02);
    const bool showsMarkedRange = markIn_ && markOut_ && *markOut_ > *markIn_ + 0.001 &&
                                  std::fabs(viewStart - *markIn_) <= e && std::fabs(viewEnd - *markOut_) <= e;
    if (!showsMarkedRange) {
        if (markIn_ && drawable(*markIn_)) verticalLine(p, xOf(*markIn_), h, markInColor_, 1.5);
        if (markOut_ && drawable(*markOut_)) verticalLine(p, xOf(*markOut_), h, markOutColor_, 1.5);
    }
}

void RealWaveformView::drawPlayhead(QPainter& p, QSizeF size) const {
    const auto shown = shownSeconds();
    if (!shown) return;
    const auto [viewStart, viewEnd] = *shown;
    const double viewSpan = std::max(viewEnd - viewStart, 1e-9);
    const double progress = std::clamp(progress_, 0.0, 1.0);
    const bool marked = markIn_ && markOut_ && *markOut_ > *markIn_ + 0.0001;
    // Progress runs over the marked range when there is one: marks at 2 s and 6 s with progress
    // 0.25 give 3 s. Otherwise it runs over the whole duration.
    const double playhead =
        marked ? *markIn_ + (*markOut_ - *markIn_) * progress : std::max(peaks_->duration, 0.001) * progress;
    if (playhead < viewStart - 0.001 || playhead > viewEnd + 0.001) return;
    const double x = (playhead - viewStart) / viewSpan * size.width();
    verticalLine(p, x, size.height(), playheadColor_, 1.25);
    QPainterPath tri;
    tri.moveTo(x, 0);
    tri.lineTo(x + 4, 4);
    tri.lineTo(x - 4, 4);
    tri.closeSubpath();
    p.fillPath(tri, playheadColor_);
}

// Ignores the visible range and the marks, drawing one line through at most 64 values spread over
// all the peaks.
void RealWaveformView::drawCheap(QPainter& p, QSizeF size) const {
    const double w = size.width(), h = size.height(), mid = h / 2;
    p.fillRect(QRectF(0, 0, w, h), kGround);
    if (!peaks_ || peaks_->max.empty()) return;
    const std::vector<float>& mx = peaks_->max;
    const auto n = static_cast<std::int64_t>(mx.size());
    const std::int64_t points = std::min<std::int64_t>(n, 64);
    // Dividing by points - 1 puts the last point at the right edge; a single peak uses 1 to avoid
    // dividing by zero.
    const double d = n == 1 ? 1.0 : static_cast<double>(points - 1);
    QPolygonF line;
    line.reserve(points);
    for (std::int64_t k = 0; k < points; ++k) {
        // Picks single values without looking for extremes between them: of 1000 peaks, k = 1
        // reads index 15 and k = 63 reads 999.
        const auto index = std::min(static_cast<std::int64_t>(k / d * static_cast<double>(n - 1)), n - 1);
        line << QPointF(k / d * w, mid - mx[static_cast<std::size_t>(index)] * 0.75 * mid);
    }
    p.setPen(QPen(withOpacity(color_, 0.55), 1));
    p.drawPolyline(line);
}

} // namespace qv
