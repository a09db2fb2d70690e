#include "shell/theme/QVFonts.h"

#include <QFontDatabase>

namespace qv {

namespace {

QFont sized(QFont font, double size, QFont::Weight weight) {
    // The design's points are logical pixels at the standard 96 DPI.
    font.setPointSizeF(size * 72.0 / 96.0);
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace

QFont QVFonts::system(double size, QFont::Weight weight) {
    return sized(QFontDatabase::systemFont(QFontDatabase::GeneralFont), size, weight);
}

QFont QVFonts::mono(double size, QFont::Weight weight) {
    return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), size, weight);
}

QFont QVFonts::monoDigits(double size, QFont::Weight weight) {
    // The system sans fonts of the desktops have tabular digits by default.
    return system(size, weight);
}

QFont QVFonts::tracked(QFont font, double tracking) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

} // namespace qv
