#pragma once
// Fonts and sizes of the shell. Sizes are given in the design's points, which are device-independent
// pixels here: a 12-point label is 12 logical pixels tall whatever the screen's DPI setting says. The faces
// are the program's own, chosen by exact family from files it loads itself.
#include <QFont>
#include <QRectF>
#include <QSize>

namespace qv {

class QVFonts {
public:
    QVFonts() = delete;

    /// The program's own families, loaded from their font files (DejaVu Sans and DejaVu Sans Mono): the
    /// same faces on every desktop, whatever it has installed.
    static QString sansFamily();
    static QString monoFamily();

    /// The program's sans face at `size` design points and `weight`.
    static QFont system(double size, QFont::Weight weight = QFont::Normal);
    /// The program's fixed-pitch face (running times and clocks), in every weight.
    static QFont mono(double size, QFont::Weight weight = QFont::Normal);
    /// The sans face, whose digits are of equal width (time columns).
    static QFont monoDigits(double size, QFont::Weight weight = QFont::Normal);
    /// `current` (the application's font) in the program's sans face, its size kept.
    static QFont applicationFont(const QFont& current);
    /// `font` with extra spacing between letters, in design points.
    static QFont tracked(QFont font, double tracking);
    /// `font` shrunk until `text` fits `width`, measured in the size drawn, to no less than `smallestShare`
    /// of its size (the caller elides what still does not fit).
    static QFont fitted(const QFont& font, const QString& text, double width, double smallestShare);

    /// One line of `text` in `font` as QFontMetricsF measures it: its advance, the font's line height and
    /// ascent, and the glyphs' ink from the origin on the baseline.
    struct Measure {
        double advance = 0, height = 0;
        QRectF ink;
        double ascent = 0;
    };
    /// The measure of `text` in `font`, kept per thread: views that repaint on every clock tick measure the
    /// same few texts again and again, several sizes of each while a size is fitted.
    static Measure measure(const QFont& font, const QString& text);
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
