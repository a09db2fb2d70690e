/*
 * Raises the operator's windows above stage outputs by switching the stay-on-top hint on their
 * native handles. Showing or hiding an output re-evaluates the visible registered windows, while
 * showing or activating another window re-evaluates that one alone. The output mark is a dynamic
 * property on the widget, and the window activated last is held weakly as a fallback for
 * operatorWindow().
 */
#include "shell/frame/WindowStacking.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "shell/frame/AppWindowPlacement.h"

namespace qv {

namespace {

constexpr const char* kStageOutputProperty = "quorvales.stageOutput";

QPointer<QWidget>& lastOperatorWindow() {
    static QPointer<QWidget> window;
    return window;
}

// Goes by the frame's centre, so a window straddling two screens counts on one; a centre on no
// screen falls back to the widget's own screen.
QScreen* screenOf(const QWidget* w) {
    if (QScreen* under = QGuiApplication::screenAt(w->frameGeometry().center())) return under;
    return w->screen();
}

bool staysOnTop(const QWidget* w) { return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

bool isOperatorWindow(const QWidget* w) {
    return w && w->isWindow() && !WindowStacking::isStageOutput(w) && w != AppWindowPlacement::showWindow();
}

/// A stage output that stays on top shows on `screen`.
bool outputOnTopOn(const QScreen* screen) {
    for (const QWidget* w : AppWindowPlacement::registeredWindows())
        if (WindowStacking::isStageOutput(w) && w->isVisible() && !w->isMinimized() && staysOnTop(w) &&
            screenOf(w) == screen)
            return true;
    return false;
}

void keepEveryOperatorWindowAbove() {
    for (QWidget* w : AppWindowPlacement::registeredWindows())
        if (w->isVisible()) WindowStacking::keepAboveStageOutputs(w);
}

} // namespace

void WindowStacking::markStageOutput(QWidget* window) {
    if (window) window->setProperty(kStageOutputProperty, true);
}

bool WindowStacking::isStageOutput(const QWidget* window) {
    return window && window->property(kStageOutputProperty).toBool();
}

QWidget* WindowStacking::operatorWindow() {
    QWidget* active = QApplication::activeWindow();
    if (active && !isStageOutput(active)) return active;
    if (QWidget* last = lastOperatorWindow(); last && last->isVisible()) return last;
    QWidget* main = AppWindowPlacement::showWindow();
    return main && main->isVisible() ? main : nullptr;
}

void WindowStacking::keepAboveStageOutputs(QWidget* window) {
    if (!isOperatorWindow(window)) return;
    QWindow* handle = window->windowHandle();
    if (!handle) return;
    // On the window itself, not the widget: a widget's new flags would take it off the screen and back.
    const bool above = staysOnTop(window) || outputOnTopOn(screenOf(window));
    // `above` starts from the widget's flags, which setFlag() on the handle leaves alone: once no
    // output is on top, a window without the hint of its own loses it here and one created with it
    // keeps it.
    if (handle->flags().testFlag(Qt::WindowStaysOnTopHint) != above) handle->setFlag(Qt::WindowStaysOnTopHint, above);
}

void WindowStacking::windowShowing(QWidget* window) {
    if (isStageOutput(window)) {
        keepEveryOperatorWindowAbove();
        return;
    }
    keepAboveStageOutputs(window);
}

void WindowStacking::windowHidden(QWidget* window) {
    // A hide event arrives after the widget stops being visible, so outputOnTopOn() no longer
    // counts this output.
    if (isStageOutput(window)) keepEveryOperatorWindowAbove();
}

void WindowStacking::windowActivated(QWidget* window) {
    // Returning early keeps the previous operator window on record for operatorWindow().
    if (isStageOutput(window)) return;
    lastOperatorWindow() = window;
    keepAboveStageOutputs(window);
}

} // namespace qv
