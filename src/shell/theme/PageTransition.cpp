/*
 * Paints a change of page as two layers driven by one value from 0 to 1: begin() draws the leaving
 * picture itself, then leaves the painter set up for the entering page. The transition is a child
 * of the incoming widget, is found again through that link, and deletes itself when its value
 * arrives.
 */
#include "shell/theme/PageTransition.h"

#include <QPainter>
#include <QWidget>

#include "shell/theme/MotionValue.h"

namespace qv {

namespace {

void scaleAbout(QPainter& p, const QPointF& centre, double s) {
    p.translate(centre);
    p.scale(s, s);
    p.translate(-centre);
}

} // namespace

PageTransition::Look PageTransition::entering(double t, double width) {
    // Halfway on a page 800 wide: opacity 0.5, scale 0.985 + 0.015 * 0.5 = 0.9925, offset 400.
    return {t, kEnterScale + (1 - kEnterScale) * t, (1 - t) * width};
}

PageTransition::Look PageTransition::leaving(double t) { return {1 - t, 1 - (1 - kLeaveScale) * t, 0}; }

PageTransition::PageTransition(QWidget* incoming, const QPixmap& outgoing) : QObject(incoming), outgoing_(outgoing) {
    motion_ = new MotionValue(0, this, [incoming] { incoming->update(); });
    connect(motion_, &MotionValue::arrived, this, &QObject::deleteLater);
}

PageTransition* PageTransition::start(QWidget* incoming, const QPixmap& outgoing, const MotionCurve& curve) {
    // Done before the check below, so a running change ends even when the new one is not animated.
    qDeleteAll(incoming->findChildren<PageTransition*>(QString(), Qt::FindDirectChildrenOnly));
    if (!QVMotion::animationsEnabled() || curve.durationMs <= 0) return nullptr;
    auto* t = new PageTransition(incoming, outgoing);
    t->motion_->animateTo(1, curve);
    incoming->update();
    return t;
}

PageTransition* PageTransition::on(const QWidget* widget) {
    // A finished transition stays a child until deleteLater() takes effect, so just a moving one
    // counts.
    for (auto* t : widget->findChildren<PageTransition*>(QString(), Qt::FindDirectChildrenOnly))
        if (t->motion_->isMoving()) return t;
    return nullptr;
}

double PageTransition::progress() const { return motion_->value(); }

double PageTransition::begin(QPainter& p, const QWidget* widget) {
    const PageTransition* t = on(widget);
    if (!t) return 1;
    const QRectF r = widget->rect();
    const double v = t->progress();
    const Look out = leaving(v);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(out.opacity);
    scaleAbout(p, r.center(), out.scale);
    // The source rectangle is in the pixmap's own pixels, so a picture taken at a device pixel
    // ratio of 2 still fills the widget exactly.
    p.drawPixmap(r, t->outgoing_, QRectF(QPointF(0, 0), t->outgoing_.size()));
    p.restore();
    const Look in = entering(v, r.width());
    p.translate(in.offsetX, 0);
    scaleAbout(p, r.center(), in.scale);
    return in.opacity;
}

} // namespace qv
