/*
 * Works out a centred target rectangle for a picture and paints into it, handing the painter back
 * in the state it came in.
 */
#include "stage/video/VideoPicture.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qv {

QRectF videoPictureRect(QSizeF picture, const QRectF& area, DsmVideoFit fit) {
    if (picture.isEmpty() || area.isEmpty()) return {};
    if (fit == DsmVideoFit::stretch) return area;
    // A 200 by 100 picture in a 100 by 100 area at the origin gives ratios 0.5 and 1: the smaller
    // draws 100 by 50 at y 25, the larger 200 by 100 at x -50.
    const double sx = area.width() / picture.width(), sy = area.height() / picture.height();
    const double scale = fit == DsmVideoFit::fill ? std::max(sx, sy) : std::min(sx, sy);
    const QSizeF drawn = picture * scale;
    return QRectF(area.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
}

void paintVideoPicture(QPainter& p, const QImage& picture, const QRectF& area, DsmVideoFit fit, double opacity) {
    // Not a number would pass through the clamp and the zero test below, so it has to be turned
    // away first.
    if (picture.isNull() || std::isnan(opacity)) return;
    const double alpha = std::clamp(opacity, 0.0, 1.0);
    if (alpha <= 0) return;
    const QRectF target = videoPictureRect(QSizeF(picture.size()), area, fit);
    if (target.isEmpty()) return;
    p.save();
    p.setClipRect(area, Qt::IntersectClip);
    // Multiplied, so an opacity the caller already set on the painter still counts.
    p.setOpacity(p.opacity() * alpha);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, picture);
    p.restore();
}

} // namespace qv
