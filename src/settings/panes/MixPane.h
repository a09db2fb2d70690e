#pragma once
// The Mix pane of the settings hub: the analyser preference of the Full EQ views, the master level, the
// automatic mono fix of new files, the default fade times, the duck residual, and two ways on to the
// Devices and Patch panes. It holds no state: every control acts on the store at once, and a change made
// elsewhere (the master from the stage hero or a remote, a fade time from the mode strip) redraws it.
#include <QWidget>

class QCheckBox;
class QLabel;
class QSlider;

namespace qv {

class AudioPatch;
class Playback;
class SettingsColumn;
class SettingsStepper;
class ShellState;
class ViewPrefs;
class ViewServices;

class MixPane final : public QWidget {
    Q_OBJECT
public:
    MixPane(Playback& playback, ViewPrefs& view, AudioPatch& patch, ShellState& shell, ViewServices& services,
            QWidget* parent = nullptr);

    /// Reads every value from the store again.
    void refresh();

    /// The sliders' resolution: positions per unit of gain.
    static constexpr int kSliderScale = 1000;

private:
    Playback& playback_;
    ViewPrefs& view_;
    AudioPatch& patch_;
    ShellState& shell_;
    ViewServices& services_;

    SettingsColumn* column_ = nullptr;
    QCheckBox* analyzer_ = nullptr;
    QSlider* master_ = nullptr;
    QLabel* masterReadout_ = nullptr;
    QCheckBox* monoFix_ = nullptr;
    SettingsStepper* fadeIn_ = nullptr;
    SettingsStepper* fadeOut_ = nullptr;
    QSlider* duck_ = nullptr;
    QLabel* duckReadout_ = nullptr;
};

} // namespace qv
