/*
 * Turns left-button drags on a thin strip into new sizes for a neighbouring panel. A press stores
 * the pointer position and has the coordinator read the starting size; each move hands over the
 * distance since the last one, and the coordinator works the size out afresh from the start plus
 * the whole sum. Releasing the button, losing the grab, focus or window activation, and hiding the
 * strip all meet in finishDrag. It does nothing when no drag is active, so several of them may
 * fire for one drag.
 */
#include "shell/SizeDragHandle.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "shell/theme/KeptPaint.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"

namespace qv {

double SizeDragCoordinator::sizeFor(double start, double accum, double lower, double upper, double step) {
    // The floor also keeps the division below from dividing by zero.
    step = std::max(step, 0.5);
    // lower must not exceed upper, or std::clamp is undefined. Start 200, accum 13 and step 5 give
    // 213 / 5 = 42.6, rounded to 43, so 215.
    const double clamped = std::clamp(start + accum, lower, upper);
    return std::round(clamped / step) * step; // std::round rounds halves away from zero
}

void SizeDragCoordinator::beginDrag() {
    startSize_ = size.read ? size.read() : 0;
    accum_ = 0;
    dragging_ = true;
    if (onDragging) onDragging(true);
}

void SizeDragCoordinator::drag(double delta) {
    if (!dragging_) return;
    // The sum keeps the unrounded movement, so slow drags count: from 200 with step 10, three
    // moves of 2 reach 206, which rounds to 210, though each alone would round back to 200.
    accum_ += growPositive ? delta : -delta;
    const double value = sizeFor(startSize_, accum_, lower, upper, step);
    const double current = size.read ? size.read() : 0;
    // Moves that stay within the same step cause no repeated write.
    if (std::abs(value - current) >= 0.25 && size.write) size.write(value);
}

void SizeDragCoordinator::endDrag() {
    if (!dragging_) return;
    // Cleared before the callbacks, so a callback that leads back here, say by hiding the strip,
    // returns at once.
    dragging_ = false;
    if (onDragging) onDragging(false);
    if (onEnded) onEnded();
}

SizeDragHandle::SizeDragHandle(Axis axis, bool growPositive, QWidget* parent) : QWidget(parent), axis_(axis) {
    coordinator_.growPositive = growPositive;
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    if (axis == Axis::horizontal) {
        setCursor(Qt::SizeHorCursor);
        setFixedWidth(QVMetrics::splitterThickness);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        setToolTip("Drag to resize sidebar");
    } else {
        setCursor(Qt::SizeVerCursor);
        setFixedHeight(QVMetrics::splitterThickness);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setToolTip("Drag to resize waveform strip");
    }
}

QSize SizeDragHandle::sizeHint() const {
    return axis_ == Axis::horizontal ? QSize(QVMetrics::splitterThickness, 40)
                                     : QSize(40, QVMetrics::splitterThickness);
}

void SizeDragHandle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double bar = QVMetrics::splitterBar;
    const QRectF r = axis_ == Axis::horizontal ? QRectF((width() - bar) / 2, 0, bar, height())
                                               : QRectF(0, (height() - bar) / 2, width(), bar);
    const QColor fill = hover_ || isDragActive() ? withAlpha(QVChrome::accent, 0.75) : QColor(255, 255, 255, 31);
    const struct {
        double x, y, w, h;
        quint64 fill; // no padding: every byte of the key is set
    } key{r.x(), r.y(), r.width(), r.height(), fill.rgba64()};
    drawKept(p, r, QByteArrayView(reinterpret_cast<const char*>(&key), sizeof key),
             [&](QPainter& q) { q.fillRect(r, fill); });
}

void SizeDragHandle::enterEvent(QEnterEvent* e) {
    hover_ = true;
    update();
    QWidget::enterEvent(e);
}

void SizeDragHandle::leaveEvent(QEvent* e) {
    hover_ = false;
    update();
    QWidget::leaveEvent(e);
}

void SizeDragHandle::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // Holding the focus is what lets focusOutEvent end the drag when another control takes it.
    setFocus(Qt::MouseFocusReason);
    // Global coordinates stay valid while the strip itself moves with the panel it resizes.
    lastPos_ = axis_ == Axis::horizontal ? e->globalPosition().x() : e->globalPosition().y();
    coordinator_.beginDrag();
    update();
}

void SizeDragHandle::mouseMoveEvent(QMouseEvent* e) {
    // Mouse tracking delivers moves with no button held, so hovering stops here.
    if (!isDragActive()) return;
    if (!(e->buttons() & Qt::LeftButton)) { // the release went elsewhere
        finishDrag();
        return;
    }
    const double pos = axis_ == Axis::horizontal ? e->globalPosition().x() : e->globalPosition().y();
    const double delta = pos - lastPos_;
    lastPos_ = pos;
    coordinator_.drag(delta);
}

void SizeDragHandle::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) finishDrag();
}

void SizeDragHandle::focusOutEvent(QFocusEvent* e) {
    finishDrag();
    QWidget::focusOutEvent(e);
}

void SizeDragHandle::hideEvent(QHideEvent* e) {
    finishDrag();
    QWidget::hideEvent(e);
}

void SizeDragHandle::changeEvent(QEvent* e) {
    // The event comes on gaining activation too, hence the second test.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow()) finishDrag();
    QWidget::changeEvent(e);
}

bool SizeDragHandle::event(QEvent* e) {
    if (e->type() == QEvent::UngrabMouse) finishDrag();
    return QWidget::event(e);
}

void SizeDragHandle::finishDrag() {
    if (!isDragActive()) return;
    coordinator_.endDrag();
    update();
}

} // namespace qv
