#include "shell/theme/RevealVeil.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "shell/theme/MotionValue.h"

namespace qv {

RevealVeil::RevealVeil(QWidget* target, bool entering, bool slide, const QColor& ground, std::function<void()> done)
    : QWidget(target->parentWidget()), target_(target), entering_(entering), slide_(slide), ground_(ground),
      done_(std::move(done)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    motion_ = new MotionValue(0, this, [this] {
        update();
        foldTarget();
    });
    connect(motion_, &MotionValue::arrived, this, &RevealVeil::finish);
    target_->installEventFilter(this);
    connect(target, &QObject::destroyed, this, [this] {
        done_ = nullptr; // what it would do was for the widget
        hide();
        deleteLater();
    });
}

RevealVeil* RevealVeil::over(const QWidget* target) {
    if (!target->parentWidget()) return nullptr;
    for (auto* v : target->parentWidget()->findChildren<RevealVeil*>(QString(), Qt::FindDirectChildrenOnly))
        if (v->target_.data() == target && v->done_ != nullptr) return v;
    return nullptr;
}

RevealVeil* RevealVeil::start(QWidget* target, bool entering, const QColor& ground, const MotionCurve& curve,
                              std::function<void()> done, bool fold) {
    if (!done) done = [] {};
    // A reveal running now: the new one starts from its picture as it stands (in place once entered).
    double from = 0;
    if (RevealVeil* running = over(target)) {
        const double shown = opacityAt(running->entering_, running->progress());
        from = entering ? shown : 1 - shown;
        running->done_ = nullptr; // the new veil decides what happens to the widget
        running->deleteLater();
        running->hide();
        if (running->fold_) target->setMaximumHeight(QWIDGETSIZE_MAX); // its picture is taken whole
    }
    if (!QVMotion::animationsEnabled() || curve.durationMs <= 0 || !target->parentWidget() ||
        !target->window()->isVisible()) {
        done();
        return nullptr;
    }
    // The widget's place must be settled before its picture is taken.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto* veil = new RevealVeil(target, entering, true, ground, std::move(done));
    veil->fold_ = fold;
    veil->natural_ = target->height();
    veil->begin(target->grab(), from, curve);
    return veil;
}

RevealVeil* RevealVeil::crossFade(QWidget* target, const QPixmap& before, const MotionCurve& curve) {
    QPixmap shown = before;
    if (RevealVeil* running = over(target)) {
        if (running->slide_) return nullptr; // a reveal in progress is left to finish
        // What is on screen leaves: the widget with the running fade's picture over it as it stands.
        if (!shown.isNull()) {
            QPainter p(&shown);
            p.setOpacity(std::clamp(opacityAt(false, running->progress()), 0.0, 1.0));
            p.drawPixmap(0, 0, running->picture_);
        }
        running->done_ = nullptr;
        running->deleteLater();
        running->hide();
    }
    if (!QVMotion::animationsEnabled() || curve.durationMs <= 0 || !target->parentWidget() ||
        !target->window()->isVisible() || shown.isNull())
        return nullptr;
    auto* veil = new RevealVeil(target, false, false, QColor(), [] {});
    veil->begin(shown, 0, curve);
    return veil;
}

void RevealVeil::begin(const QPixmap& picture, double from, const MotionCurve& curve) {
    picture_ = picture;
    setGeometry(target_->geometry());
    raise();
    show();
    motion_->jumpTo(from);
    motion_->animateTo(1, curve);
}

double RevealVeil::progress() const { return motion_->value(); }

void RevealVeil::foldTarget() {
    // A replaced veil (no `done` left) no longer owns the widget's height.
    if (!fold_ || !done_ || !target_) return;
    if (motion_->value() >= 1) {
        target_->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    const double shown = std::clamp(opacityAt(entering_, progress()), 0.0, 1.0);
    target_->setMaximumHeight(int(std::ceil(natural_ * shown)));
}

void RevealVeil::finish() {
    if (motion_->value() < 1 || !target_) return;
    foldTarget();
    target_->removeEventFilter(this);
    auto done = std::move(done_);
    done_ = nullptr;
    hide();
    deleteLater();
    if (done) done();
}

bool RevealVeil::eventFilter(QObject* o, QEvent* e) {
    if (o == target_ && (e->type() == QEvent::Move || e->type() == QEvent::Resize)) setGeometry(target_->geometry());
    return false;
}

void RevealVeil::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (ground_.isValid()) p.fillRect(rect(), ground_);
    const double t = progress();
    p.setOpacity(std::clamp(opacityAt(entering_, t), 0.0, 1.0));
    // Folding, the veil shrinks with the widget and the picture keeps its whole height.
    p.drawPixmap(QPointF(0, -liftAt(t) * (fold_ ? natural_ : height())), picture_);
}

} // namespace qv
