#pragma once
// Animated numbers that views paint from (an opacity, an offset, a scale, a progress). A value moves to
// each new target along a motion curve, always from where it is now, so a change that arrives
// mid-animation bends the motion instead of restarting it. With the motion switch off, or a null curve
// (a divider being dragged), it jumps. Nothing here blocks: the value only asks its view to repaint.
#include <QObject>
#include <QPointer>

#include <functional>

#include "shell/theme/QVMotion.h"

class QPainter;
class QVariantAnimation;
class QWidget;

namespace qv {

class MotionValue : public QObject {
    Q_OBJECT
public:
    /// `changed` runs on every step (and on a jump), typically the view's update().
    MotionValue(double initial, QObject* parent, std::function<void()> changed = {});

    double value() const { return value_; }
    double target() const { return target_; }
    bool isMoving() const;

    /// Moves towards `target` along `curve` from the current value.
    void animateTo(double target, const MotionCurve& curve);
    void jumpTo(double target);

    /// The animation of the current move, nullptr at rest. Tests pause it and set its time.
    QVariantAnimation* animation() const;

signals:
    /// The value reached its target (after a move or a jump).
    void arrived();

private:
    void step(double v, bool done);

    double value_;
    double target_;
    std::function<void()> changed_;
    QVariantAnimation* anim_ = nullptr;
};

/// A widget that comes and goes with a fade combined with a scale: shown at once and brought to 1, or
/// taken to 0 and hidden when it gets there. Its paint code calls apply() before drawing.
class MotionPresence : public QObject {
    Q_OBJECT
public:
    MotionPresence(QWidget* widget, const MotionCurve& curve);

    /// 0 gone … 1 fully there; the widget paints from it.
    double value() const { return motion_->value(); }
    MotionValue* motion() const { return motion_; }
    /// Animates only while the widget's window is on screen; otherwise the change is immediate.
    void setPresent(bool present);
    bool isPresent() const { return present_; }
    /// Sets the painter's opacity to the value and scales it by the value about the widget's centre.
    void apply(QPainter& p) const;
    /// The presence attached to the widget, if any.
    static MotionPresence* of(const QWidget* widget);

private:
    QWidget* widget_;
    MotionCurve curve_;
    MotionValue* motion_;
    bool present_ = true;
};

} // namespace qv
