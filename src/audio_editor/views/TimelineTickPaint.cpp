/*
 * Paints the vertical lines of the time scale, for the lanes and for the ruler. Both functions
 * pass the left and right edge of the dirty area to TimelineTicks, which decides where the marks
 * fall, and draw what comes back between a save and a restore of the painter. The vertical extent
 * of the dirty area is not used.
 */
#include "audio_editor/views/TimelineTickPaint.h"

#include "audio_editor/TimelineTicks.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"

#include <QPainter>
#include <QRectF>

namespace qv::audioeditor {

namespace {

constexpr double kMinorTickH = 6;

/// A crisp vertical line of width 1 at x.
void vline(QPainter& p, double x, double y0, double y1) { p.drawLine(QPointF(x + 0.5, y0), QPointF(x + 0.5, y1)); }

} // namespace

void paintLaneGrid(QPainter& p, const QRectF& dirty, double height, double duration, double pps) {
    const auto marks = TimelineTicks::gridMarks(dirty.left(), dirty.right(), duration, pps);
    if (marks.empty()) return;
    p.save();
    // Without smoothing, a mark at a fractional x fills one pixel column instead of fading across
    // two.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPen major(withAlpha(Qt::white, 0.07), 1);
    const QPen minor(withAlpha(Qt::white, 0.035), 1);
    for (const auto& m : marks) {
        p.setPen(m.major ? major : minor);
        vline(p, m.x, 0, height);
    }
    p.restore();
}

void paintRulerTicks(QPainter& p, const QRectF& dirty, double height, double duration, double pps) {
    const auto marks = TimelineTicks::rulerMarks(dirty.left(), dirty.right(), duration, pps);
    if (marks.empty()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const QFont font = QVFonts::mono(9, QFont::Medium);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    const QPen major(withAlpha(Qt::white, 0.38), 1);
    const QPen minor(withAlpha(Qt::white, 0.16), 1);
    const QColor text = QColor::fromRgbF(0.62f, 0.62f, 0.62f, 0.9f);
    for (const auto& m : marks) {
        p.setPen(m.major ? major : minor);
        // In a ruler 28 px high, a minor tick runs from 22 to 28 and a major one from 0 to 28.
        vline(p, m.x, m.major ? 0 : height - kMinorTickH, height);
        if (!m.major) continue;
        p.setPen(text);
        // drawText takes the baseline, so adding the ascent puts the top of the text 3 px below
        // the ruler's edge.
        p.drawText(QPointF(m.x + 3, 3 + metrics.ascent()), QString::fromStdString(TimelineTicks::label(m.t)));
    }
    p.restore();
}

} // namespace qv::audioeditor
