#include "shell/WheelFocusRule.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>

namespace qv {

namespace {

/// The part of a focus policy by which the wheel alone focuses a widget.
constexpr int kWheelOnly = Qt::WheelFocus & ~Qt::StrongFocus;

class WheelFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Polish) {
            // Qt focuses spin boxes and combo boxes on a wheel turn before anyone sees the turn; without
            // that, the focus stays a click or a Tab away.
            if (WheelFocusRule::governs(w) && (w->focusPolicy() & kWheelOnly))
                w->setFocusPolicy(Qt::FocusPolicy(w->focusPolicy() & ~kWheelOnly));
        } else if (event->type() == QEvent::Wheel && WheelFocusRule::governs(w) && !w->hasFocus()) {
            // Ignored and filtered: Qt hands the turn on to the parent, the pane that scrolls.
            event->ignore();
            return true;
        }
        return false;
    }
};

QPointer<WheelFilter>& installed() {
    static QPointer<WheelFilter> filter;
    return filter;
}

} // namespace

void WheelFocusRule::install() {
    if (installed() || !qApp) return;
    installed() = new WheelFilter(qApp);
    qApp->installEventFilter(installed());
}

bool WheelFocusRule::isInstalled() { return !installed().isNull(); }

bool WheelFocusRule::governs(const QWidget* widget) {
    if (qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)) return true;
    return qobject_cast<const QAbstractSlider*>(widget) && !qobject_cast<const QScrollBar*>(widget);
}

} // namespace qv
