#pragma once
// How well a text reads on its ground: the contrast ratio of two colours from their relative luminance
// (the sRGB formulas of the WCAG), and the text colour, light or dark, that reads best on a ground.
// Texts of the interface are kept at a ratio of at least kReadableContrast.
#include <QColor>

namespace qv {

/// The smallest contrast ratio at which a text counts as readable (WCAG AA for normal text).
inline constexpr double kReadableContrast = 4.5;

/// Relative luminance of a colour's sRGB components, 0 (black) … 1 (white); its opacity is not counted.
double relativeLuminance(const QColor& color);
/// (lighter + 0.05) / (darker + 0.05) of the two colours' luminances, 1 … 21.
double contrastRatio(const QColor& a, const QColor& b);
/// `over` painted at its own opacity on the opaque `under`.
QColor paintedOver(const QColor& over, const QColor& under);
/// White or black, whichever reads better on the opaque `ground` (black, not a dark grey: on a mid-tone
/// ground every bit of contrast counts).
QColor inkOn(const QColor& ground);
/// `ink` at `opacity` on `ground` where that still reads, else `ink` at full strength: a dimmer
/// secondary text is only as dim as it stays readable.
QColor readableDimmed(const QColor& ink, double opacity, const QColor& ground);

} // namespace qv
