#pragma once
// Animations on for one test, driven by hand: a running animation is paused and set to a share of its
// duration, so every frame a test looks at is chosen, never timed.
#include <QAbstractAnimation>
#include <QVariantAnimation>

#include <cmath>

#include "shell/theme/MotionValue.h"
#include "shell/theme/QVMotion.h"

namespace qv::test {

/// The animations' clock, stopped: events may be processed (a store settling, a click) without any
/// animation moving on its own.
class StoppedAnimationClock : public QAnimationDriver {
public:
    StoppedAnimationClock() { install(); }
    ~StoppedAnimationClock() override { uninstall(); }
    qint64 elapsed() const override { return 0; }
};

/// Animations on, on a stopped clock, while it lives; the tests' default (off) again afterwards.
struct MotionOn {
    MotionOn() { QVMotion::setAnimationsEnabled(true); }
    ~MotionOn() { QVMotion::setAnimationsEnabled(false); }
    MotionOn(const MotionOn&) = delete;
    MotionOn& operator=(const MotionOn&) = delete;
    StoppedAnimationClock clock;
};

/// Holds the value's running animation at `share` (0 … 1) of its duration and returns the value drawn
/// then; a value at rest is returned as it is.
inline double holdAt(MotionValue* v, double share) {
    if (QVariantAnimation* a = v->animation()) {
        a->pause();
        a->setCurrentTime(int(std::lround(share * a->duration())));
    }
    return v->value();
}

/// Runs every animation under `root` to its end (ending one may start another), as the clock would.
inline void runToEnd(QObject& root) {
    for (int round = 0; round < 8; ++round) {
        bool any = false;
        for (auto* a : root.findChildren<QVariantAnimation*>())
            if (a->state() != QAbstractAnimation::Stopped) {
                a->setCurrentTime(a->duration());
                any = true;
            }
        if (!any) return;
    }
}

/// The value `curve` gives a share of the way from `from` to `to`.
inline double along(const MotionCurve& curve, double from, double to, double share) {
    return from + (to - from) * curve.easing.valueForProgress(share);
}

} // namespace qv::test
