#pragma once
// Small pieces the FX, MIDI and Video pages of the Cue Editor share: the whole-percent readout, muted
// captions and a labelled −/+ stepper over a bound value. Main thread only.
#include <QWidget>

#include "editors/cue/EditorBlocks.h"

class QLabel;

namespace qv {

/// The truncated hundredfold followed by "%" (0.359 → "35%"); "—%" for a value that is not a number or
/// whose hundredfold does not fit a 64-bit integer.
QString wholePercent(double fraction);
/// The same for a single-precision field, multiplied in single precision as it is stored: 0.35f reads 35%.
QString wholePercent(float fraction);

/// A muted caption that wraps, `size` points.
QLabel* tabCaption(const QString& text, double size, QWidget* parent);

/// One press of a stepper: ± `step`, held within lo…hi. A result within a billionth of a step of the
/// step grid lands on it, so tenths added up stay tenths.
double stepperStepped(double value, double lo, double hi, double step, bool up);

/// A stepper: the label (formatted by the caller from the value), then − and +. Each press writes the
/// stepped value once; a button is disabled while the value sits at its end of the range.
class TabStepper : public QWidget {
    Q_OBJECT
public:
    TabStepper(TextSource label, Binding<double> value, double lo, double hi, double step, QWidget* parent = nullptr);
    void refresh();
    QAbstractButton* button(bool up) const { return up ? up_ : down_; }
    QString labelText() const;

private:
    void press(bool up);

    TextSource labelSource_;
    Binding<double> value_;
    double lo_;
    double hi_;
    double step_;
    QLabel* label_;
    QAbstractButton* down_;
    QAbstractButton* up_;
};

} // namespace qv
