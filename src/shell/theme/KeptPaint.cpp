#include "shell/theme/KeptPaint.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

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
// Shapes seen once and not yet kept, by the hash of their key: a hover's or a fade's every colour is drawn
// once, and is not worth the three drawings that find which of its pixels follow the ground.
constexpr std::size_t kMostSeenOnce = 4096;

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

struct SeenOnce {};

// The time a thread gives to classifying new shapes: kClassifyShare of each frame's length, taken in turn
// (what one shape took beyond what was left is owed by the frames after).
constexpr auto kFrame = std::chrono::microseconds(16'667);
constexpr auto kClassifyShare = std::chrono::microseconds(2000);

class ClassifyBudget {
public:
    bool mayStart() {
        const auto now = std::chrono::steady_clock::now();
        left_ = std::min(left_ + (now - last_) * kClassifyShare.count() / kFrame.count(),
                         std::chrono::nanoseconds(kClassifyShare));
        last_ = now;
        return left_.count() > 0;
    }
    void spent(std::chrono::nanoseconds took) { left_ -= took; }

private:
    std::chrono::nanoseconds left_{kClassifyShare};
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

struct ShapeStore {
    KeptStore<QByteArray, KeptShape, KeyHash> kept{kShapeBudgetBytes};
    KeptStore<std::size_t, SeenOnce> seen{0, kMostSeenOnce};
    ClassifyBudget classifying;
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

void paintShapeOn(QImage& image, const QTransform& local, QPainter::RenderHints hints,
                  const std::function<void(QPainter&)>& draw) {
    QPainter q(&image);
    q.setRenderHints(hints);
    q.setTransform(local);
    draw(q);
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

// Writes the kept pixels into the surface within the engine's clip, as the drawing would have.
void putShapeBack(QImage& image, const QRegion& clip, QPoint corner, const KeptShape& k) {
    // The painter draws into these very pixels: written without detaching the image from it.
    const auto write = [&](const std::vector<Run>& runs, const std::vector<QRgb>& values) {
        for (const Run& r : runs) {
            auto* to = const_cast<QRgb*>(pixelsAt(image, corner, r));
            const QRgb* from = values.data() + r.at;
            if (clip.isEmpty()) {
                std::memcpy(to, from, std::size_t(r.n) * sizeof(QRgb));
                continue;
            }
            const int y = corner.y() + r.y, x0 = corner.x() + r.x, x1 = x0 + r.n;
            for (const QRect& c : clip) {
                if (y < c.top() || y > c.bottom()) continue;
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
    QImage* image = s.kept.enabled() && !p.hasClipping() ? keptSurface(p) : nullptr;
    if (!image) return draw(p);
    QPaintEngine* engine = p.paintEngine();
    const QTransform t = p.deviceTransform();
    const QRect patch = t.mapRect(bounds).toAlignedRect().adjusted(-1, -1, 1, 1) & image->rect();
    if (patch.isEmpty()) return draw(p);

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
        return draw(p);
    }
    const QRegion clip = engine->systemClip();
    if (found && found->recorded && sameUnderShape(*image, patch.topLeft(), *found)) {
        found->misses = 0;
        s.kept.countReuse();
        return putShapeBack(*image, clip, patch.topLeft(), *found);
    }

    const QTransform local = t * QTransform::fromTranslate(-patch.x(), -patch.y());
    if (!found) {
        // Kept from its second drawing on: the first only notes that it was drawn. A frame of shapes all
        // new to the store (a window's first, one just resized) would cost three drawings of each: a share
        // of the time is given to it, and a shape past that share is drawn as it is and kept a frame later.
        const std::size_t seenKey = qHash(full);
        if (!s.seen.find(seenKey)) {
            s.seen.keep(seenKey, {}, 0);
            return draw(p);
        }
        if (!s.classifying.mayStart()) return draw(p);
        s.seen.erase(seenKey);
        KeptShape k;
        const auto started = std::chrono::steady_clock::now();
        classify(k, image->copy(patch), local, p.renderHints(), draw);
        s.classifying.spent(std::chrono::steady_clock::now() - started);
        const qsizetype bytes = shapeBytes(k);
        if (bytes > kShapeBudgetBytes / 4) return draw(p);
        // What it drew over the surface's own pixels is what drawing it there shows.
        return putShapeBack(*image, clip, patch.topLeft(), s.kept.keep(full, std::move(k), bytes));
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
    putShapeBack(*image, clip, patch.topLeft(), k);
}

void setKeptPaintEnabled(bool on) {
    shapeStore().kept.setEnabled(on);
    shapeStore().classifying = {};
}

void forgetKeptPaint() {
    shapeStore().kept.clear();
    shapeStore().seen.clear();
    shapeStore().classifying = {};
}

std::size_t keptPaintCount() { return shapeStore().kept.size(); }

std::size_t keptPaintReuses() { return shapeStore().kept.reuses(); }

} // namespace qv
