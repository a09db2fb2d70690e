/*
 * Paints two vertical ladders, each with a clip lamp on top and a letter below, from a level and a
 * held peak per channel. setLevels() stores the four values and asks for a repaint only when one
 * differs; segment() then decides each segment's colour and lighting. The live variant feeds
 * setLevels() from the engine object at construction and again at each levelsChanged signal.
 */
#include "shell/widgets/LadderMeters.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "shell/theme/QVFonts.h"
#include "store/core/LiveSound.h"

namespace qv {

InstrumentLadderMeters::InstrumentLadderMeters(int segments, QWidget* parent)
    : QWidget(parent), segments_(std::max(segments, 0)) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void InstrumentLadderMeters::setLevels(float levelL, float levelR, float peakL, float peakR) {
    if (levelL == levelL_ && levelR == levelR_ && peakL == peakL_ && peakR == peakR_) return;
    levelL_ = levelL;
    levelR_ = levelR;
    peakL_ = peakL;
    peakR_ = peakR;
    update();
}

QColor InstrumentLadderMeters::segColor(int i) {
    if (i <= 1) return {231, 76, 60};
    if (i <= 4) return {232, 200, 74};
    return {43, 182, 115};
}

LadderSegment InstrumentLadderMeters::segment(int i, int n, float level, float peak) {
    // Thresholds fall from the top: with 20 segments, segment 0 has 1.0 and segment 19 has 0.05.
    // `n` must not be zero.
    const float t = float(n - i) / float(n);
    const bool lit = level + 0.015f >= t;
    // The peak window is wider than one step, so a peak may light two segments: with 20 segments,
    // 0.96 lights those at 0.95 and 0.90. Only the top three show a peak above the level.
    const bool peakSeg = peak + 0.01f >= t && peak < t + 1.4f / float(n);
    const bool on = lit || (peakSeg && i < 3);
    QColor c = segColor(i);
    if (!on) c.setAlphaF(0.12f);
    return {on, c};
}

void InstrumentLadderMeters::paintChannel(QPainter& p, const QRectF& col, float level, float peak,
                                          const QString& letter) {
    const QFont font = QVFonts::system(9, QFont::Bold);
    const double letterH = QFontMetricsF(font).height();
    // Clip lamp.
    const QRectF lamp(col.left(), col.top(), col.width(), 4);
    p.setBrush(clipLit(peak) ? QColor(255, 26, 26) : QColor(58, 16, 16));
    p.drawRoundedRect(lamp, 0.5, 0.5);
    // Ladder between the lamp and the letter.
    const double top = lamp.bottom() + 1;
    const double h = std::max(0.0, col.bottom() - letterH - 1 - top);
    const int n = segments_;
    if (n > 0) {
        // All segments stay inside the frame: in a short frame (the hero's 52 points) the gaps narrow
        // with the segments instead of the ladder running over the letters.
        const double pitch = (h + 1) / n;
        const double gap = std::min(1.0, pitch / 3);
        // For 20 segments, h = 59 gives gap 1 and height 2; h = 39 gives gap 0.67 and height about
        // 1.32.
        const double segH = std::max((h - (n - 1) * gap) / n, 0.5);
        for (int i = 0; i < n; ++i) {
            const auto seg = segment(i, n, level, peak);
            p.setBrush(seg.color);
            p.drawRoundedRect(QRectF(col.left(), top + i * (segH + gap), col.width(), segH), 0.5, 0.5);
        }
    }
    p.setPen(QVTop::muted);
    p.setFont(font);
    // Four units wider on each side than the column, leaving a narrow column's letter room.
    p.drawText(QRectF(col.left() - 4, col.bottom() - letterH, col.width() + 8, letterH), Qt::AlignCenter, letter);
    // The next channel's lamp and segments rely on having no outline.
    p.setPen(Qt::NoPen);
}

void InstrumentLadderMeters::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double gap = 5;
    const double w = std::max(0.0, (width() - gap) / 2);
    paintChannel(p, QRectF(0, 0, w, height()), levelL_, peakL_, QStringLiteral("L"));
    paintChannel(p, QRectF(w + gap, 0, w, height()), levelR_, peakR_, QStringLiteral("R"));
}

// `live` is kept by reference, so it has to outlive every later read.
LiveEngineLadderMeters::LiveEngineLadderMeters(const LiveSound& live, QWidget* parent)
    : InstrumentLadderMeters(20, parent), live_(live) {
    // The engine publishes its meter values on its own interface timer; the ladder follows it.
    connect(&live_, &LiveSound::levelsChanged, this, &LiveEngineLadderMeters::readEngine);
    // Shows the current levels without waiting for the next signal.
    readEngine();
}

void LiveEngineLadderMeters::readEngine() {
    setLevels(live_.levelL(), live_.levelR(), live_.peakHoldL(), live_.peakHoldR());
}

} // namespace qv
