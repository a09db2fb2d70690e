#pragma once
// The palette of the dark main-window shell. Every view of the main window takes its colours from here
// (or from the show model's fixed palette QVColor, turned into QColor by toQColor).
#include <QColor>

#include "model/BoardTheme.h"

namespace qv {

namespace QVChrome {
inline const QColor bg{12, 15, 22};
inline const QColor rail{18, 23, 31};
inline const QColor panel{24, 30, 42};
inline const QColor elevated{34, 42, 58};
inline const QColor border{42, 51, 68};
inline const QColor text{240, 243, 248};
inline const QColor muted{138, 148, 168};
inline const QColor accent{43, 184, 168};
inline const QColor danger{224, 75, 75};
inline const QColor warn{232, 180, 74};
inline const QColor play{31, 169, 122};
} // namespace QVChrome

/// The colour at another opacity (0…1).
inline QColor withAlpha(QColor color, double opacity) {
    color.setAlphaF(float(opacity));
    return color;
}

/// The colour a share t (0…1) of the way from a to b, opacity included.
inline QColor mixColors(const QColor& a, const QColor& b, double t) {
    const auto lerp = [t](float x, float y) { return x + (y - x) * float(t); };
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()), lerp(a.blueF(), b.blueF()),
                            lerp(a.alphaF(), b.alphaF()));
}

inline QColor toQColor(RgbaColor c) { return QColor(c.red, c.green, c.blue, c.alpha); }

/// A colour of the shared palette at `opacity`.
inline QColor tone(RgbaColor c, double opacity = 1) { return withAlpha(toQColor(c), opacity); }

} // namespace qv
