/*
 * Draws a rounded rectangle with an optional 1-px line, either straight onto a given painter or as
 * the ground of a widget. paintRoundedPanel() hands drawKept() a byte key and a callback that does
 * the drawing; the widget's paintEvent() goes the same way with its stored colours and radius.
 */
#include "shell/theme/RoundedPanel.h"

#include <QPainter>
#include <QPen>

#include "shell/theme/KeptPaint.h"

namespace qv {

void paintRoundedPanel(QPainter& painter, const QRectF& rect, const QColor& fill, const std::optional<QColor>& border,
                       double radius) {
    // The painter is left as drawing the panel leaves it, whether or not the panel is put back.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fill);
    if (border)
        painter.setPen(QPen(*border, 1));
    else
        painter.setPen(Qt::NoPen);
    // The raw bytes are the key, so every member is eight bytes wide and no padding with undefined
    // content can slip in. `bordered` tells no border from a transparent black one, whose colour
    // value is zero too. Whatever the callback draws from must be in here.
    struct Key {
        double x, y, w, h, radius;
        quint64 fill, border;
        qint64 bordered;
    } const key{rect.x(),          rect.y(), rect.width(), rect.height(), radius, fill.rgba64(),
                border ? border->rgba64() : QRgba64(), border.has_value()};
    drawKept(painter, rect, QByteArrayView(reinterpret_cast<const char*>(&key), sizeof key), [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(fill);
        if (border) {
            p.setPen(QPen(*border, 1));
            // A rect from 0 to 100 becomes 0.5 to 99.5, so the 1-px pen covers exactly the
            // outermost pixel.
            p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        } else {
            p.setPen(Qt::NoPen);
            p.drawRoundedRect(rect, radius, radius);
        }
    });
}

RoundedPanel::RoundedPanel(QColor fill, std::optional<QColor> border, double radius, QWidget* parent)
    : QWidget(parent), fill_(fill), border_(border), radius_(radius) {}

void RoundedPanel::setOutline(const QColor& outline) {
    if (border_ == outline) return;
    border_ = outline;
    update();
}

void RoundedPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintRoundedPanel(p, QRectF(rect()), fill_, border_, radius_);
}

} // namespace qv
