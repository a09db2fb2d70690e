/*
 * Filters the application's events and turns Alt with the wheel into timeline zoom. eventFilter
 * reads the distance, wheelZoomStep decides whether the event is taken and by what factor, and
 * other events pass on.
 */
#include "audio_editor/MiniDawScrollMonitor.h"

#include "audio_editor/MiniDawEditorState.h"
#include "audio_editor/MiniDawZoom.h"

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace qv::audioeditor {

WheelZoomStep wheelZoomStep(bool alt, bool keyWindow, double delta, bool precise) {
    if (!alt || !keyWindow) return {};
    const double dy = precise ? delta * 0.12 : delta;
    // Too small a movement is still consumed, so it does not scroll the view; the negated test
    // also catches NaN.
    if (!(std::abs(dy) >= 0.2)) return {true, std::nullopt};
    // A wheel notch of 120 units arrives as 15, giving 1.01^15, about 1.16; 30 would give 1.35 and
    // is held to 1.22.
    return {true, std::clamp(std::pow(1.01, dy), 0.82, 1.22)};
}

MiniDawScrollMonitor* MiniDawScrollMonitor::install(MiniDawEditorState& state, QCoreApplication* app) {
    // Deleting the old monitor also removes its filter; two filters must not both handle the
    // wheel.
    delete state.scrollMonitor.data();
    auto* monitor = new MiniDawScrollMonitor(MiniDawZoom::of(state), app);
    app->installEventFilter(monitor);
    state.scrollMonitor = monitor;
    return monitor;
}

MiniDawScrollMonitor::MiniDawScrollMonitor(MiniDawZoom& zoom, QObject* parent) : QObject(parent), zoom_(&zoom) {}

bool MiniDawScrollMonitor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel || !zoom_) return QObject::eventFilter(watched, event);
    auto* wheel = static_cast<QWheelEvent*>(event);
    QWidget* window = QApplication::activeWindow();
    const bool precise = !wheel->pixelDelta().isNull();
    // Alt turns the wheel into a horizontal scroll; a plain vertical delta is read when nothing swapped.
    const QPoint raw = precise ? wheel->pixelDelta() : wheel->angleDelta();
    const double delta = (raw.x() != 0 ? raw.x() : raw.y()) / (precise ? 1.0 : 8.0); // eighths of a degree
    const WheelZoomStep step = wheelZoomStep(wheel->modifiers().testFlag(Qt::AltModifier), window != nullptr, delta, precise);
    if (!step.consume) return false;
    if (step.factor) {
        // `window` is not null here, since wheelZoomStep consumes nothing without an active
        // window.
        QWidget* anchor = window->childAt(window->mapFromGlobal(wheel->globalPosition().toPoint()));
        zoom_->noteZoom(*step.factor, anchor ? anchor : window);
    }
    wheel->accept();
    return true;
}

} // namespace qv::audioeditor
