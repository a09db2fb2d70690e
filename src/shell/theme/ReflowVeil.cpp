/*
 * Animates a row's change of layout by painting pictures of its pieces over it. Pictures and
 * places are captured before the change, the row is changed, and the start step pairs them by key
 * with the new ones; one progress value heading from 0 to 1 then drives both place and opacity.
 * The capture has to come before the start, which discards a running veil and with it the places
 * on screen.
 */
#include "shell/theme/ReflowVeil.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

#include "shell/theme/MotionValue.h"

namespace qv {

namespace {

QRectF lerp(const QRectF& a, const QRectF& b, double t) {
    return {a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t, a.width() + (b.width() - a.width()) * t,
            a.height() + (b.height() - a.height()) * t};
}

} // namespace

ReflowVeil::ReflowVeil(QWidget* row, const QColor& ground) : QWidget(row->parentWidget()), row_(row), ground_(ground) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    motion_ = new MotionValue(0, this, [this] { update(); });
    connect(motion_, &MotionValue::arrived, this, [this] {
        if (motion_->value() < 1) return;
        // Deletion waits for the event loop, because the signal's sender is a child of this veil
        // and is still emitting.
        hide();
        deleteLater();
    });
    row_->installEventFilter(this);
    connect(row, &QObject::destroyed, this, [this] {
        hide();
        deleteLater();
    });
}

ReflowVeil* ReflowVeil::over(const QWidget* row) {
    if (!row->parentWidget()) return nullptr;
    // A veil hidden for deletion still sits among the parent's children; the visibility test keeps
    // it from being found again.
    for (auto* v : row->parentWidget()->findChildren<ReflowVeil*>(QString(), Qt::FindDirectChildrenOnly))
        if (v->row_.data() == row && v->isVisible()) return v;
    return nullptr;
}

ReflowVeil::Shots ReflowVeil::capture(QWidget* row, const std::map<std::string, QWidget*>& pieces) {
    Shots shots;
    if (const ReflowVeil* running = over(row)) {
        // Mid-way: the pieces leave from where they are drawn, with the look they are heading for.
        for (const auto& [key, p] : running->pieces_) {
            const QPixmap& pic = p.to.picture.isNull() ? p.from.picture : p.to.picture;
            if (!pic.isNull()) shots[key] = {pic, running->placeOf(key).toRect()};
        }
        return shots;
    }
    for (const auto& [key, w] : pieces)
        if (w->isVisibleTo(row)) shots[key] = {w->grab(), w->geometry()};
    return shots;
}

ReflowVeil* ReflowVeil::start(QWidget* row, const Shots& before, const std::map<std::string, QWidget*>& pieces,
                              const QColor& ground, const MotionCurve& curve) {
    if (ReflowVeil* running = over(row)) {
        running->hide();
        running->deleteLater();
    }
    if (!QVMotion::animationsEnabled() || curve.durationMs <= 0 || !row->parentWidget() || !row->window()->isVisible())
        return nullptr;
    // The pieces' new places must be settled before they are drawn there.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto* veil = new ReflowVeil(row, ground);
    // A key found only here keeps a null new picture and fades out in place; one found only among
    // the new pieces gets a null old picture and fades in.
    for (const auto& [key, shot] : before)
        veil->pieces_[key].from = shot;
    for (const auto& [key, w] : pieces)
        if (w->isVisibleTo(row)) veil->pieces_[key].to = {w->grab(), w->geometry()};
    veil->setGeometry(row->geometry());
    veil->raise();
    veil->show();
    veil->motion_->animateTo(1, curve);
    return veil;
}

QRectF ReflowVeil::placeOf(const std::string& key) const {
    const auto it = pieces_.find(key);
    if (it == pieces_.end()) return {};
    const Piece& p = it->second;
    if (p.from.picture.isNull()) return p.to.place;
    if (p.to.picture.isNull()) return p.from.place;
    // The share is not clamped, so a curve that overshoots carries the piece past its new place
    // before it settles. At 0.25, x going from 0 to 100 gives 25, with the old look at opacity
    // 0.75 and the new at 0.25.
    return lerp(p.from.place, p.to.place, motion_->value());
}

bool ReflowVeil::eventFilter(QObject* o, QEvent* e) {
    if (o == row_ && (e->type() == QEvent::Move || e->type() == QEvent::Resize)) setGeometry(row_->geometry());
    return false;
}

void ReflowVeil::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (ground_.isValid()) p.fillRect(rect(), ground_);
    const double t = std::clamp(motion_->value(), 0.0, 1.0);
    for (const auto& [key, piece] : pieces_) {
        const QRectF at = placeOf(key);
        if (!piece.from.picture.isNull()) {
            p.setOpacity(1 - t);
            // The target is in logical pixels, the source in the picture's own: at a device pixel
            // ratio of 2, a 40 by 20 piece is read from 80 by 40.
            p.drawPixmap(QRectF(at.topLeft(), piece.from.picture.deviceIndependentSize()), piece.from.picture,
                         QRectF(QPointF(0, 0), piece.from.picture.size()));
        }
        if (!piece.to.picture.isNull()) {
            p.setOpacity(t);
            p.drawPixmap(QRectF(at.topLeft(), piece.to.picture.deviceIndependentSize()), piece.to.picture,
                         QRectF(QPointF(0, 0), piece.to.picture.size()));
        }
    }
}

} // namespace qv
