/*
 * Supplies the pointer shapes for fading, trimming and selecting. The two fade pointers are drawn
 * by makeFadeCursor() as a curve, the area under it and a bar at the full-level end; the others
 * are stock Qt shapes. Each accessor builds its cursor on first call and returns the same object
 * afterwards, so a QGuiApplication has to exist by then.
 */
#include "shell/widgets/MiniDawCursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "shell/theme/QVChrome.h"

namespace qv::MiniDawCursors {
namespace {

constexpr int kSize = 14;

// The wider dark stroke goes first and stays visible as an outline: widths 2.6 and 1.15 leave
// about 0.7 on each side, readable on light and dark backgrounds.
void strokeTwice(QPainter& p, const QPainterPath& path, double dark, double light) {
    p.strokePath(path, QPen(withAlpha(Qt::black, 0.9), dark, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.strokePath(path, QPen(Qt::white, light, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

} // namespace

QImage makeFadeCursor(bool fadeIn) {
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn in y-down points: the fade-in rises from the bottom left to the top right.
    QPainterPath curve;
    QPainterPath area;
    QPainterPath bar;
    if (fadeIn) {
        curve.moveTo(1.5, 12);
        curve.cubicTo(5.9, 11.2, 8.1, 2.8, 12.5, 2);
        area = curve;
        area.lineTo(12.5, 12);
        bar.moveTo(12.5, 11);
        bar.lineTo(12.5, 3);
    } else {
        curve.moveTo(1.5, 2);
        curve.cubicTo(5.9, 2.8, 8.1, 11.2, 12.5, 12);
        // Starts at the bottom left corner, so closing the path runs along the baseline.
        area.moveTo(1.5, 12);
        area.lineTo(1.5, 2);
        area.cubicTo(5.9, 2.8, 8.1, 11.2, 12.5, 12);
        bar.moveTo(1.5, 11);
        bar.lineTo(1.5, 3);
    }
    area.closeSubpath();
    p.fillPath(area, withAlpha(Qt::black, 0.4));
    p.fillPath(area, withAlpha(Qt::white, 0.14));
    strokeTwice(p, curve, 2.6, 1.15);
    strokeTwice(p, bar, 2.2, 1.0);
    return image;
}

const QCursor& fadeIn() {
    // The hot spot is the image's centre, 7, 7.
    static const QCursor cursor(QPixmap::fromImage(makeFadeCursor(true)), kSize / 2, kSize / 2);
    return cursor;
}

const QCursor& fadeOut() {
    static const QCursor cursor(QPixmap::fromImage(makeFadeCursor(false)), kSize / 2, kSize / 2);
    return cursor;
}

const QCursor& trim() {
    static const QCursor cursor(Qt::SizeHorCursor);
    return cursor;
}

const QCursor& select() {
    static const QCursor cursor(Qt::IBeamCursor);
    return cursor;
}

} // namespace qv::MiniDawCursors
