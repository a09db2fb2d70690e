/*
 * Turns colours into luminances and those into contrast ratios, by which the text colours are then
 * chosen.
 */
#include "shell/theme/InkContrast.h"

#include <algorithm>
#include <cmath>

#include "shell/theme/QVChrome.h"

namespace qv {

namespace {

double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor& color) {
    const QColor c = color.toRgb();
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // Max and min make the order of the arguments irrelevant; black against white gives 1.05 /
    // 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor paintedOver(const QColor& over, const QColor& under) {
    QColor opaque = over;
    // The opacity counts once, as the mixing weight below, so the colour mixed in is opaque.
    opaque.setAlphaF(1);
    return mixColors(under, opaque, over.alphaF());
}

QColor inkOn(const QColor& ground) {
    const QColor light(Qt::white), dark(Qt::black);
    return contrastRatio(light, ground) >= contrastRatio(dark, ground) ? light : dark;
}

QColor readableDimmed(const QColor& ink, double opacity, const QColor& ground) {
    const QColor dimmed = withAlpha(ink, opacity);
    // Luminance ignores alpha, so the ratio is taken from the colour as mixed with its ground.
    return contrastRatio(paintedOver(dimmed, ground), ground) >= kReadableContrast ? dimmed : withAlpha(ink, 1);
}

} // namespace qv
