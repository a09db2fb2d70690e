#include "shell/theme/KeptPaint.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <cmath>
#include <cstdint>
#include <vector>

namespace qv {

namespace {

// A window's grounds and faces at a few sizes each; beyond this the least recently used go.
constexpr qsizetype kShapeBudgetBytes = qsizetype(64) << 20;

struct KeptShape {
    QImage drawn;                   // the patch as the drawing left it
    std::vector<std::uint32_t> dependent; // pixels (row * width + column) whose result follows the one under
    std::vector<QRgb> under;              // what those were under the drawing
    std::uint64_t used = 0;
};

struct ShapeStore {
    QHash<QByteArray, KeptShape> kept;
    qsizetype bytes = 0;
    std::uint64_t clock = 0;
    std::size_t reuses = 0;
};

bool& keptEnabled() {
    thread_local bool on = true;
    return on;
}

ShapeStore& shapeStore() {
    thread_local ShapeStore s;
    return s;
}

struct ShapePlacement {
    int width, height, format, hints;
    double dx, dy; // the transform's offset from the patch's corner
};

qsizetype shapeBytes(const KeptShape& k) {
    return k.drawn.sizeInBytes() + qsizetype((k.dependent.size() + k.under.size()) * sizeof(std::uint32_t));
}

void paintShapeOn(QImage& image, const QTransform& local, QPainter::RenderHints hints,
             const std::function<void(QPainter&)>& draw) {
    QPainter q(&image);
    q.setRenderHints(hints);
    q.setTransform(local);
    draw(q);
}

// Which pixels a drawing's result takes from the pixel under it: those it leaves differently over black
// and over white (blending is monotonic in the pixel under, so one that comes out the same over both
// comes out the same over any).
std::vector<std::uint32_t> dependentPixels(QSize size, QImage::Format format, const QTransform& local,
                                           QPainter::RenderHints hints, const std::function<void(QPainter&)>& draw) {
    QImage dark(size, format), light(size, format);
    dark.fill(format == QImage::Format_RGB32 ? 0xff000000u : 0u);
    light.fill(0xffffffffu);
    paintShapeOn(dark, local, hints, draw);
    paintShapeOn(light, local, hints, draw);
    std::vector<std::uint32_t> out;
    for (int y = 0; y < size.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(dark.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(light.constScanLine(y));
        for (int x = 0; x < size.width(); ++x)
            if (a[x] != b[x]) out.push_back(std::uint32_t(y * size.width() + x));
    }
    return out;
}

bool sameUnderShape(const QImage& image, QPoint at, int width, const KeptShape& k) {
    for (std::size_t i = 0; i < k.dependent.size(); ++i) {
        const int y = int(k.dependent[i] / std::uint32_t(width)), x = int(k.dependent[i] % std::uint32_t(width));
        if (reinterpret_cast<const QRgb*>(image.constScanLine(at.y() + y))[at.x() + x] != k.under[i]) return false;
    }
    return true;
}

void putShapeBack(QPainter& p, const QImage& drawn, QPoint at) {
    p.save();
    p.resetTransform(); // what remains is the surface's own offset
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(p.deviceTransform().inverted().map(QPointF(at)), drawn);
    p.restore();
}

void makeShapeRoom(ShapeStore& s, qsizetype wanted) {
    while (!s.kept.isEmpty() && s.bytes + wanted > kShapeBudgetBytes) {
        auto oldest = s.kept.begin();
        for (auto it = s.kept.begin(); it != s.kept.end(); ++it)
            if (it->used < oldest->used) oldest = it;
        s.bytes -= shapeBytes(*oldest);
        s.kept.erase(oldest);
    }
}

} // namespace

void drawKept(QPainter& p, const QRectF& bounds, QByteArrayView key, const std::function<void(QPainter&)>& draw) {
    QPaintEngine* engine = p.paintEngine();
    if (!keptEnabled() || !engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
        engine->paintDevice()->devType() != QInternal::Image || p.opacity() < 1 ||
        p.compositionMode() != QPainter::CompositionMode_SourceOver || p.hasClipping())
        return draw(p);
    auto* image = static_cast<QImage*>(engine->paintDevice());
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()) ||
        image->devicePixelRatio() != 1 ||
        (image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32))
        return draw(p);
    const QRect patch = t.mapRect(bounds).toAlignedRect().adjusted(-1, -1, 1, 1) & image->rect();
    if (patch.isEmpty()) return draw(p);

    const ShapePlacement placed{patch.width(), patch.height(), int(image->format()), int(p.renderHints()),
                           t.dx() - patch.x(), t.dy() - patch.y()};
    QByteArray full(reinterpret_cast<const char*>(&placed), sizeof placed);
    full.append(key.data(), key.size());

    ShapeStore& s = shapeStore();
    auto found = s.kept.find(full);
    if (found != s.kept.end() && sameUnderShape(*image, patch.topLeft(), patch.width(), *found)) {
        found->used = ++s.clock;
        ++s.reuses;
        return putShapeBack(p, found->drawn, patch.topLeft());
    }

    const QTransform local = t * QTransform::fromTranslate(-patch.x(), -patch.y());
    KeptShape k;
    if (found != s.kept.end()) {
        k.dependent = std::move(found->dependent);
        s.bytes -= shapeBytes(*found);
        s.kept.erase(found);
    } else {
        k.dependent = dependentPixels(patch.size(), image->format(), local, p.renderHints(), draw);
    }
    k.drawn = image->copy(patch);
    k.under.reserve(k.dependent.size());
    for (const std::uint32_t i : k.dependent)
        k.under.push_back(
            reinterpret_cast<const QRgb*>(k.drawn.constScanLine(int(i / std::uint32_t(patch.width()))))[i % std::uint32_t(patch.width())]);
    paintShapeOn(k.drawn, local, p.renderHints(), draw);
    putShapeBack(p, k.drawn, patch.topLeft());

    k.used = ++s.clock;
    const qsizetype bytes = shapeBytes(k);
    if (bytes > kShapeBudgetBytes / 4) return;
    makeShapeRoom(s, bytes);
    s.bytes += bytes;
    s.kept.insert(full, std::move(k));
}

void setKeptPaintEnabled(bool on) { keptEnabled() = on; }

std::size_t keptPaintCount() { return std::size_t(shapeStore().kept.size()); }

std::size_t keptPaintReuses() { return shapeStore().reuses; }

} // namespace qv
