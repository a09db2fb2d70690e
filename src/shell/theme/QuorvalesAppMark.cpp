/*
 * Draws a square mark from an icon when one is large enough, and otherwise from a gradient tile
 * with two letters. Each repaint gathers the candidate icons, picks one as a pixmap and hands it
 * to the static painter, where a null pixmap selects the tile. The static steps use no widget
 * state, so other painting code can call them with its own icons or rectangle.
 */
#include "shell/theme/QuorvalesAppMark.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "shell/theme/QVFonts.h"

namespace qv {

namespace {

// The letters' outlines from the font, made once per font: the mark is painted with every repaint of the
// bar it sits in.
QPainterPath lettersIn(const QFont& font) {
    thread_local QString madeFor;
    thread_local QPainterPath made;
    const QString key = font.key();
    // The cache holds one font per thread, so marks of two sizes painted in turn rebuild the path
    // each time; an empty path is never taken as a hit.
    if (key != madeFor || made.isEmpty()) {
        made = QPainterPath();
        made.addText(0, 0, font, QStringLiteral("QV"));
        madeFor = key;
    }
    return made;
}

} // namespace

QuorvalesAppMark::QuorvalesAppMark(double size, QWidget* parent) : QWidget(parent), size_(size) {
    setFixedSize(sizeHint());
    setAccessibleName("Quorvales");
}

QSize QuorvalesAppMark::sizeHint() const { return QSize(qRound(size_), qRound(size_)); }

QPixmap QuorvalesAppMark::resolvedMark(const std::vector<QIcon>& sources, double size) {
    for (const QIcon& icon : sources) {
        if (icon.isNull()) continue;
        // The largest image the icon offers decides whether it is usable.
        QSize best;
        for (const QSize& s : icon.availableSizes())
            if (s.width() > best.width()) best = s;
        // An icon that lists no sizes, as a scalable one may, is judged by what it would give for
        // 512 by 512.
        if (!best.isValid()) best = icon.actualSize(QSize(512, 512));
        if (best.width() <= 8) continue;
        return icon.pixmap(QSize(qRound(size), qRound(size)));
    }
    return {};
}

std::vector<QIcon> QuorvalesAppMark::applicationSources() {
    return {QApplication::windowIcon(), QIcon::fromTheme(QStringLiteral("quorvales"))};
}

void QuorvalesAppMark::paint(QPainter& p, const QRectF& r, const QPixmap& image) {
    const double size = qMin(r.width(), r.height());
    const double radius = cornerRadius(size);
    QPainterPath clip;
    clip.addRoundedRect(r, radius, radius);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setClipPath(clip);
    if (!image.isNull()) {
        QSizeF s = image.deviceIndependentSize();
        s.scale(r.size(), Qt::KeepAspectRatio);
        p.drawPixmap(QRectF(r.center() - QPointF(s.width() / 2, s.height() / 2), s), image, QRectF(image.rect()));
    } else {
        QLinearGradient tile(r.topLeft(), r.bottomRight());
        tile.setColorAt(0, QColor(26, 42, 48));
        tile.setColorAt(1, QColor(12, 18, 22));
        p.fillPath(clip, tile);
        QPainterPath letters = lettersIn(QVFonts::system(letterSize(size), QFont::Black));
        const QRectF lb = letters.boundingRect();
        // The path starts on the baseline at the origin, so its bounds are centred rather than its
        // origin. This moves a copy; the cached path stays put.
        letters.translate(r.center() - lb.center());
        QLinearGradient ink(r.topLeft(), r.bottomRight());
        ink.setColorAt(0, QColor(94, 234, 212));
        ink.setColorAt(1, QColor(43, 184, 168));
        p.fillPath(letters, ink);
    }
    p.restore();
}

void QuorvalesAppMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(0, 0, size_, size_), resolvedMark(applicationSources(), size_));
}

} // namespace qv
