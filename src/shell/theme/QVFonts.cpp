#include "shell/theme/QVFonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QThread>

#include <algorithm>

#include "platform/core/BoundedMap.h"

#ifndef QV_FONT_DIR
#error "QV_FONT_DIR is set by the build"
#endif

namespace qv {

namespace {

// The faces the program draws with, loaded from their files, so that a desktop's own fonts (another face
// behind "monospace", a bold that is not fixed-pitch) never change what the stage or a fitted text shows.
constexpr const char* kFaceFiles[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-ExtraLight.ttf",
                                      "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"};

void loadFaces() {
    // Once, on the main thread of a GUI application (the font database lives there).
    static bool loaded = false;
    if (loaded || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ||
        QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    loaded = true;
    for (const char* file : kFaceFiles)
        QFontDatabase::addApplicationFont(QStringLiteral(QV_FONT_DIR "/") + QString::fromLatin1(file));
}

QFont face(const QString& family, QFont::StyleHint hint) {
    loadFaces();
    QFont font;
    font.setFamilies({family});
    font.setStyleHint(hint);
    if (hint == QFont::Monospace) font.setFixedPitch(true);
    return font;
}

QFont sized(QFont font, double size, QFont::Weight weight) {
    // The design's points are logical pixels at the standard 96 DPI.
    font.setPointSizeF(size * 72.0 / 96.0);
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace

QString QVFonts::sansFamily() { return QStringLiteral("DejaVu Sans"); }

QString QVFonts::monoFamily() { return QStringLiteral("DejaVu Sans Mono"); }

QFont QVFonts::system(double size, QFont::Weight weight) {
    return sized(face(sansFamily(), QFont::SansSerif), size, weight);
}

QFont QVFonts::mono(double size, QFont::Weight weight) {
    return sized(face(monoFamily(), QFont::Monospace), size, weight);
}

QFont QVFonts::monoDigits(double size, QFont::Weight weight) {
    // The program's sans face has digits of equal width.
    return system(size, weight);
}

QFont QVFonts::tracked(QFont font, double tracking) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

QVFonts::Measure QVFonts::measure(const QFont& font, const QString& text) {
    struct Key {
        QString text;
        QFont font;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept { return qHash(k.text) ^ (qHash(k.font) << 1); }
    };
    // Every size tried while fitting a show's worth of titles and clock faces.
    constexpr std::size_t kMostMeasures = 4096;
    thread_local BoundedMap<Key, Measure, KeyHash> known{kMostMeasures};
    Key key{text, font};
    if (const Measure* kept = known.find(key)) return *kept;
    const QFontMetricsF fm(font);
    return known.put(std::move(key),
                     Measure{fm.horizontalAdvance(text), fm.height(), fm.tightBoundingRect(text), fm.ascent()});
}

QFont QVFonts::fitted(const QFont& font, const QString& text, double width, double smallestShare) {
    const double advance = measure(font, text).advance;
    if (advance <= width || advance <= 0) return font;
    const double smallest = font.pointSizeF() * smallestShare;
    double size = std::max(smallest, font.pointSizeF() * width / advance);
    QFont f = font;
    // Advances do not scale exactly with the size: the size drawn is measured, and stepped down until it fits.
    for (int i = 0; i < 40; ++i) {
        f.setPointSizeF(size);
        if (size <= smallest || measure(f, text).advance <= width) break;
        size = std::max(smallest, size * 0.98);
    }
    return f;
}

QFont QVFonts::applicationFont(const QFont& current) {
    QFont font = current;
    loadFaces();
    font.setFamilies({sansFamily()});
    return font;
}

} // namespace qv
