#pragma once
// Small pieces shared by the board's views (the themed labels and chips come from the shell).
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QMenu>
#include <QString>
#include <QWidget>

#include <optional>
#include <string>

#include "model/WaveformPeaks.h"
#include "shell/theme/ThemedWidgets.h"

namespace qv {

class QVButton;
class RealWaveformView;

namespace board {

using themed::makeChip;
using themed::makeLabel;
using themed::qs;
using themed::setChipLit;
using themed::setLabelColor;

/// Clips `widget` to a rounded rectangle of `radius` and strokes its edge 1 point in `border` (an
/// overlay that takes no mouse events); follows the widget's size.
void roundAndOutline(QWidget* widget, double radius, const QColor& border);

/// The inputs of a waveform view that change while the board runs. Applied only where they differ, so
/// an unchanged waveform is not redrawn.
struct WaveInputs {
    WaveformPeaksPtr peaks;
    double progress = 0;
    std::optional<double> markIn, markOut;
    friend bool operator==(const WaveInputs&, const WaveInputs&) = default;
};
void applyWave(RealWaveformView* view, WaveInputs& shown, const WaveInputs& next);

} // namespace board
} // namespace qv
