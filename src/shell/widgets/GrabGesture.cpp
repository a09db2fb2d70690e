/*
 * Tracks one left-button drag through two flags that the owning control reads.
 */
#include "shell/widgets/GrabGesture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace qv {

bool GrabGesture::begin(const QMouseEvent& e, const std::function<void()>& grabbed) {
    if (e.button() != Qt::LeftButton) return false;
    // Focus leaves first, so whatever a field does on losing it precedes `grabbed`.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    if (grabbed) grabbed();
    dragging_ = true;
    // A new press drops a hold still waiting.
    holding_ = false;
    return true;
}

bool GrabGesture::ends(const QMouseEvent& e) const { return e.button() == Qt::LeftButton && dragging_; }

} // namespace qv
