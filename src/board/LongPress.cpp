/*
 * Starts a one-shot timer on a left press and runs the action if nothing stops it first; the
 * target owns this object.
 */
#include "board/LongPress.h"

#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

namespace qv {

LongPress::LongPress(QWidget* target, int holdMs, std::function<void()> action)
    : QObject(target), action_(std::move(action)) {
    timer_.setSingleShot(true);
    timer_.setInterval(holdMs);
    connect(&timer_, &QTimer::timeout, this, [this] { action_(); });
    target->installEventFilter(this);
}

void LongPress::fireNow() {
    // Without a pending hold nothing runs, so the action cannot fire twice for one press.
    if (!timer_.isActive()) return;
    timer_.stop();
    action_();
}

bool LongPress::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
            start_ = e->position();
            timer_.start();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPointF d = e->position() - start_;
        // Compares squared distances from the press point: a move of (6, 8) gives 100 and keeps
        // the hold, (8, 8) gives 128 and ends it.
        if (timer_.isActive() && d.x() * d.x() + d.y() * d.y() > 100) timer_.stop();
        break;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::Hide:
    case QEvent::Leave: timer_.stop(); break;
    default: break;
    }
    return false;
}

} // namespace qv
