/*
 * Drives a number towards a target with a QVariantAnimation. Moves and jumps both end in step(),
 * which stores the value, runs the callback and emits arrived() on the last step. MotionPresence
 * builds on this: its value fades and scales a widget, and the arrival at 0 is the moment the
 * widget is hidden.
 */
#include "shell/theme/MotionValue.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QVariantAnimation>
#include <QWidget>

namespace qv {

MotionValue::MotionValue(double initial, QObject* parent, std::function<void()> changed)
    : QObject(parent), value_(initial), target_(initial), changed_(std::move(changed)) {}

bool MotionValue::isMoving() const { return anim_ && anim_->state() != QAbstractAnimation::Stopped; }

QVariantAnimation* MotionValue::animation() const { return isMoving() ? anim_ : nullptr; }

void MotionValue::animateTo(double target, const MotionCurve& curve) {
    // The jump also goes through step(), so listeners get arrived() whether or not anything was
    // animated.
    if (!QVMotion::animationsEnabled() || curve.durationMs <= 0) return jumpTo(target);
    if (target == target_ && (isMoving() || value_ == target)) return;
    target_ = target;
    if (!anim_) {
        anim_ = new QVariantAnimation(this);
        // The end is recognised by time, not by value, since an overshooting curve can pass its
        // target midway.
        connect(anim_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { step(v.toDouble(), anim_->currentTime() >= anim_->duration()); });
    }
    anim_->stop();
    {
        // A finished run leaves the animation at its end: new key values would be read there and report
        // the new target as reached before the move starts.
        const QSignalBlocker quiet(anim_);
        anim_->setDuration(curve.durationMs);
        anim_->setEasingCurve(curve.easing);
        anim_->setStartValue(value_);
        anim_->setEndValue(target);
    }
    anim_->start();
}

void MotionValue::jumpTo(double target) {
    // Stopped first, so that no later tick overwrites the value jumped to.
    if (anim_) anim_->stop();
    target_ = target;
    step(target, true);
}

void MotionValue::step(double v, bool done) {
    value_ = done ? target_ : v; // an overshooting curve still ends exactly on its target
    if (changed_) changed_();
    if (done) emit arrived();
}

MotionPresence::MotionPresence(QWidget* widget, const MotionCurve& curve)
    : QObject(widget), widget_(widget), curve_(curve), present_(widget->isVisibleTo(widget->parentWidget())) {
    motion_ = new MotionValue(present_ ? 1 : 0, this, [w = widget] { w->update(); });
    connect(motion_, &MotionValue::arrived, this, [this] {
        // arrived() also comes at the end of fading in, hence the check.
        if (!present_) widget_->setVisible(false);
    });
}

void MotionPresence::setPresent(bool present) {
    if (present == present_ && motion_->target() == (present ? 1.0 : 0.0)) return;
    present_ = present;
    if (present) widget_->setVisible(true);
    if (widget_->window()->isVisible())
        motion_->animateTo(present ? 1 : 0, curve_);
    else
        motion_->jumpTo(present ? 1 : 0);
}

} // namespace qv

namespace qv {

void MotionPresence::apply(QPainter& p) const {
    // Cuts off overshoot: 1.05 draws as 1, and a negative value would mirror the drawing.
    const double v = std::clamp(motion_->value(), 0.0, 1.0);
    if (v >= 1) return;
    const QPointF c = QRectF(widget_->rect()).center();
    p.setOpacity(p.opacity() * v);
    // Scales about the centre: in a widget 40 wide at 0.5, x 0 lands on 10, 40 on 30, and 20
    // stays.
    p.translate(c);
    p.scale(v, v);
    p.translate(-c);
}

MotionPresence* MotionPresence::of(const QWidget* widget) {
    return widget->findChild<MotionPresence*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace qv
