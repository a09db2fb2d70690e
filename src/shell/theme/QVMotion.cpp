#include "shell/theme/QVMotion.h"

#include <QPropertyAnimation>
#include <QVariantAnimation>

namespace qv {

namespace {

bool gAnimationsEnabled = true;

/// A spring's curve: overshoot-free for high damping, a slight overshoot below about 0.7.
MotionCurve spring(double response, double damping) {
    QEasingCurve easing(damping >= 0.8 ? QEasingCurve::OutCubic : QEasingCurve::OutBack);
    if (damping < 0.8) easing.setOvershoot(float(1.2 * (1.0 - damping)));
    return {int(response * 1000 * 1.2), easing};
}

} // namespace

MotionCurve QVMotion::rail() { return spring(0.30, 0.90); }
MotionCurve QVMotion::panel() { return spring(0.28, 0.88); }
MotionCurve QVMotion::micro() { return {100, QEasingCurve(QEasingCurve::OutQuad)}; }
MotionCurve QVMotion::fade() { return {160, QEasingCurve(QEasingCurve::InOutQuad)}; }
MotionCurve QVMotion::press() { return spring(0.20, 0.65); }
MotionCurve QVMotion::chip() { return spring(0.22, 0.82); }
MotionCurve QVMotion::rename() { return {150, QEasingCurve(QEasingCurve::InOutQuad)}; }

bool QVMotion::animationsEnabled() { return gAnimationsEnabled; }
void QVMotion::setAnimationsEnabled(bool on) { gAnimationsEnabled = on; }

QVariantAnimation* QVMotion::animateProperty(QObject* target, const QByteArray& property, const QVariant& end,
                                             const MotionCurve& curve) {
    // One animation per animated property, a child of the target found by name and reused: nothing holds
    // a pointer that could outlive it, and a restart takes over from the value on screen (an animation
    // without a start value starts from the property's current value).
    const QString name = QString::fromLatin1("_qv_anim_" + property);
    auto* anim = target->findChild<QPropertyAnimation*>(name, Qt::FindDirectChildrenOnly);
    const bool running = anim && anim->state() != QAbstractAnimation::Stopped;
    if (!gAnimationsEnabled || curve.durationMs <= 0) {
        if (anim) anim->stop();
        target->setProperty(property.constData(), end);
        return nullptr;
    }
    // Asked again for where it already heads (or already is): nothing changes. A caller may then ask on
    // every refresh, and a move reversed before the animation's first step is never left heading back.
    if (running && anim->endValue() == end) return anim;
    if (!running && target->property(property.constData()) == end) return nullptr;
    if (anim) anim->stop();
    if (!anim) {
        anim = new QPropertyAnimation(target, property, target);
        anim->setObjectName(name);
    }
    anim->setDuration(curve.durationMs);
    anim->setEasingCurve(curve.easing);
    anim->setEndValue(end);
    anim->start();
    return anim;
}

QVariantAnimation* QVMotion::animateValue(QObject* owner, const QVariant& from, const QVariant& to,
                                          const MotionCurve& curve, std::function<void(const QVariant&)> step,
                                          std::function<void()> finished) {
    if (!gAnimationsEnabled || curve.durationMs <= 0) {
        step(to);
        if (finished) finished();
        return nullptr;
    }
    auto* anim = new QVariantAnimation(owner);
    anim->setDuration(curve.durationMs);
    anim->setEasingCurve(curve.easing);
    anim->setStartValue(from);
    anim->setEndValue(to);
    QObject::connect(anim, &QVariantAnimation::valueChanged, owner, [step](const QVariant& v) { step(v); });
    if (finished) QObject::connect(anim, &QVariantAnimation::finished, owner, [finished] { finished(); });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
    return anim;
}

} // namespace qv
