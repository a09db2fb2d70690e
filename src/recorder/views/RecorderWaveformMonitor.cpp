/*
 * Draws a history of levels as one line over a dark strip. setLevels() stores a copy and asks for
 * a repaint, and paintEvent() hands that copy to the static draw(), which needs no widget and can
 * paint into any painter.
 */
#include "recorder/views/RecorderWaveformMonitor.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace qv::recorderviews {

namespace {
const QColor kMonitorBg{6, 8, 14};
const QColor kCentreLine{26, 34, 48};
const QColor kLevelLine{168, 200, 232, int(0.82 * 255 + 0.5)};
} // namespace

RecorderWaveformMonitor::RecorderWaveformMonitor(QWidget* parent) : QWidget(parent) {
    // Qt then skips clearing the background, so draw() must go on filling the whole area first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void RecorderWaveformMonitor::setLevels(const std::vector<float>& levels) {
    if (levels == levels_) return;
    levels_ = levels;
    update();
}

void RecorderWaveformMonitor::draw(QPainter& p, double w, double h, const std::vector<float>& levels) {
    p.fillRect(QRectF(0, 0, w, h), kMonitorBg);
    const double m = h / 2;
    p.setPen(QPen(kCentreLine, 1));
    p.drawLine(QPointF(0, m), QPointF(w, m));
    const std::size_t n = levels.size();
    // One point makes no line, and n - 1 would be zero as a divisor below.
    if (n < 2) return;
    const double a = 0.78 * m;
    QPainterPath path;
    for (std::size_t i = 0; i < n; ++i) {
        // NaN counts as silence, like any level below 0.
        const float level = levels[i];
        const double c = level >= 1.0f ? 1.0 : (level > 0.0f ? double(level) : 0.0);
        // With h = 100, m is 50 and a is 39, so a level of 0.5 lies at y = 30.5.
        const QPointF point(double(i) / double(n - 1) * w, m - c * a);
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    QPen pen(kLevelLine, 1.15, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void RecorderWaveformMonitor::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, width(), height(), levels_);
}

} // namespace qv::recorderviews
