#pragma once
// A pointer event at height y in the middle of a fader (or any widget that reads only y), sent straight
// to it: a press and a move hold the button, a release lets it go.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace qv::test {

inline void faderPointer(QWidget& w, QEvent::Type type, double y, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF at(w.width() / 2.0, y);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, at, w.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held, {});
    QApplication::sendEvent(&w, &e);
}

} // namespace qv::test
