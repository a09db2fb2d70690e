#include "shell/theme/KeptText.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QScopeGuard>
#include <QTransform>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "shell/theme/KeepingShare.h"
#include "shell/theme/KeptPaint.h"
#include "shell/theme/KeptStore.h"

namespace qv {

namespace {

// Texts of a window or two; beyond this the least recently drawn go.
constexpr std::size_t kMostKept = 512;
constexpr qsizetype kBudgetBytes = qsizetype(48) << 20;

struct TextKey {
    QString text;
    QFont font; // as the surface resolves it; compared and hashed without spelling out its key
    QRgb color = 0;
    int flags = 0, hints = 0;
    QImage::Format format = QImage::Format_Invalid;
    QRectF box; // in device pixels
    QTransform transform;
    bool operator==(const TextKey&) const = default;
};

size_t qHash(const TextKey& k, size_t seed = 0) {
    // A font's own hash leaves out its point size.
    return qHashMulti(seed, k.text, qHash(k.font), k.font.pointSizeF(), k.color, k.flags, k.hints, int(k.format),
                      k.box.x(), k.box.y(), k.box.width(), k.box.height(), k.transform.m11(), k.transform.m22(),
                      k.transform.dx(), k.transform.dy());
}

struct TextKeyHash {
    std::size_t operator()(const TextKey& k) const { return qHash(k); }
};

struct Kept {
    QRect patch;
    QRegion reach;
    QImage under, drawn; // the patch before and after the drawing
};

using Store = KeptStore<TextKey, Kept, TextKeyHash>;

Store& kept() {
    thread_local Store s(kBudgetBytes, kMostKept);
    return s;
}

bool sameAsUnder(const QImage& image, const Kept& k) {
    const auto bytes = std::size_t(k.patch.width()) * 4;
    for (int y = 0; y < k.patch.height(); ++y)
        if (std::memcmp(image.constScanLine(k.patch.y() + y) + std::size_t(k.patch.x()) * 4, k.under.constScanLine(y),
                        bytes) != 0)
            return false;
    return true;
}

// Writes the kept pixels where the drawing reaches, into the very pixels the painter draws into (without
// detaching the image from it): cheaper than a painter's state saved, an image drawn and the state put back.
void putBack(QImage& image, const Kept& k) {
    constexpr std::size_t bytesPer = 4;
    for (const QRect& r : k.reach) {
        const QRect in = r & k.patch;
        for (int y = in.top(); y <= in.bottom(); ++y)
            std::memcpy(const_cast<uchar*>(image.constScanLine(y)) + std::size_t(in.left()) * bytesPer,
                        k.drawn.constScanLine(y - k.patch.top()) + std::size_t(in.left() - k.patch.left()) * bytesPer,
                        std::size_t(in.width()) * bytesPer);
    }
}

QRegion reachOf(const QPainter& p, QPaintEngine* engine, const QTransform& t, const QRect& patch) {
    QRegion reach(patch);
    if (!engine->systemClip().isEmpty()) reach &= engine->systemClip();
    if (p.hasClipping()) reach &= t.map(p.clipRegion());
    return reach;
}

} // namespace

void drawKeptText(QPainter& p, const QRectF& box, int flags, const QFont& font, const QColor& color,
                  const QString& text) {
    const auto ordinary = [&] {
        p.setFont(font);
        p.setPen(color);
        p.drawText(box, flags, text);
    };
    Store& s = kept();
    QImage* image = s.enabled() && !text.isEmpty() ? keptSurface(p) : nullptr;
    if (!image) return ordinary();
    QPaintEngine* engine = p.paintEngine();
    const QTransform t = p.deviceTransform();
    const QFont drawn(font, p.device());
    const TextKey key{text,
                      drawn,
                      color.rgba(),
                      flags,
                      int(p.renderHints()) | (int(p.layoutDirection()) << 16),
                      image->format(),
                      t.mapRect(box),
                      t};
    const Kept* found = s.find(key);
    if (found && image->rect().contains(found->patch) && found->reach == reachOf(p, engine, t, found->patch) &&
        sameAsUnder(*image, *found)) {
        s.countReuse();
        putBack(*image, *found);
        return;
    }

    // Kept from its second drawing on (a clock's every reading is drawn once), within the thread's share
    // of the frame for keeping.
    KeepingShare& share = keepingShare();
    if (found ? !share.mayStart() : !share.mayKeep(qHash(key))) return ordinary();
    const auto started = std::chrono::steady_clock::now();
    const auto spent = qScopeGuard([&] { share.spent(std::chrono::steady_clock::now() - started); });

    // The patch the drawing can touch: the line's box as the painter places it and its glyphs' ink, with
    // the antialiased edge, within the image.
    const QFontMetricsF fm(drawn);
    const QRectF placed = fm.boundingRect(box, flags, text);
    const QRectF ink = placed.united(fm.tightBoundingRect(text).translated(placed.left(), placed.top() + fm.ascent()));
    const QRect patch = t.mapRect(ink).toAlignedRect().adjusted(-4, -4, 4, 4);
    if (!image->rect().contains(patch)) return ordinary();
    Kept k{patch, reachOf(p, engine, t, patch), image->copy(patch), {}};
    ordinary();
    k.drawn = image->copy(patch);
    const qsizetype bytes = 2 * k.drawn.sizeInBytes();
    if (bytes > kBudgetBytes / 4) return s.erase(key);
    s.keep(key, std::move(k), bytes);
}

void setKeptTextEnabled(bool on) {
    kept().setEnabled(on);
    keepingShare().reset(false);
}

void forgetKeptText() {
    kept().clear();
    keepingShare().reset(true);
}

std::size_t keptTextCount() { return kept().size(); }

std::size_t keptTextReuses() { return kept().reuses(); }

} // namespace qv
