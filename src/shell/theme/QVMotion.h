#pragma once
// The shell's named animation curves and the one switch that turns every animation of the interface
// off (tests, and operators who want none). Springs of the design are approximated by an easing curve
// whose duration follows the spring's response: a well-damped spring settles in about its response.
#include <QByteArray>
#include <QEasingCurve>
#include <QVariant>

#include <functional>

class QObject;
class QVariantAnimation;

namespace qv {

struct MotionCurve {
    int durationMs = 0;
    QEasingCurve easing;
};

class QVMotion {
public:
    QVMotion() = delete;

    /// Rails, stage focus and the rail shortcuts.
    static MotionCurve rail();
    static MotionCurve panel();
    /// The MIDI learn banner and small state changes.
    static MotionCurve micro();
    static MotionCurve fade();
    static MotionCurve press();
    static MotionCurve chip();
    /// Ease-in-out over 0.15 s: the inspector's rename fields coming and going.
    static MotionCurve rename();

    /// The switch: while off, every animation started through this class jumps to its end at once.
    static bool animationsEnabled();
    static void setAnimationsEnabled(bool on);

    /// Animates `property` of `target` from its value now to `end` along `curve`. Each property has one
    /// animation, a child of `target` reused by every call, so a call while it runs takes over from the
    /// value on screen; a call for the end it already heads to, or for the value it already has at rest,
    /// changes nothing. With animations off, or a null curve, it is stopped and the property set at once.
    /// Returns the running animation (owned by `target`), or nullptr when nothing runs.
    static QVariantAnimation* animateProperty(QObject* target, const QByteArray& property, const QVariant& end,
                                              const MotionCurve& curve);
    /// Runs `step` with values from `from` to `to` along `curve` on an animation owned by `owner`; with
    /// animations off it calls `step(to)` once. `finished` (optional) runs when the end is reached.
    static QVariantAnimation* animateValue(QObject* owner, const QVariant& from, const QVariant& to,
                                           const MotionCurve& curve, std::function<void(const QVariant&)> step,
                                           std::function<void()> finished = {});
};

} // namespace qv
