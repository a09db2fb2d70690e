#pragma once
// The settings hub's Devices pane: the house and monitor output devices, monitor mode, the sample rate and
// buffer, the recording input, the patch's health warnings, and device refresh, the patch page and a hard
// stop. It keeps no state: every redraw reads the store and the sound's device lists (coalesced to one per
// event-loop turn), every choice is a store operation, and the device, rate and buffer choices apply at
// once, drafts included. When shown it asks for a fresh device list and health check.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace qv::patch {
class RedrawLater;
}

namespace qv {

class AudioPatch;
class Playback;
class SettingsCard;
class ShellState;
class ShowDocument;
class ViewServices;

class AudioDevicesSettings final : public QWidget {
    Q_OBJECT
public:
    /// `services` gives the device lists and the command path (monitor mode, stop all).
    AudioDevicesSettings(AudioPatch& patch, ShowDocument& document, Playback& playback, ShellState& shell,
                         ViewServices& services, QWidget* parent = nullptr);

    QComboBox* housePicker() const { return house_; }
    QComboBox* monitorPicker() const { return monitor_; }
    QComboBox* ratePicker() const { return rate_; }
    QComboBox* bufferPicker() const { return buffer_; }
    QComboBox* inputPicker() const { return input_; }
    QCheckBox* monitorModeToggle() const { return monitorMode_; }
    QLabel* houseDetail() const { return houseDetail_; }
    QLabel* monitorDetail() const { return monitorDetail_; }
    QLabel* monitorModeNote() const { return monitorModeNote_; }
    QLabel* engineRateLine() const { return engineRate_; }
    QLabel* statusLine() const { return statusLine_; }
    /// Hidden while there are no warnings.
    SettingsCard* checkCard() const { return check_; }
    QPushButton* refreshButton() const { return refresh_; }
    QPushButton* openPatchButton() const { return openPatch_; }
    QPushButton* stopAllButton() const { return stopAll_; }

    /// Redraws every control from the store now.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshPickers();
    void refreshTiming();
    void refreshInput();
    void refreshWarnings();
    void chooseOutput(QComboBox* picker, int index);

    AudioPatch& patch_;
    ShowDocument& document_;
    Playback& playback_;
    ShellState& shell_;
    ViewServices& services_;

    QComboBox* house_ = nullptr;
    QComboBox* monitor_ = nullptr;
    QComboBox* rate_ = nullptr;
    QComboBox* buffer_ = nullptr;
    QComboBox* input_ = nullptr;
    QCheckBox* monitorMode_ = nullptr;
    QLabel* houseDetail_ = nullptr;
    QLabel* monitorDetail_ = nullptr;
    QLabel* monitorModeNote_ = nullptr;
    QLabel* engineRate_ = nullptr;
    QLabel* statusLine_ = nullptr;
    SettingsCard* check_ = nullptr;
    QWidget* warnings_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QPushButton* openPatch_ = nullptr;
    QPushButton* stopAll_ = nullptr;
    patch::RedrawLater* redraw_ = nullptr; // the device lists publish several changes at once: one redraw
};

} // namespace qv
