#pragma once
// Fonts and sizes of the shell. Sizes are given in the design's points, which are device-independent
// pixels here: a 12-point label is 12 logical pixels tall whatever the screen's DPI setting says.
#include <QFont>
#include <QSize>

namespace qv {

class QVFonts {
public:
    QVFonts() = delete;

    /// The system font at `size` design points and `weight`.
    static QFont system(double size, QFont::Weight weight = QFont::Normal);
    /// The system's monospaced font (running times and clocks).
    static QFont mono(double size, QFont::Weight weight = QFont::Normal);
    /// The system font with digits of equal width where the font supports it (time columns).
    static QFont monoDigits(double size, QFont::Weight weight = QFont::Normal);
    /// `font` with extra spacing between letters, in design points.
    static QFont tracked(QFont font, double tracking);
};

namespace QVMetrics {
inline constexpr QSize minWindow{1280, 800};
inline constexpr QSize defaultWindow{1440, 900};
/// Thickness of a splitter strip and of its visible bar.
inline constexpr int splitterThickness = 6;
inline constexpr double splitterBar = 2.5;
/// The board's rail widths are kept within these (the store clamps too).
inline constexpr double boardLeftMin = 140, boardLeftMax = 320;
inline constexpr double boardRightMin = 200, boardRightMax = 420;
} // namespace QVMetrics

} // namespace qv
