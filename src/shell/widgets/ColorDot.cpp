/*
 * Paints an antialiased disc filling a fixed-size, see-through widget, and repaints only when the
 * colour really changes.
 */
#include "shell/widgets/ColorDot.h"

#include <QPainter>

namespace qv {

ColorDot::ColorDot(double diameter, QWidget* parent) : QWidget(parent) {
    // Fractions are cut off: 7.9 gives a 7 by 7 widget.
    setFixedSize(int(diameter), int(diameter));
    setAttribute(Qt::WA_TranslucentBackground);
}

void ColorDot::setColor(const QColor& c) {
    if (c == color_) return;
    color_ = c;
    update();
}

void ColorDot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawEllipse(QRectF(rect()));
}

} // namespace qv
