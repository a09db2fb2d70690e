/*
 * Paints one colour choice as a rounded square on a transparent pixmap and returns it as an icon.
 */
#include "shell/widgets/PadSwatchIcon.h"

#include <QPainter>
#include <QPixmap>

#include "shell/theme/QVChrome.h"

namespace qv {

QIcon padSwatchIcon(const QColor& fill, bool isDefault, int size, qreal dpr) {
    QPixmap pm(QSize(size, size) * dpr);
    // With size 16 and dpr 2 the pixmap is 32 × 32 device pixels, yet the painter works in 0 to
    // 16.
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(1, 1, size - 2, size - 2);
    p.setPen(QPen(QVChrome::border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 3, 3);
    if (isDefault) {
        p.setPen(QPen(QVChrome::muted, 1.5));
        p.drawLine(r.bottomLeft() + QPointF(3, -3), r.topRight() + QPointF(-3, 3));
    }
    return QIcon(pm);
}

} // namespace qv
