#include "shell/KeyboardShellHooks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "store/view/ViewPrefs.h"

namespace qv {

KeyboardShellHooks::KeyboardShellHooks(ViewPrefs& view, QWidget* window)
    : QObject(window), view_(view), window_(window) {
    qApp->installEventFilter(this);
}

KeyboardShellHooks::~KeyboardShellHooks() { qApp->removeEventFilter(this); }

bool KeyboardShellHooks::handle(ViewPrefs& view, const QKeyEvent& e) {
    if (!(e.modifiers() & Qt::ControlModifier)) return false;
    // With Shift held the same keys report their shifted symbols.
    switch (e.key()) {
    case Qt::Key_Backslash:
    case Qt::Key_Bar: view.toggleActiveStageFocus(); return true;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: view.toggleActiveLeftRail(); return true;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: view.toggleActiveRightRail(); return true;
    default: return false;
    }
}

bool KeyboardShellHooks::eventFilter(QObject* target, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
    if (!target->isWidgetType() || static_cast<QWidget*>(target)->window() != window_) return false;
    // Act on the first form of the stroke only (the override, or the press when no override came), and at
    // the widget that first receives it, not again while it travels up to the parents.
    QWidget* focus = QApplication::focusWidget();
    if (focus ? target != focus : !static_cast<QWidget*>(target)->isWindow()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyPress && pendingPress_ == key->key()) {
        pendingPress_ = 0;
        return true;
    }
    if (!handle(view_, *key)) return false;
    key->accept();
    if (type == QEvent::ShortcutOverride) pendingPress_ = key->key();
    return true;
}

} // namespace qv
