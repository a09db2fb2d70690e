#include "shell/theme/KeptPaint.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include "shell/theme/KeepingShare.h"
#include "shell/theme/KeptStore.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qv {

namespace {

// A window's grounds and faces at a few sizes each; beyond this the least recently used go.
constexpr qsizetype kShapeBudgetBytes = qsizetype(64) << 20;
// A row's stretch of pixels the drawing changes; its values start at `at` in its list.
struct Run {
    int y, x, n;
    std::uint32_t at;
};

struct KeptShape {
    std::vector<Run> fixed;                                  // pixels the drawing sets whatever was under them
    std::vector<Run> dependent;                              // pixels whose result follows the one under
    std::vector<QRgb> fixedValues, drawnValues, underValues; // the last two for the dependent runs
    bool recorded = false;
    int misses = 0, restless = 0; // a shape whose ground keeps changing is drawn afresh for a while
};

struct KeyHash {
    std::size_t operator()(const QByteArray& key) const { return qHash(key); }
};

struct ShapeStore {
    KeptStore<QByteArray, KeptShape, KeyHash> kept{kShapeBudgetBytes};
};

ShapeStore& shapeStore() {
    thread_local ShapeStore s;
    return s;
}

struct ShapePlacement {
    int width, height, format, hints;
    double dx, dy; // the transform's offset from the patch's corner
    double sx, sy;
};

qsizetype shapeBytes(const KeptShape& k) {
    return qsizetype((k.fixed.size() + k.dependent.size()) * sizeof(Run) +
                     (k.fixedValues.size() + k.drawnValues.size() + k.underValues.size()) * sizeof(QRgb));
}

// Qt's raster engine hands a run of more than 95 spans to the global thread pool in pieces and waits for
// them; for a window's panels and bars the hand-over costs more than their pixels. A drawing taller than a
// band is drawn a band of rows at a time, each clipped to its rows: the same pixels, filled on this thread.
constexpr int kBandRows = 16;

// `rows` in the pixels of `surface` (not the painter's device: a widget's painter draws on its window's
// surface); the bands span the surface's whole width.
void drawBanded(QPainter& p, const QImage& surface, const QRect& rows, const std::function<void(QPainter&)>& draw) {
    if (rows.height() <= kBandRows) return draw(p);
    const int width = surface.width();
    for (int y = rows.top(); y <= rows.bottom(); y += kBandRows) {
        p.save();
        const QTransform world = p.worldTransform();
        p.resetTransform();
        // Left now is the surface's own offset, whole pixels: the clip is set in the surface's rows.
        const QPoint offset = p.deviceTransform().map(QPoint(0, 0));
        p.setClipRect(QRect(0, y, width, std::min(kBandRows, rows.bottom() + 1 - y)).translated(-offset),
                      Qt::IntersectClip);
        p.setWorldTransform(world);
        draw(p);
        p.restore();
    }
}

void paintShapeOn(QImage& image, const QTransform& local, QPainter::RenderHints hints,
                  const std::function<void(QPainter&)>& draw) {
    QPainter q(&image);
    q.setRenderHints(hints);
    q.setTransform(local);
    drawBanded(q, image, image.rect(), draw);
}

// Which pixels a drawing changes, and which of those take their result from the pixel under them: it is
// drawn over black, over white and over what is really under it (`under`, the surface's patch). A pixel
// left as it was over all three is not touched; one that comes out the same over black and white comes out
// the same over any (blending is monotonic in the pixel under). The drawing over the real ground is the
// one shown: the pixels kept are taken from it.
void classify(KeptShape& k, const QImage& under, const QTransform& local, QPainter::RenderHints hints,
              const std::function<void(QPainter&)>& draw) {
    const QSize size = under.size();
    const QImage::Format format = under.format();
    const bool opaque = format == QImage::Format_RGB32;
    const QRgb grounds[2] = {opaque ? 0xff000000u : 0u, 0xffffffffu};
    QImage over[3];
    for (int i = 0; i < 2; ++i) {
        over[i] = QImage(size, format);
        over[i].fill(grounds[i]);
        paintShapeOn(over[i], local, hints, draw);
    }
    over[2] = under.copy();
    paintShapeOn(over[2], local, hints, draw);
    std::uint32_t fixedAt = 0, dependentAt = 0;
    for (int y = 0; y < size.height(); ++y) {
        const QRgb* row[3];
        for (int i = 0; i < 3; ++i)
            row[i] = reinterpret_cast<const QRgb*>(over[i].constScanLine(y));
        const QRgb* ground = reinterpret_cast<const QRgb*>(under.constScanLine(y));
        // 0 untouched, 1 fixed, 2 dependent
        const auto kind = [&](int x) {
            if (row[0][x] == grounds[0] && row[1][x] == grounds[1] && row[2][x] == ground[x]) return 0;
            return row[0][x] == row[1][x] && row[2][x] == row[1][x] ? 1 : 2;
        };
        for (int x = 0; x < size.width();) {
            const int c = kind(x);
            int end = x + 1;
            while (end < size.width() && kind(end) == c)
                ++end;
            if (c == 1) {
                k.fixed.push_back({y, x, end - x, fixedAt});
                k.fixedValues.insert(k.fixedValues.end(), row[2] + x, row[2] + end);
                fixedAt += std::uint32_t(end - x);
            } else if (c == 2) {
                k.dependent.push_back({y, x, end - x, dependentAt});
                k.drawnValues.insert(k.drawnValues.end(), row[2] + x, row[2] + end);
                k.underValues.insert(k.underValues.end(), ground + x, ground + end);
                dependentAt += std::uint32_t(end - x);
            }
            x = end;
        }
    }
    k.recorded = true;
}

const QRgb* pixelsAt(const QImage& image, QPoint corner, const Run& r) {
    return reinterpret_cast<const QRgb*>(image.constScanLine(corner.y() + r.y)) + corner.x() + r.x;
}

bool sameUnderShape(const QImage& image, QPoint corner, const KeptShape& k) {
    for (const Run& r : k.dependent)
        if (std::memcmp(pixelsAt(image, corner, r), k.underValues.data() + r.at, std::size_t(r.n) * sizeof(QRgb)) != 0)
            return false;
    return true;
}

// Writes the kept pixels of the patch at `corner` into the surface within the engine's clip, as the
// drawing would have.
void putShapeBack(QImage& image, const QRegion& clip, const QRect& patch, const KeptShape& k) {
    const QPoint corner = patch.topLeft();
    const bool whole = clip.isEmpty() || (clip.rectCount() == 1 && clip.boundingRect().contains(patch));
    // The clip's rectangles come in bands from the top down, as the runs do.
    const QRect* rects = clip.begin();
    const auto count = std::size_t(clip.rectCount());
    // The painter draws into these very pixels: written without detaching the image from it.
    const auto write = [&](const std::vector<Run>& runs, const std::vector<QRgb>& values) {
        std::size_t first = 0; // the first rectangle not wholly above the run's row
        for (const Run& r : runs) {
            auto* to = const_cast<QRgb*>(pixelsAt(image, corner, r));
            const QRgb* from = values.data() + r.at;
            if (whole) {
                std::memcpy(to, from, std::size_t(r.n) * sizeof(QRgb));
                continue;
            }
            const int y = corner.y() + r.y, x0 = corner.x() + r.x, x1 = x0 + r.n;
            while (first < count && rects[first].bottom() < y)
                ++first;
            for (std::size_t i = first; i < count && rects[i].top() <= y; ++i) {
                const QRect& c = rects[i];
                if (c.bottom() < y) continue;
                const int a = std::max(x0, c.left()), b = std::min(x1, c.right() + 1);
                if (a < b) std::memcpy(to + (a - x0), from + (a - x0), std::size_t(b - a) * sizeof(QRgb));
            }
        }
    };
    write(k.fixed, k.fixedValues);
    write(k.dependent, k.drawnValues);
}

} // namespace

