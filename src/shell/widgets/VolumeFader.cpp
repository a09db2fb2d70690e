/*
 * Turns a press or drag along a horizontal bar into a level from 0 to 1 and paints it. Pointer
 * input goes through edit, which stores, repaints and emits; setValue does not emit, so a listener
 * may hand the value back without a loop.
 */
#include "shell/widgets/VolumeFader.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace qv {

InstrumentVolumeFader::InstrumentVolumeFader(QWidget* parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }

// Stored unclamped; thumbX limits it for drawing.
void InstrumentVolumeFader::setValue(double value) {
    if (value == value_) return;
    value_ = value;
    update();
}

double InstrumentVolumeFader::valueAt(double x, double width) { return std::clamp(x / std::max(width, 1.0), 0.0, 1.0); }

// The thumb is 10 wide, so its left edge travels width - 10: at width 80, value 0.5 gives 35 and
// puts the middle at 40.
double InstrumentVolumeFader::thumbX(double value, double width) {
    return std::clamp(value, 0.0, 1.0) * std::max(width - 10, 0.0);
}

void InstrumentVolumeFader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width(), h = height();
    const double x = thumbX(value_, w);
    const QRectF track(0, (h - 5) / 2, w, 5);
    p.setPen(QPen(QColor(255, 255, 255, 15), 1));
    p.setBrush(QColor(5, 7, 12));
    p.drawRoundedRect(track, 2.5, 2.5);
    QLinearGradient fill(0, 0, w, 0);
    fill.setColorAt(0, QColor(90, 106, 126));
    fill.setColorAt(1, QColor(154, 168, 184));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // The fill ends under the thumb's middle, x + 5.
    p.drawRoundedRect(QRectF(0, track.top(), std::max(x + 5, 5.0), 5), 2.5, 2.5);
    const QRectF thumb(x, (h - 16) / 2, 10, 16);
    p.setBrush(QColor(0, 0, 0, 115));
    p.drawRoundedRect(thumb.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5), 2, 2);
    QLinearGradient knob(0, thumb.top(), 0, thumb.bottom());
    knob.setColorAt(0, Qt::white);
    knob.setColorAt(1, QColor(208, 212, 220));
    p.setBrush(knob);
    p.drawRoundedRect(thumb, 2, 2);
}

void InstrumentVolumeFader::edit(double x) {
    value_ = valueAt(x, width());
    update();
    emit valueEdited(value_);
}

void InstrumentVolumeFader::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) edit(e->position().x());
}

void InstrumentVolumeFader::mouseMoveEvent(QMouseEvent* e) {
    // A move event has no button of its own, so the held buttons are tested.
    if (e->buttons() & Qt::LeftButton) edit(e->position().x());
}

} // namespace qv
