/*
 * Builds a font from a typeface, weight, size and tracking, and translates stored names into the
 * typeface and weight values it takes. Unknown or absent names give the caller's fallback, so
 * reading a setting cannot fail.
 */
#include "stage/dsm/DsmFonts.h"

#include <QStringList>

#include "shell/theme/QVFonts.h"

namespace qv {

QFont dsmFont(DsmTypeface typeface, QFont::Weight weight, double points, double tracking) {
    // Only mono has its own base; rounded starts from the system font, so size and weight are
    // already set when its families are replaced.
    QFont font = typeface == DsmTypeface::mono ? QVFonts::mono(points, weight) : QVFonts::system(points, weight);
    if (typeface == DsmTypeface::rounded) {
        // Rounded faces a desktop may have; the system family last, so an unmatched name still draws.
        QStringList families{QStringLiteral("Varela Round"), QStringLiteral("Nunito"),
                             QStringLiteral("M PLUS Rounded 1c"), QStringLiteral("Comfortaa"),
                             QStringLiteral("Quicksand")};
        families << font.families();
        if (!font.family().isEmpty()) families << font.family();
        font.setFamilies(families);
    }
    // Zero tracking returns the font untouched.
    return tracking != 0 ? QVFonts::tracked(font, tracking) : font;
}

DsmTypeface dsmTypefaceOr(const std::optional<std::string>& stored, DsmTypeface fallback) {
    // An empty optional equals no string and thus reaches the fallback. The match is exact, so
    // "Sans" falls back as well.
    if (stored == "sans") return DsmTypeface::sans;
    if (stored == "rounded") return DsmTypeface::rounded;
    if (stored == "mono") return DsmTypeface::mono;
    return fallback;
}

QFont::Weight dsmWeightOr(const std::optional<std::string>& stored, QFont::Weight fallback) {
    if (stored == "regular") return QFont::Normal;
    if (stored == "medium") return QFont::Medium;
    if (stored == "bold") return QFont::Bold;
    if (stored == "heavy") return QFont::ExtraBold;
    return fallback;
}

} // namespace qv
