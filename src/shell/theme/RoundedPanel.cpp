#include "shell/theme/RoundedPanel.h"

#include <QPainter>
#include <QPen>

namespace qv {

void paintRoundedPanel(QPainter& painter, const QRectF& rect, const QColor& fill, const std::optional<QColor>& border,
                       double radius) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fill);
    if (border) {
        painter.setPen(QPen(*border, 1));
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    } else {
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(rect, radius, radius);
    }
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
