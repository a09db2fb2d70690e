#pragma once
// A flat horizontal level fader: a track, a filled part up to the thumb and a thumb. Pressing or dragging
// anywhere on it sets the value from the pointer's position over the whole width; it has no keyboard
// or wheel control. The value shown is clamped to 0…1; the bound value is rewritten only when touched.
#include <QWidget>

#include <functional>

namespace qv {

class InstrumentVolumeFader : public QWidget {
    Q_OBJECT
public:
    explicit InstrumentVolumeFader(QWidget* parent = nullptr);

    double value() const { return value_; }
    /// Shows a value from outside (no signal).
    void setValue(double value);
    /// The value the pointer at x (in the fader's coordinates) writes.
    static double valueAt(double x, double width);
    /// Left edge of the thumb for a value.
    static double thumbX(double value, double width);

    QSize sizeHint() const override { return {80, 14}; }

signals:
    /// The operator moved the fader.
    void valueEdited(double value);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    void edit(double x);
    double value_ = 0;
};

} // namespace qv
