/*
 * Paints two rows of segments, each lit or dimmed by comparing its channel's level with a
 * threshold that rises along the row. New levels only store and request a repaint; the free
 * functions decide colour and lighting per segment, with no widget state involved.
 */
#include "shell/widgets/HorizontalVU.h"

#include <QPainter>

#include "shell/theme/QVChrome.h"

#include <algorithm>

namespace qv {

namespace {
constexpr double kLabelWidth = 12;
constexpr double kSegmentGap = 2;
constexpr double kSegHeight = 14;
constexpr double kRowGap = 4;
} // namespace

// With 20 segments the first lights at 0.03 and the last at 0.98, so a level just short of 1 still
// fills the row.
float vuThreshold(int i, int segs) { return float(i + 1) / float(segs) - 0.02f; }

QColor vuSegmentColor(int i) {
    if (i <= 16) return {43, 182, 115};
    if (i <= 20) return {232, 200, 64};
    return {224, 64, 64};
}

bool vuSegmentLit(int i, int segs, float level) { return level >= vuThreshold(i, segs); }

HorizontalVU::HorizontalVU(int segs, QWidget* parent) : QWidget(parent), segs_(std::max(segs, 0)) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void HorizontalVU::setLevels(float levelL, float levelR) {
    // NaN never equals itself, so a NaN level always repaints; that is rare and harmless.
    if (levelL == levelL_ && levelR == levelR_) return;
    levelL_ = levelL;
    levelR_ = levelR;
    update();
}

void HorizontalVU::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centres both rows: at height 48 they start at 8 and 26.
    const double top = (height() - (2 * kSegHeight + kRowGap)) / 2.0;
    paintRow(p, top, QStringLiteral("L"), levelL_);
    paintRow(p, top + kSegHeight + kRowGap, QStringLiteral("R"), levelR_);
}

void HorizontalVU::paintRow(QPainter& p, double y, const QString& label, float level) {
    QFont font = p.font();
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QVChrome::text);
    p.drawText(QRectF(0, y, kLabelWidth, kSegHeight), Qt::AlignCenter, label);
    // The width below is divided by the segment count.
    if (segs_ == 0) return;

    const double x0 = kLabelWidth + kSegmentGap;
    // At width 240 with 20 segments: (240 - 14 - 38) / 20 = 9.4. A widget too narrow gets zero,
    // not a negative width.
    const double segW = std::max((width() - x0 - kSegmentGap * (segs_ - 1)) / segs_, 0.0);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < segs_; ++i) {
        QColor c = vuSegmentColor(i);
        if (!vuSegmentLit(i, segs_, level)) c.setAlphaF(0.15f);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(x0 + i * (segW + kSegmentGap), y, segW, kSegHeight), 1, 1);
    }
}

} // namespace qv