QImage* keptSurface(QPainter& p) {
    QPaintEngine* engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
        engine->paintDevice()->devType() != QInternal::Image || p.opacity() < 1 ||
        p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    auto* image = static_cast<QImage*>(engine->paintDevice());
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxScale || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()) ||
        image->devicePixelRatio() != 1 ||
        (image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32))
        return nullptr;
    return image;
}

void drawKept(QPainter& p, const QRectF& bounds, QByteArrayView key, const std::function<void(QPainter&)>& draw) {
    ShapeStore& s = shapeStore();
    QImage* image = keptSurface(p);
    if (!image) return draw(p);
    QPaintEngine* engine = p.paintEngine();
    const QTransform t = p.deviceTransform();
    const QRect patch = t.mapRect(bounds).toAlignedRect().adjusted(-1, -1, 1, 1) & image->rect();
    if (patch.isEmpty()) return draw(p);
    if (!s.kept.enabled() || p.hasClipping()) return drawBanded(p, *image, patch, draw);

    const ShapePlacement placed{patch.width(),
                                patch.height(),
                                int(image->format()),
                                int(p.renderHints()),
                                t.dx() - patch.x(),
                                t.dy() - patch.y(),
                                t.m11(),
                                t.m22()};
    QByteArray full(reinterpret_cast<const char*>(&placed), sizeof placed);
    full.append(key.data(), key.size());

    KeptShape* found = s.kept.find(full);
    if (found && found->restless > 0) {
        --found->restless;
        return drawBanded(p, *image, patch, draw);
    }
    const QRegion clip = engine->systemClip();
    if (found && found->recorded && sameUnderShape(*image, patch.topLeft(), *found)) {
        found->misses = 0;
        s.kept.countReuse();
        return putShapeBack(*image, clip, patch, *found);
    }

    const QTransform local = t * QTransform::fromTranslate(-patch.x(), -patch.y());
    if (!found) {
        // Kept from its second drawing on, within the thread's share of the frame for keeping: a shape
        // past that is drawn as it is and kept a frame later.
        if (!keepingShare().mayKeep(qHash(full))) return drawBanded(p, *image, patch, draw);
        KeptShape k;
        const auto started = std::chrono::steady_clock::now();
        classify(k, image->copy(patch), local, p.renderHints(), draw);
        keepingShare().spent(std::chrono::steady_clock::now() - started);
        const qsizetype bytes = shapeBytes(k);
        if (bytes > kShapeBudgetBytes / 4) return drawBanded(p, *image, patch, draw);
        // What it drew over the surface's own pixels is what drawing it there shows.
        return putShapeBack(*image, clip, patch, s.kept.keep(full, std::move(k), bytes));
    } else if (found->recorded && ++found->misses >= 3) {
        found->misses = 0;
        found->restless = 30;
    }
    KeptShape& k = *found;
    QImage drawn = image->copy(patch);
    for (const Run& r : k.dependent)
        std::memcpy(k.underValues.data() + r.at, pixelsAt(drawn, {}, r), std::size_t(r.n) * sizeof(QRgb));
    paintShapeOn(drawn, local, p.renderHints(), draw);
    for (const Run& r : k.fixed)
        std::memcpy(k.fixedValues.data() + r.at, pixelsAt(drawn, {}, r), std::size_t(r.n) * sizeof(QRgb));
    for (const Run& r : k.dependent)
        std::memcpy(k.drawnValues.data() + r.at, pixelsAt(drawn, {}, r), std::size_t(r.n) * sizeof(QRgb));
    k.recorded = true;
    putShapeBack(*image, clip, patch, k);
}

void setKeptPaintEnabled(bool on) {
    shapeStore().kept.setEnabled(on);
    keepingShare().reset(false);
}

void forgetKeptPaint() {
    shapeStore().kept.clear();
    keepingShare().reset(true);
}

std::size_t keptPaintCount() { return shapeStore().kept.size(); }

std::size_t keptPaintReuses() { return shapeStore().kept.reuses(); }

} // namespace qv
