#pragma once
// The Transport & Cues pane of the settings hub: the dock's Stop and Pause buttons, multi-play, quantized
// stacking with its tempo and grid, the engine's cross-fade, auto-fade and global loop, a read-only map of
// the show keyboard, the cue-stack note, the working draft and recovery snapshots, and folder spill. It
// holds no state: every control writes the store (or, for the two recovery values, the settings) at once,
// and every change signal it reads redraws it.
#include <QString>
#include <QWidget>

#include "store/core/StoreTypes.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace qv {

class Settings;
class Playback;
class SettingsColumn;
class SettingsStepper;
class ShellState;
class ShowFiles;
class ViewPrefs;

/// The show keyboard as the pane lists it, one key a line, for the given default fade-out time and the
/// board's Space action.
QString transportKeyboardMap(double fadeOutDefault, SpaceBarAction spaceBar);

class TransportPane final : public QWidget {
    Q_OBJECT
public:
    TransportPane(Playback& playback, ViewPrefs& view, ShowFiles& files, ShellState& shell, Settings& settings,
                  QWidget* parent = nullptr);

    /// Reads every value from the store and the settings again.
    void refresh();

private:
    /// This computer's settings the pane shows and changes.
    Settings& settings_;
    void buildDockAndModes();
    void buildKeyboardAndStacks();
    void buildRecoveryAndDrop();

    Playback& playback_;
    ViewPrefs& view_;
    ShowFiles& files_;
    ShellState& shell_;

    SettingsColumn* column_ = nullptr;
    QCheckBox* dockStop_ = nullptr;
    QCheckBox* dockPause_ = nullptr;
    QCheckBox* multiPlay_ = nullptr;
    QCheckBox* quantize_ = nullptr;
    QWidget* quantizeRows_ = nullptr;
    SettingsStepper* tempo_ = nullptr;
    QComboBox* grid_ = nullptr;
    QCheckBox* crossFade_ = nullptr;
    QCheckBox* autoFade_ = nullptr;
    QCheckBox* loop_ = nullptr;
    QLabel* keyboardMap_ = nullptr;
    QLabel* recoveryNote_ = nullptr;
    SettingsStepper* interval_ = nullptr;
    SettingsStepper* keep_ = nullptr;
    QCheckBox* spill_ = nullptr;
    QLabel* spillNote_ = nullptr;
};

} // namespace qv
