#pragma once
// The channel strip's horizontal slider (pans, channel gain): continuous over a range, live values only
// while the pointer drags it, one commit on release, and no jump back while the model catches up with
// the released value. Keys and the wheel do not move it, so scrolling the strip never changes a level.
#include <QWidget>

#include <functional>

#include "shell/widgets/GrabGesture.h"

namespace qv::audioeditor {

class EditorGrabSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr double kKnob = 12;
    /// Model values this close to the shown one end a hold; further from the drag's origin they replace it.
    static constexpr double kHoldTolerance = 0.02;

    EditorGrabSlider(double lo, double hi, QWidget* parent = nullptr);

    void setRange(double lo, double hi);
    double lo() const { return lo_; }
    double hi() const { return hi_; }
    double value() const { return value_; }
    bool dragging() const { return gesture_.dragging(); }
    bool holding() const { return gesture_.holding(); }

    /// Each value while dragged.
    void setLiveHandler(std::function<void(double)> onLive) { onLive_ = std::move(onLive); }
    /// The final value, once on release.
    void setCommitHandler(std::function<void(double)> onCommit) { onCommit_ = std::move(onCommit); }

    /// A value from the model: ignored while dragging, and after a release until it agrees with the shown
    /// value or has moved away from where the drag began.
    void adopt(double x);

    /// The knob centre's x for a value, and the value at an x.
    double xForValue(double v) const;
    double valueAt(double x) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;

private:
    void moveTo(double v);

    double lo_;
    double hi_;
    double value_;
    double origin_ = 0;
    double grabOffset_ = 0;
    GrabGesture gesture_;
    std::function<void(double)> onLive_;
    std::function<void(double)> onCommit_;
};

} // namespace qv::audioeditor
