/*
 * A horizontal slider that reports each change while it is dragged and a final value on release.
 * The owner feeds its own value back through adopt(), which must not disturb a drag or make the
 * knob jump back just after one. The gesture object tells whether the slider is dragging, holding
 * its released value or idle, and adopt() decides by that state.
 */
#include "audio_editor/views/EditorGrabSlider.h"

#include "shell/theme/QVChrome.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace qv::audioeditor {

EditorGrabSlider::EditorGrabSlider(double lo, double hi, QWidget* parent)
    : QWidget(parent), lo_(lo), hi_(hi), value_(lo) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(18);
}

QSize EditorGrabSlider::sizeHint() const { return {120, 18}; }

// The value is left as it is, even outside the new range; xForValue() limits only where the knob
// is drawn.
void EditorGrabSlider::setRange(double lo, double hi) {
    if (lo == lo_ && hi == hi_) return;
    lo_ = lo;
    hi_ = hi;
    update();
}

double EditorGrabSlider::xForValue(double v) const {
    const double r = kKnob / 2;
    const double span = std::max(width() - kKnob, 1.0);
    double t = hi_ > lo_ ? (v - lo_) / (hi_ - lo_) : 0;
    // The negated test also catches NaN, which puts the knob at the left end.
    if (!(t > 0)) t = 0;
    return r + span * std::min(t, 1.0);
}

// The inverse of xForValue(): the knob's centre travels from half a knob inside the left edge to
// half a knob inside the right one, and positions beyond that give the end values.
double EditorGrabSlider::valueAt(double x) const {
    const double r = kKnob / 2;
    const double span = std::max(width() - kKnob, 1.0);
    const double t = std::clamp((x - r) / span, 0.0, 1.0);
    return lo_ + t * (hi_ - lo_);
}

void EditorGrabSlider::adopt(double x) {
    if (gesture_.dragging() || std::isnan(x)) return;
    // After a drag from 2 to 5 the owner may still send the old 2, which is ignored. Receiving 5
    // ends the hold, and a value unlike either, such as 7, ends it and is taken over.
    if (gesture_.holding()) {
        if (std::abs(x - value_) < kHoldTolerance) {
            gesture_.endHold();
        } else if (std::abs(x - origin_) > kHoldTolerance) {
            gesture_.endHold();
            value_ = x;
            update();
        }
        return;
    }
    if (std::abs(value_ - x) > 0.0001) {
        value_ = x;
        update();
    }
}

void EditorGrabSlider::moveTo(double v) {
    if (v == value_) return;
    value_ = v;
    // Drawn before the owner's work, so the knob stays under the pointer.
    repaint();
    if (onLive_) onLive_(value_);
}

void EditorGrabSlider::mousePressEvent(QMouseEvent* e) {
    // The value from before the drag is kept, so that adopt() can recognise a late echo of it.
    if (!gesture_.begin(*e, [this] { origin_ = value_; })) return;
    const double knob = xForValue(value_);
    const double x = e->position().x();
    // Grabbing the knob keeps it where it is under the pointer; a press on the groove jumps there.
    grabOffset_ = std::abs(x - knob) <= kKnob / 2 ? knob - x : 0;
    moveTo(valueAt(x + grabOffset_));
}

void EditorGrabSlider::mouseMoveEvent(QMouseEvent* e) {
    if (gesture_.dragging()) moveTo(valueAt(e->position().x() + grabOffset_));
}

void EditorGrabSlider::mouseReleaseEvent(QMouseEvent* e) {
    if (!gesture_.ends(*e)) return;
    moveTo(valueAt(e->position().x() + grabOffset_));
    // The drag is finished before the commit, because adopt() drops whatever the owner sends back
    // while dragging.
    gesture_.finish();
    if (onCommit_) onCommit_(value_);
}

// An ignored wheel event goes on to the parent, so a scrolling page keeps moving when the pointer
// crosses the slider.
void EditorGrabSlider::wheelEvent(QWheelEvent* e) { e->ignore(); }

void EditorGrabSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double midY = height() / 2.0;
    const double r = kKnob / 2;
    p.setPen(QPen(QVChrome::border, 1));
    p.setBrush(QColor::fromRgbF(0.04f, 0.04f, 0.04f));
    p.drawRoundedRect(QRectF(r, midY - 2, width() - kKnob, 4), 2, 2);
    const double x = xForValue(value_);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0.29f, 0.565f, 0.85f, 0.85f));
    p.drawRoundedRect(QRectF(r, midY - 1.5, std::max(x - r, 0.0), 3), 1.5, 1.5);
    p.setPen(QPen(QColor(0, 0, 0, 60), 0.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(x, midY), r, r);
}

} // namespace qv::audioeditor
