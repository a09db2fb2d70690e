#pragma once
// Small pieces shared by the board's views: labels in the shell's fonts and colours, and the capsule
// chip look of the mode pills and the dock's chips.
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QMenu>
#include <QString>
#include <QWidget>

#include <optional>
#include <string>

#include "model/WaveformPeaks.h"

namespace qv {

class AppStore;
class QVButton;
class RealWaveformView;

namespace board {

inline QString qs(const std::string& s) { return QString::fromStdString(s); }

/// A label in `font` and `color` that draws nothing behind itself.
QLabel* makeLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent);
/// Sets the label's text colour (no repaint when unchanged).
void setLabelColor(QLabel* label, const QColor& color);

/// The capsule chip: `text` in `font` on elevated, black on the accent while lit.
QVButton* makeChip(const QString& text, const QFont& font, const QMargins& padding, QWidget* parent);
/// Lights the chip (checked look) without firing its handlers.
void setChipLit(QVButton* chip, bool lit);

/// Clips `widget` to a rounded rectangle of `radius` and strokes its edge 1 point in `border` (an
/// overlay that takes no mouse events); follows the widget's size.
void roundAndOutline(QWidget* widget, double radius, const QColor& border);

/// The item that opens the settings on the workspace in front ("Board Settings…" or "Stacks Settings…").
void addWorkspaceSettingsItem(QMenu* menu, AppStore& store);

/// The inputs of a waveform view that change while the board runs. Applied only where they differ, so
/// an unchanged waveform is not redrawn.
struct WaveInputs {
    WaveformPeaksPtr peaks;
    double progress = 0;
    std::optional<double> markIn, markOut;
    friend bool operator==(const WaveInputs&, const WaveInputs&) = default;
};
void applyWave(RealWaveformView* view, WaveInputs& shown, const WaveInputs& next);

/// A filled circle of `diameter` in a colour that can change.
class Dot : public QWidget {
public:
    Dot(double diameter, QWidget* parent);
    void setColor(const QColor& c);
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
};

} // namespace board
} // namespace qv
