#pragma once
// The waveform studio's bottom tools: in the markers mode the marks' fine blocks and quick marks, in the
// fades mode the fade sliders, the six curve shapes and the fade presets. Each writes the studio's copy
// and pushes it (WaveformStudioModel).
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "model/CueEffects.h"
#include "shell/theme/QVChrome.h"

class QAbstractButton;
class QLabel;
class QSlider;

namespace qv {

class WaveformStudioModel;

/// The studio's bordered buttons on its dark panels.
QString studioButtonSheet(const QColor& textColor = QVChrome::text);

namespace studio_tools {

/// The curve shapes in the order they are offered, with their labels.
struct ShapeChoice {
    CueEffects::FadeShape shape;
    const char* label;
};
inline constexpr std::array<ShapeChoice, 6> kShapes{{{CueEffects::FadeShape::linear, "Linear"},
                                                     {CueEffects::FadeShape::equalPower, "Equal power"},
                                                     {CueEffects::FadeShape::easeIn, "Ease in"},
                                                     {CueEffects::FadeShape::easeOut, "Ease out"},
                                                     {CueEffects::FadeShape::sCurve, "S-curve"},
                                                     {CueEffects::FadeShape::exponential, "Exponential"}}};

/// A fade preset: the two lengths; "Clear" also drops the envelope.
struct Preset {
    const char* label;
    double fadeIn;
    double fadeOut;
    bool clear;
};
inline constexpr std::array<Preset, 8> kPresets{{{"Clear", 0, 0, true},
                                                 {"0.1s both", 0.1, 0.1, false},
                                                 {"0.5s both", 0.5, 0.5, false},
                                                 {"1s both", 1, 1, false},
                                                 {"2s both", 2, 2, false},
                                                 {"Long 4s", 4, 4, false},
                                                 {"In only 0.5", 0.5, 0, false},
                                                 {"Out only 0.5", 0, 0.5, false}}};

/// The fine block's steps: its label (with a true minus sign) and the signed step.
struct Step {
    const char* label;
    double seconds;
};
inline constexpr std::array<Step, 4> kSteps{{{"\u22120.1", -0.1}, {"\u22120.01", -0.01}, {"+0.01", 0.01}, {"+0.1", 0.1}}};
/// A step from `value`: held within 0…max.
double stepped(double value, double step, double max);

/// The fade sliders' reach, seconds.
inline constexpr double kFadeSliderMax = 8;

} // namespace studio_tools

/// One time value: title, "m:ss.ss", four step buttons and a slider over 0…max.
class StudioFineBlock final : public QWidget {
    Q_OBJECT
public:
    StudioFineBlock(const QString& title, std::function<double()> get, std::function<void(double)> set,
                    std::function<double()> max, const QColor& tint, QWidget* parent = nullptr);
    void refresh();
    QAbstractButton* stepButton(int index) const { return steps_[std::size_t(index)]; }
    QSlider* slider() const { return slider_; }
    QString valueText() const;

private:
    std::function<double()> get_;
    std::function<void(double)> set_;
    std::function<double()> max_;
    QLabel* value_;
    std::array<QAbstractButton*, 4> steps_{};
    QSlider* slider_;
};

/// One fade time: label, a slider over 0…8 s and "%.2fs".
class StudioFadeRow final : public QWidget {
    Q_OBJECT
public:
    StudioFadeRow(const QString& label, std::function<double()> get, std::function<void(double)> set,
                  const QColor& tint, QWidget* parent = nullptr);
    void refresh();
    QSlider* slider() const { return slider_; }
    QString valueText() const;

private:
    std::function<double()> get_;
    std::function<void(double)> set_;
    QSlider* slider_;
    QLabel* value_;
};

/// The markers mode's panel.
class StudioMarksTools final : public QWidget {
    Q_OBJECT
public:
    explicit StudioMarksTools(WaveformStudioModel& model, QWidget* parent = nullptr);
    void refresh();
    StudioFineBlock* markIn() const { return markIn_; }
    StudioFineBlock* markOut() const { return markOut_; }
    /// "Reset full file", "Zero in", "Snap out to end", "Nudge in −10ms", "Nudge out +10ms".
    QAbstractButton* quickMark(int index) const { return quick_[std::size_t(index)]; }

private:
    WaveformStudioModel& model_;
    StudioFineBlock* markIn_;
    StudioFineBlock* markOut_;
    std::array<QAbstractButton*, 5> quick_{};
};

/// The fades mode's panel.
class StudioFadesTools final : public QWidget {
    Q_OBJECT
public:
    explicit StudioFadesTools(WaveformStudioModel& model, QWidget* parent = nullptr);
    void refresh();
    StudioFadeRow* fadeIn() const { return fadeIn_; }
    StudioFadeRow* fadeOut() const { return fadeOut_; }
    QAbstractButton* shapeButton(int index) const { return shapes_[std::size_t(index)]; }
    QAbstractButton* presetButton(int index) const { return presets_[std::size_t(index)]; }
    /// The envelope's point count as shown ("" while the pad has no envelope).
    QString pointCountText() const;

private:
    WaveformStudioModel& model_;
    StudioFadeRow* fadeIn_;
    StudioFadeRow* fadeOut_;
    std::array<QAbstractButton*, 6> shapes_{};
    std::array<QAbstractButton*, 8> presets_{};
    QLabel* points_;
};

} // namespace qv
