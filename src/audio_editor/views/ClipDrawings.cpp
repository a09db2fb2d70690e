/*
 * Turns envelope points and fade lengths into painter paths for the clip block and the fade
 * prompt. Times become x as a share of the clip length and gains become y, measured down from the
 * top edge. The painters save the painter, move its origin to the given area and restore it, so
 * the paths are built in local coordinates and the caller's pen, brush and transform survive. Fade
 * curves are sampled from the gain function of the clip model's shaped envelope, which keeps the
 * drawing in step with that envelope.
 */
#include "audio_editor/views/ClipDrawings.h"

#include "model/CueEffects.h"
#include "shell/theme/QVChrome.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace qv::audioeditor {

namespace {

const QColor kYellow{255, 255, 0};

} // namespace

// Two scales meet at unity: gains below 1 run linearly over the lower 84 % of the height, gains
// above 1 run in dB over the top 16 %. For a height of 100, a gain of 0.5 gives 58, 1 gives 16 and
// 1.5 (about 3.5 dB) gives about 6.6. The negated test sends NaN to the bottom along with negative
// gains.
double envelopeY(double gain, double height) {
    if (!(gain >= 0)) return height;
    if (gain < 1) return ((1 - gain) * 0.84 + 0.16) * height;
    if (gain < 2) return (1 - std::min(20 * std::log10(gain), 6.0) / 6) * 0.16 * height;
    return 0;
}

void ClipEnvelopeOverlay::paint(QPainter& p, const QRectF& area) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(area.topLeft());
    const double w = area.width(), h = area.height();
    if (showUnityGuide || showPoints) {
        QPen pen(withAlpha(kYellow, showPoints ? 0.22 : 0.55), 1);
        if (!showPoints) pen.setDashPattern({4, 3});
        p.setPen(pen);
        p.drawLine(QPointF(0, 0.16 * h), QPointF(w, 0.16 * h));
    }
    // A line needs two points, and the duration is a divisor below; without both, only the guide
    // and the anchor points are drawn.
    if (curvePoints.size() >= 2 && duration > 0) {
        QPainterPath line;
        for (std::size_t i = 0; i < curvePoints.size(); ++i) {
            const QPointF at(curvePoints[i].time / duration * w, envelopeY(curvePoints[i].level, h));
            if (i == 0) {
                line.moveTo(at);
            } else {
                line.lineTo(at);
            }
        }
        QPainterPath area = line;
        area.lineTo(w, h);
        area.lineTo(0, h);
        area.lineTo(0, envelopeY(curvePoints.front().level, h));
        area.closeSubpath();
        p.fillPath(area, withAlpha(kYellow, 0.1));
        p.strokePath(line, QPen(withAlpha(kYellow, 0.92), 1.5));
    }
    if (showPoints) {
        p.setPen(QPen(withAlpha(Qt::black, 0.45), 0.7));
        p.setBrush(kYellow);
        for (const EnvelopePoint& point : anchorPoints) {
            // Anchor points are drawn outside the duration check above, so the divisor gets its
            // own lower limit here.
            const QPointF centre(point.time / std::max(duration, 0.001) * w, envelopeY(point.level, h));
            p.drawEllipse(centre, pointR / 2, pointR / 2);
        }
    }
    p.restore();
}

// The envelope is asked for with the other fade at 0, so the curve shows this fade alone. A 2 s
// fade out on a 10 s clip drawn 500 wide starts at 8 s, which is x = 400, and ends at x = 500.
FadeShadePaths fadeShadePaths(MiniDawFadeShape shape, bool isIn, double seconds, double length, double w, double h,
                              int steps) {
    const auto points = MiniDawClip::shapedEnvelope(shape, isIn ? seconds : 0, isIn ? 0 : seconds, length);
    const auto x = [&](double t) { return t / length * w; };
    const auto y = [&](double t) { return (1 - CueEffects::gain(t, points)) * h; };
    const double start = isIn ? 0 : std::max(0.0, length - seconds);

    FadeShadePaths paths;
    paths.shade.moveTo(x(start), h);
    paths.shade.lineTo(x(start), 0);
    for (int k = 0; k <= steps; ++k) {
        const double t = start + double(k) / steps * seconds;
        if (k == 0) {
            paths.curve.moveTo(x(t), y(t));
        } else {
            paths.curve.lineTo(x(t), y(t));
        }
        paths.shade.lineTo(x(t), y(t));
    }
    paths.shade.lineTo(isIn ? x(seconds) : w, h);
    paths.shade.closeSubpath();
    return paths;
}

void ShapedFadeShade::paint(QPainter& p, const QRectF& area) const {
    // Written as negated comparisons so that a NaN length also draws nothing.
    if (!(duration > 0.01) || !(fadeSeconds > 0.001)) return;
    const auto [curve, shade] = fadeShadePaths(shape, isIn, fadeSeconds, duration, area.width(), area.height(), 48);

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(area.topLeft());
    p.fillPath(shade, withAlpha(Qt::black, isSelected ? 0.55 : 0.42));
    if (isSelected) p.strokePath(shade, QPen(withAlpha(QColor(208, 235, 255), 0.95), 1.5));
    p.strokePath(curve, isSelected ? QPen(withAlpha(Qt::white, 0.9), 1.75) : QPen(withAlpha(Qt::white, 0.55), 1.25));
    p.restore();
}

// Fades of 1 s and 2 s give 3.5 s; two of 0.35 s add up to only 1.2 s and are raised to 2 s.
double FadeShapePreview::previewLength() const { return std::max(fadeIn + fadeOut + 0.5, 2.0); }

void FadeShapePreview::paint(QPainter& p, const QRectF& area) const {
    const double w = area.width(), h = area.height();
    const double length = previewLength();
    const auto points = MiniDawClip::shapedEnvelope(shape, fadeIn, fadeOut, length);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(area.topLeft());
    p.setPen(QPen(withAlpha(Qt::white, 0.12), 1));
    p.drawLine(QPointF(0, 0.5 * h), QPointF(w, 0.5 * h));
    QPolygonF samples;
    for (int k = 0; k <= 64; ++k) {
        // The factor 0.85 leaves headroom: full gain sits 15 % below the top edge, silence on the
        // bottom edge.
        samples << QPointF(k * w / 64, (1 - 0.85 * CueEffects::gain(length * k / 64, points)) * h);
    }
    QPainterPath curve;
    curve.addPolygon(samples);
    // Built point by point: joining a path that is only a move drops the move, and with it the
    // bottom-left corner whenever the curve starts high.
    QPainterPath fill;
    fill.addPolygon(QPolygonF() << QPointF(0, h) << samples << QPointF(w, h));
    fill.closeSubpath();
    p.fillPath(fill, withAlpha(kYellow, 0.18));
    p.strokePath(curve, QPen(withAlpha(kYellow, 0.95), 1.6));
    p.restore();
}

void FadeShapePreview::paintMiniIcon(QPainter& p, const QRectF& area, MiniDawFadeShape shape) {
    FadeShapePreview{shape, 0.35, 0.35}.paint(p, area.adjusted(2, 0, -2, 0));
}

} // namespace qv::audioeditor
