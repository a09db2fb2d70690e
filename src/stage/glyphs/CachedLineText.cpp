#include "stage/glyphs/CachedLineText.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/core/BoundedMap.h"
#include "shell/theme/KeptText.h"

namespace qv {

namespace {

// The painter keeps glyphs up to about this many pixels in its own cache; larger ones it fills as outlines.
constexpr double kPainterCachedPixels = 64;
// A glyph is pictured at eighth-pixel places: within a sixteenth of a pixel of where it belongs.
constexpr int kSubPixelSteps = 8;
// Enough for the clocks' digits in a few sizes and colours.
constexpr std::size_t kMostPictures = 2048;

struct Key {
    QString face; // family, style and size of the raw font, and the device scale
    quint32 glyph;
    QRgb color;
    int subX, subY;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept {
        return qHash(k.face) ^ (std::size_t(k.glyph) * 0x9e3779b97f4a7c15ULL) ^ (std::size_t(k.color) << 7) ^
               std::size_t(k.subX * 31 + k.subY * 131);
    }
};

struct Picture {
    QImage image;   // premultiplied, in device pixels
    QPoint offset;  // of its top left from the glyph's whole-pixel origin
};

// A whole line (a title, the message) pictured by the painter itself at its exact sub-pixel place.
struct LineKey {
    QString text, font;
    QRgb color;
    double scale, fx, fy, width, height;
    bool operator==(const LineKey&) const = default;
};

struct LineKeyHash {
    std::size_t operator()(const LineKey& k) const noexcept {
        return qHash(k.text) ^ (qHash(k.font) << 1) ^ (std::size_t(k.color) << 3) ^ qHash(k.fx) ^ (qHash(k.fy) << 5);
    }
};

// Lines change seldom (a title per cue, a message per edit): a handful is enough.
constexpr std::size_t kMostLines = 64;

// One line of numerals laid out as the painter lays out one centred line: the clocks show the same few
// texts tick after tick, so the shaping is kept rather than done again.
struct Layout {
    struct Run {
        QRawFont raw;
        QString face; // family, style and size of the raw font, and the device scale
        QList<quint32> indexes;
        QList<QPointF> positions;
    };
    std::vector<Run> runs;
    double advance = 0, height = 0;
};

struct LayoutKey {
    QString text;
    QFont font;
    int dpiX, dpiY;
    double scale;
    bool operator==(const LayoutKey&) const = default;
};

struct LayoutKeyHash {
    std::size_t operator()(const LayoutKey& k) const noexcept {
        return qHash(k.text) ^ (qHash(k.font) << 1) ^ qHash(k.scale) ^ (std::size_t(k.dpiX) << 9);
    }
};

// A clock face per tick for a while: enough for every face the outputs show.
constexpr std::size_t kMostLayouts = 256;

struct Cache {
    bool enabled = true;
    BoundedMap<Key, Picture, KeyHash> pictures{kMostPictures};
    BoundedMap<LineKey, Picture, LineKeyHash> lines{kMostLines};
    BoundedMap<LayoutKey, std::optional<Layout>, LayoutKeyHash> layouts{kMostLayouts};
};

Cache& cache() {
    thread_local Cache c;
    return c;
}

// The glyph drawn by the painter itself (the same outline, hinting and fill as text drawn directly), placed
// `fraction` of a pixel into its picture.
Picture makePicture(const QRawFont& font, quint32 glyph, double scale, const QColor& color, QPointF fraction) {
    const QRectF outline = font.boundingRect(glyph);
    const QRect bounds = QRectF(outline.topLeft() * scale + fraction, outline.size() * scale).toAlignedRect().adjusted(-3, -3, 3, 3);
    Picture pic{QImage(bounds.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied), bounds.topLeft()};
    pic.image.fill(Qt::transparent);
    QPainter p(&pic.image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.setTransform(QTransform(scale, 0, 0, scale, fraction.x() - bounds.left(), fraction.y() - bounds.top()));
    p.setPen(color);
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes({glyph});
    run.setPositions({QPointF(0, 0)});
    p.drawGlyphRun(QPointF(0, 0), run);
    return pic;
}

// The layout of `text` in `drawn` on `device`; none when the painter would lay out no line.
const Layout* layoutOf(const QString& text, const QFont& drawn, QPaintDevice* device, double scale) {
    Cache& c = cache();
    LayoutKey key{text, drawn, device->logicalDpiX(), device->logicalDpiY(), scale};
    std::optional<Layout>* kept = c.layouts.find(key);
    if (!kept) {
        std::optional<Layout> laid;
        QTextLayout layout(text, drawn, device);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid()) {
            line.setLineWidth(1e7);
            line.setPosition(QPointF(0, 0));
        }
        layout.endLayout();
        if (line.isValid()) {
            laid.emplace();
            laid->advance = line.horizontalAdvance();
            laid->height = line.height();
            for (const QGlyphRun& run : line.glyphRuns()) {
                const QRawFont raw = run.rawFont();
                const QString face = QStringLiteral("%1|%2|%3|%4")
                                         .arg(raw.familyName(), raw.styleName())
                                         .arg(raw.pixelSize(), 0, 'g', 10)
                                         .arg(scale, 0, 'g', 10);
                laid->runs.push_back({raw, face, run.glyphIndexes(), run.positions()});
            }
        }
        kept = &c.layouts.put(std::move(key), std::move(laid));
    }
    return *kept ? &**kept : nullptr;
}

} // namespace

void setLineGlyphCacheEnabled(bool enabled) {
    cache().enabled = enabled;
    if (!enabled) {
        cache().pictures.clear();
        cache().lines.clear();
        cache().layouts.clear();
    }
}

bool lineGlyphCacheEnabled() { return cache().enabled; }

std::size_t lineGlyphCacheSize() { return cache().pictures.size() + cache().lines.size(); }

void drawCachedLine(QPainter& p, const QRectF& box, const QFont& font, const QColor& color, const QString& text) {
    const auto ordinary = [&] {
        constexpr int flags = Qt::AlignCenter | Qt::TextDontClip | Qt::TextSingleLine;
        if (cache().enabled) return drawKeptText(p, box, flags, font, color, text);
        p.setFont(font);
        p.setPen(color);
        p.drawText(box, flags, text);
    };
    const QTransform t = p.combinedTransform();
    const double scale = t.m11();
    const bool plain = t.type() <= QTransform::TxScale && scale > 0 && std::abs(t.m22() - scale) < 1e-9 * scale;
    Cache& c = cache();
    const bool numerals = std::all_of(text.begin(), text.end(), [](QChar ch) {
        return ch.isDigit() || QStringLiteral(":.-+− ").contains(ch);
    });
    if (!c.enabled || !plain || text.isEmpty() || p.opacity() < 1) return ordinary();
    const QFont drawn(font, p.device());
    if (QFontInfo(drawn).pixelSize() * scale < kPainterCachedPixels) return ordinary();
    if (!numerals) {
        // The line pictured whole, drawn by the painter at the same fraction of a pixel as it stands here.
        const QPointF at = t.map(box.topLeft());
        const QPoint whole(int(std::floor(at.x())), int(std::floor(at.y())));
        const QPointF fraction = at - QPointF(whole);
        const LineKey key{text, font.key(), color.rgba(), scale, fraction.x(), fraction.y(), box.width(), box.height()};
        const Picture* kept = c.lines.find(key);
        if (!kept) {
            const QFontMetricsF fm(drawn);
            const QRectF local(QPointF(0, 0), box.size());
            const QRectF ink = fm.boundingRect(local, Qt::AlignCenter | Qt::TextDontClip | Qt::TextSingleLine, text)
                                   .united(fm.tightBoundingRect(text).translated(
                                       (box.width() - fm.horizontalAdvance(text)) / 2,
                                       (box.height() - fm.height()) / 2 + fm.ascent()));
            const QRect bounds = QRectF(ink.topLeft() * scale + fraction, ink.size() * scale)
                                     .toAlignedRect()
                                     .adjusted(-4, -4, 4, 4);
            Picture pic{QImage(bounds.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied),
                        bounds.topLeft()};
            pic.image.fill(Qt::transparent);
            QPainter lp(&pic.image);
            lp.setRenderHints(p.renderHints());
            lp.setTransform(QTransform(scale, 0, 0, scale, fraction.x() - bounds.left(), fraction.y() - bounds.top()));
            lp.setFont(font);
            lp.setPen(color);
            lp.drawText(local, Qt::AlignCenter | Qt::TextDontClip | Qt::TextSingleLine, text);
            lp.end();
            kept = &c.lines.put(key, std::move(pic));
        }
        p.save();
        p.resetTransform();
        p.drawImage(whole + kept->offset, kept->image);
        p.restore();
        return;
    }

    const Layout* laid = layoutOf(text, drawn, p.device(), scale);
    if (!laid) return ordinary();
    const QPointF origin(box.x() + (box.width() - laid->advance) / 2, box.y() + (box.height() - laid->height) / 2);

    p.save();
    p.resetTransform();
    for (const Layout::Run& run : laid->runs) {
        const QRawFont& raw = run.raw;
        const QString& face = run.face;
        const auto& indexes = run.indexes;
        const auto& positions = run.positions;
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            const QPointF at = t.map(origin + positions[i]);
            // Whole pixels and an eighth-pixel place; a fraction that rounds up moves to the next pixel.
            QPoint whole(int(std::floor(at.x())), int(std::floor(at.y())));
            int sx = int(std::lround((at.x() - whole.x()) * kSubPixelSteps));
            int sy = int(std::lround((at.y() - whole.y()) * kSubPixelSteps));
            if (sx == kSubPixelSteps) sx = 0, whole.rx() += 1;
            if (sy == kSubPixelSteps) sy = 0, whole.ry() += 1;
            const Key key{face, indexes[i], color.rgba(), sx, sy};
            const Picture* kept = c.pictures.find(key);
            if (!kept)
                kept = &c.pictures.put(key,
                                       makePicture(raw, indexes[i], scale, color,
                                                   QPointF(double(sx) / kSubPixelSteps, double(sy) / kSubPixelSteps)));
            p.drawImage(whole + kept->offset, kept->image);
        }
    }
    p.restore();
}

} // namespace qv
