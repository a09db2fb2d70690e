#pragma once
// The shell's splitter: a 6-point strip that resizes a neighbouring panel by dragging. The arithmetic
// lives in SizeDragCoordinator (no widgets), the pointer handling in SizeDragHandle. A drag ends on
// mouse release and also when the strip loses the pointer grab, the focus or its window's activation, or
// is hidden, so the owner's "dragging" state (which pauses the meters) never stays on.
#include <QWidget>

#include <functional>

namespace qv {

/// Turns pointer movement into quantised, clamped sizes. The size is read and written through the
/// binding, so the owner decides where the moving size lives.
class SizeDragCoordinator {
public:
    struct Binding {
        std::function<double()> read;
        std::function<void(double)> write;
    };

    /// true: movement right (or down) grows the size.
    bool growPositive = true;
    double lower = 0;
    double upper = 1e9;
    double step = 1;
    Binding size;
    /// Called with true when a drag starts and false when it ends.
    std::function<void(bool)> onDragging;
    /// Called once after a drag ends, after onDragging(false).
    std::function<void()> onEnded;

    void beginDrag();
    /// Pointer movement since the previous event along the handle's axis.
    void drag(double delta);
    void endDrag();
    bool dragging() const { return dragging_; }

    /// The size written for a drag of `accum` from `start` (clamped, then quantised to the step, halves
    /// away from zero). Pure; the step is taken as at least 0.5.
    static double sizeFor(double start, double accum, double lower, double upper, double step);

private:
    double startSize_ = 0;
    double accum_ = 0;
    bool dragging_ = false;
};

class SizeDragHandle : public QWidget {
    Q_OBJECT
public:
    enum class Axis { horizontal, vertical };

    SizeDragHandle(Axis axis, bool growPositive, QWidget* parent = nullptr);

    Axis axis() const { return axis_; }
    SizeDragCoordinator& coordinator() { return coordinator_; }
    bool isDragActive() const { return coordinator_.dragging(); }
    bool isHover() const { return hover_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    void hideEvent(QHideEvent*) override;
    void changeEvent(QEvent*) override;
    bool event(QEvent*) override;

private:
    void finishDrag();

    Axis axis_;
    SizeDragCoordinator coordinator_;
    bool hover_ = false;
    double lastPos_ = 0;
};

} // namespace qv
