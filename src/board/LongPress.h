#pragma once
// A press held still for a while on a widget (moving more than 10 points cancels it). Watches the
// widget's mouse events without taking them, so its own click handling goes on alongside.
#include <QObject>
#include <QPointF>
#include <QTimer>

#include <functional>

class QWidget;

namespace qv {

class LongPress : public QObject {
    Q_OBJECT
public:
    LongPress(QWidget* target, int holdMs, std::function<void()> action);

    /// A press is being held and the hold has not run out yet.
    bool pending() const { return timer_.isActive(); }
    /// Ends the hold now, as if its time had run out (tests).
    void fireNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer timer_;
    QPointF start_;
    std::function<void()> action_;
};

} // namespace qv
