#include "stage/glyphs/KeptMarks.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "shell/theme/KeptPaint.h"
#include "shell/theme/KeptText.h"
#include "shell/theme/QVFonts.h"
#include "stage/glyphs/CachedLineText.h"

namespace qv {

namespace {

// Ground pixels between two changed stretches of a row shorter than this are copied with them.
constexpr int kJoinGap = 8;
// A whole ground larger than this is written past the caches: it is not read again before it is shown.
constexpr qsizetype kStreamedBytes = qsizetype(1) << 20;
constexpr std::size_t kMostGrounds = 3;

bool samePlace(const QRectF& a, const QRectF& b) {
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

bool sameTransform(const QTransform& a, const QTransform& b) {
    return a.m11() == b.m11() && a.m12() == b.m12() && a.m21() == b.m21() && a.m22() == b.m22() &&
           a.dx() == b.dx() && a.dy() == b.dy() && a.type() == b.type();
}

QRgb* pixels(QImage& image, int x, int y) {
    // The painter draws into these very pixels: written without detaching the image from it.
    return const_cast<QRgb*>(reinterpret_cast<const QRgb*>(image.constScanLine(y))) + x;
}

#if defined(__SSE2__)
// Stores past the caches, four to a turn of the loop (a whole surface is more than they hold, and the
// marks are drawn over it next); `row` and `n` are left at the pixels still to write.
void stream(QRgb*& row, int& n, QRgb value) {
    for (; n > 0 && (reinterpret_cast<std::uintptr_t>(row) & 15) != 0; --n)
        *row++ = value;
    const __m128i v = _mm_set1_epi32(int(value));
    for (; n >= 16; n -= 16, row += 16) {
        auto* at = reinterpret_cast<__m128i*>(row);
        _mm_stream_si128(at, v);
        _mm_stream_si128(at + 1, v);
        _mm_stream_si128(at + 2, v);
        _mm_stream_si128(at + 3, v);
    }
}
#endif

void fillRow(QRgb* row, int n, QRgb value, bool streamed) {
#if defined(__SSE2__)
    if (streamed) stream(row, n, value);
#else
    (void)streamed;
#endif
    std::fill_n(row, n, value);
}

// A gradient whose colour changes only from row to row, or a plain colour; anything else is drawn as usual.
bool rowWise(const QBrush& brush) {
    if (!brush.isOpaque() || !brush.transform().isIdentity()) return false;
    if (brush.style() == Qt::SolidPattern) return true;
    if (brush.style() != Qt::LinearGradientPattern) return false;
    const auto* g = static_cast<const QLinearGradient*>(brush.gradient());
    return g->coordinateMode() == QGradient::LogicalMode && g->start().x() == g->finalStop().x();
}

} // namespace

bool SurfaceMark::sameAs(const SurfaceMark& o) const {
    return kind == o.kind && samePlace(box, o.box) && color == o.color && flags == o.flags && text == o.text &&
           font == o.font;
}

void drawSurfaceMark(QPainter& p, const SurfaceMark& mark) {
    switch (mark.kind) {
    case SurfaceMark::Kind::line: return drawCachedLine(p, mark.box, mark.font, mark.color, mark.text);
    case SurfaceMark::Kind::text: return drawKeptText(p, mark.box, mark.flags, mark.font, mark.color, mark.text);
    case SurfaceMark::Kind::circle:
    case SurfaceMark::Kind::capsule:
        p.setPen(Qt::NoPen);
        p.setBrush(mark.color);
        if (mark.kind == SurfaceMark::Kind::circle)
            p.drawEllipse(mark.box);
        else
            p.drawRoundedRect(mark.box, mark.box.height() / 2, mark.box.height() / 2);
        return;
    }
}

void KeptMarks::begin(QPainter& p, const QRectF& rect, const QBrush& brush, const QRect& clip) {
    image_ = nullptr;
    ground_ = nullptr;
    written_.clear();
    next_ = 0;
    QImage* image = lineGlyphCacheEnabled() ? keptSurface(p) : nullptr;
    const QTransform t = p.deviceTransform();
    const QRectF mapped = t.mapRect(rect);
    const QRect device = mapped.toRect();
    if (!image || p.hasClipping() || t.type() > QTransform::TxScale || QRectF(device) != mapped || device.isEmpty() ||
        !rowWise(brush)) {
        p.fillRect(rect, brush);
        return;
    }
    const int dpiX = p.device()->logicalDpiX(), dpiY = p.device()->logicalDpiY(), hints = int(p.renderHints());
    const auto same = [&](const Ground& g) {
        return g.device == device && g.format == int(image->format()) && g.dpiX == dpiX && g.dpiY == dpiY &&
               g.hints == hints && samePlace(g.rect, rect) && sameTransform(g.transform, t) && g.brush == brush;
    };
    auto found = std::find_if(grounds_.begin(), grounds_.end(), same);
    if (found == grounds_.end()) {
        if (grounds_.size() >= kMostGrounds)
            grounds_.erase(std::min_element(grounds_.begin(), grounds_.end(),
                                            [](const Ground& a, const Ground& b) { return a.used < b.used; }));
        Ground g{device, int(image->format()), dpiX, dpiY, hints, brush, rect, t, {}, {}, 0};
        // The ground's colour on each row as the painter itself fills it (a gradient along y is one colour
        // across a row).
        QImage column(1, device.height(), image->format());
        column.fill(0);
        QPainter c(&column);
        c.setRenderHints(p.renderHints());
        c.setTransform(t * QTransform::fromTranslate(-device.x(), -device.y()));
        c.fillRect(rect, brush);
        c.end();
        g.rows.resize(std::size_t(device.height()));
        for (int y = 0; y < device.height(); ++y)
            g.rows[std::size_t(y)] = reinterpret_cast<const QRgb*>(column.constScanLine(y))[0];
        grounds_.push_back(std::move(g));
        found = grounds_.end() - 1;
    }
    ground_ = &*found;
    ground_->used = ++clock_;
    const QRect area = device & image->rect();
    const QRegion system = p.paintEngine()->systemClip();
    const QRegion filled = system.isEmpty() ? QRegion(area) : system & area;
    const bool streamed = qsizetype(area.width()) * area.height() * 4 > kStreamedBytes;
    for (const QRect& r : filled)
        for (int y = r.top(); y <= r.bottom(); ++y)
            fillRow(pixels(*image, r.x(), y), r.width(), ground_->rows[std::size_t(y - device.y())], streamed);
#if defined(__SSE2__)
    if (streamed) _mm_sfence();
#endif
    clip_ = clip.isNull() ? area : clip & area;
    // Marks are put back whole: only where the whole of their room is painted now.
    if (system.isEmpty() || (QRegion(clip_) - system).isEmpty()) image_ = image;
}

bool KeptMarks::clear(const QRect& r) const {
    return std::none_of(written_.begin(), written_.end(), [&](const QRect& w) { return w.intersects(r); });
}

bool KeptMarks::matches(const Picture& pic, const SurfaceMark& mark, const QTransform& t, int hints) const {
    return pic.hints == hints && sameTransform(pic.transform, t) && pic.mark.sameAs(mark);
}

QRect KeptMarks::boundsOf(QPainter& p, const SurfaceMark& mark) const {
    // The glyphs' or the shape's own bounds and its antialiased edge; capture() finds out where that is
    // not enough.
    QRectF reach = mark.box;
    if (mark.kind == SurfaceMark::Kind::line) {
        const QVFonts::Measure m = QVFonts::measure(mark.font, mark.text);
        const QPointF c = mark.box.center();
        reach = m.ink.translated(c.x() - m.advance / 2, c.y() - m.height / 2 + m.ascent);
    } else if (mark.kind == SurfaceMark::Kind::text) {
        reach = reach.united(QFontMetricsF(mark.font).boundingRect(mark.box, mark.flags, mark.text));
    }
    return p.deviceTransform().mapRect(reach).toAlignedRect().adjusted(-3, -3, 3, 3);
}

void KeptMarks::draw(QPainter& p, const SurfaceMark& mark) {
    const std::size_t index = next_++;
    const QTransform t = p.deviceTransform();
    if (!image_ || t.type() > QTransform::TxScale || p.opacity() < 1 ||
        p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return drawSurfaceMark(p, mark);
    std::vector<Slot>& places = ground_->places;
    if (places.size() <= index) places.resize(index + 1);
    Slot& s = places[index];
    const int hints = int(p.renderHints());
    if (s.picture.made && matches(s.picture, mark, t, hints) && clear(s.picture.bounds)) {
        putBack(s.picture);
        written_.push_back(s.picture.written);
        ++reuses_;
        return;
    }
    const QRect bounds = boundsOf(p, mark);
    // Seen the same in the paint before: likely to stay, so what it makes is kept (a mark that changes on
    // every paint is only drawn).
    const bool again = s.hasSeen && s.seenHints == hints && sameTransform(s.seenTransform, t) && s.seen.sameAs(mark);
    const bool onGround = clear(bounds) && clip_.contains(bounds) && ground_->device.contains(bounds);
    drawSurfaceMark(p, mark);
    s.seen = mark;
    s.seenTransform = t;
    s.seenHints = hints;
    s.hasSeen = true;
    written_.push_back(bounds);
    if (!again || !onGround) return;
    Picture pic{mark, t, hints, bounds, {}, {}, {}, false};
    if (capture(pic)) s.picture = std::move(pic);
}

bool KeptMarks::capture(Picture& pic) const {
    const QRect& b = pic.bounds;
    const auto ground = [&](int y) { return ground_->rows[std::size_t(y - ground_->device.y())]; };
    // Nothing drawn on the edge of its room: the mark lies inside it.
    for (const int y : {b.top(), b.bottom()}) {
        const QRgb* row = pixels(*image_, b.x(), y);
        if (std::any_of(row, row + b.width(), [&](QRgb v) { return v != ground(y); })) return false;
    }
    for (int y = b.top(); y <= b.bottom(); ++y)
        if (*pixels(*image_, b.left(), y) != ground(y) || *pixels(*image_, b.right(), y) != ground(y)) return false;
    int left = b.right(), right = b.left(), top = b.bottom(), bottom = b.top();
    for (int y = b.top() + 1; y < b.bottom(); ++y) {
        const QRgb* row = pixels(*image_, b.x(), y);
        const QRgb g = ground(y);
        for (int x = 1; x < b.width() - 1;) {
            if (row[x] == g) {
                ++x;
                continue;
            }
            int end = x + 1, gap = 0;
            for (; end < b.width() - 1 && gap < kJoinGap; ++end)
                gap = row[end] == g ? gap + 1 : 0;
            end -= gap;
            pic.runs.push_back({y, b.x() + x, end - x, std::uint32_t(pic.values.size())});
            pic.values.insert(pic.values.end(), row + x, row + end);
            left = std::min(left, b.x() + x);
            right = std::max(right, b.x() + end - 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            x = end;
        }
    }
    pic.written = pic.runs.empty() ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    pic.made = true;
    return true;
}

void KeptMarks::putBack(const Picture& pic) const {
    for (const Run& r : pic.runs)
        std::memcpy(pixels(*image_, r.x, r.y), pic.values.data() + r.at, std::size_t(r.n) * sizeof(QRgb));
}

std::size_t KeptMarks::pictures() const {
    std::size_t n = 0;
    for (const Ground& g : grounds_)
        n += std::size_t(std::count_if(g.places.begin(), g.places.end(), [](const Slot& s) { return s.picture.made; }));
    return n;
}

} // namespace qv


