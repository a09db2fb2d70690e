#include "shell/theme/KeptText.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <vector>

namespace qv {

namespace {

// Below this glyph size (device pixels) the painter draws from its own glyph cache, as cheaply as a copy.
constexpr double kOutlinedPixels = 64;
// A readout or two per window: each kept drawing holds two copies of its patch.
constexpr std::size_t kMostKept = 8;

struct Kept {
    QString text, font;
    QRgb color = 0;
    int flags = 0, hints = 0;
    QRectF box; // in device pixels
    QRect patch;
    QRegion reach;
    QImage::Format format = QImage::Format_Invalid;
    QImage under, drawn; // the patch before and after the drawing
};

std::vector<Kept>& kept() {
    thread_local std::vector<Kept> k;
    return k;
}

bool samePixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format()) return false;
    const auto bytes = std::size_t(a.width()) * std::size_t(a.depth() / 8);
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), bytes) != 0) return false;
    return true;
}

} // namespace

void drawKeptText(QPainter& p, const QRectF& box, int flags, const QFont& font, const QColor& color,
                  const QString& text) {
    const auto ordinary = [&] {
        p.setFont(font);
        p.setPen(color);
        p.drawText(box, flags, text);
    };
    // Only where the surface is an image this thread can read, moved by whole pixels, with nothing between
    // the pen and the pixels (opacity, another composition).
    QPaintEngine* engine = p.paintEngine();
    if (text.isEmpty() || !engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
        engine->paintDevice()->devType() != QInternal::Image || p.opacity() < 1 ||
        p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return ordinary();
    auto* image = static_cast<QImage*>(engine->paintDevice());
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()) ||
        (image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32))
        return ordinary();
    const QFont drawn(font, p.device());
    if (QFontInfo(drawn).pixelSize() < kOutlinedPixels) return ordinary();

    // The patch the drawing can touch: the line's box as the painter places it and its glyphs' ink, with
    // the antialiased edge, within the image.
    const QFontMetricsF fm(drawn);
    const QRectF placed = fm.boundingRect(box, flags, text);
    const QRectF ink = placed.united(fm.tightBoundingRect(text).translated(placed.left(), placed.top() + fm.ascent()));
    const QRect patch = t.mapRect(ink).toAlignedRect().adjusted(-4, -4, 4, 4);
    if (!image->rect().contains(patch)) return ordinary();
    // What of the patch the drawing may change: a drawing kept under another clip is not this one.
    QRegion reach(patch);
    if (!engine->systemClip().isEmpty()) reach &= engine->systemClip();
    if (p.hasClipping()) reach &= t.map(p.clipRegion());

    const QImage under = image->copy(patch);
    const QRectF at = t.mapRect(box);
    const QString key = drawn.key();
    const int hints = int(p.renderHints()) | (int(p.layoutDirection()) << 16);
    auto& all = kept();
    for (const Kept& k : all)
        if (k.patch == patch && k.reach == reach && k.box == at && k.text == text && k.color == color.rgba() && k.flags == flags &&
            k.hints == hints && k.format == image->format() && k.font == key &&
            samePixels(k.under, under)) {
            p.save();
            p.resetTransform(); // what remains is the surface's own offset
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(p.deviceTransform().inverted().map(QPointF(patch.topLeft())), k.drawn);
            p.restore();
            return;
        }
    ordinary();
    if (all.size() >= kMostKept) all.erase(all.begin());
    all.push_back({text, key, color.rgba(), flags, hints, at, patch, reach, image->format(), under,
                   image->copy(patch)});
}

std::size_t keptTextCount() { return kept().size(); }

} // namespace qv
