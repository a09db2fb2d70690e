#pragma once
// The settings hub's Patch pane: live or draft patching with Apply and Discard, the house, monitor and
// send buses as rows of left/right channel pickers, the default bus for new cues and the show's patch
// presets. It edits the same patch as the Audio Patch window, through the store's patch operations.
//
// The pane keeps only the preset name being typed. It redraws from the store's change signals, once per
// turn of the event loop, under signal blockers, so a redraw never writes back; each time it is shown it
// asks for fresh device lists and completes the show's buses and maps (without saving or marking them).
#include <QWidget>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "shell/top/PatchViewContext.h"
#include "model/AudioBusId.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace qv {

class SettingsCard;
class SettingsColumn;

namespace patch {
class BusRow;
class RedrawLater;
} // namespace patch

class AudioPatchSettings final : public QWidget {
    Q_OBJECT
public:
    explicit AudioPatchSettings(const PatchViewContext& groups, QWidget* parent = nullptr);

    /// Reads every value from the store again (the change signals ask for this once per event-loop turn).
    void refresh();

    QCheckBox* liveSwitch() const { return live_; }
    QLabel* statusLine() const { return status_; }
    QLabel* summaryLine() const { return summary_; }
    /// The warning lines shown, in order.
    QStringList warnings() const;
    QPushButton* discardButton() const { return discard_; }
    QPushButton* applyButton() const { return apply_; }
    QPushButton* spreadButton() const { return spread_; }
    QPushButton* houseToMonitorButton() const { return houseToMonitor_; }
    QPushButton* monitorToHouseButton() const { return monitorToHouse_; }
    QCheckBox* everyOutputToggle() const { return everyOutput_; }
    QComboBox* defaultBusPicker() const { return defaultBus_; }
    QLineEdit* presetNameField() const { return presetName_; }
    QPushButton* savePresetButton() const { return savePreset_; }
    /// The preset rows, in stored order (each named "presetRow" with "presetName", "presetLoaded",
    /// "presetLoad" and "presetDelete" inside).
    QList<QWidget*> presetRows() const;
    patch::BusRow* row(AudioBusId bus) const;
    SettingsCard* patchCard() const { return patchCard_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildPatchCard();
    void buildBusCards();
    void buildNewCuesCard();
    void buildPresetsCard();
    /// One redraw after the current event, however many signals arrive meanwhile.
    void refreshWarnings();
    void refreshPresets();
    void savePreset();
    /// The bus tools' route copy, as a patch edit.
    void copyRoute(AudioBusId from, AudioBusId to);

    PatchViewContext groups_;
    patch::RedrawLater* redraw_ = nullptr; // a burst of store signals: one redraw

    SettingsColumn* column_ = nullptr;
    SettingsCard* patchCard_ = nullptr;
    QCheckBox* live_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* discard_ = nullptr;
    QPushButton* apply_ = nullptr;
    QLabel* summary_ = nullptr;
    QVBoxLayout* warningLines_ = nullptr;
    std::vector<std::string> warningsShown_;
    QPushButton* spread_ = nullptr;
    QPushButton* houseToMonitor_ = nullptr;
    QPushButton* monitorToHouse_ = nullptr;
    std::array<patch::BusRow*, 8> rows_{};
    QCheckBox* everyOutput_ = nullptr;
    QComboBox* defaultBus_ = nullptr;
    QLineEdit* presetName_ = nullptr;
    QPushButton* savePreset_ = nullptr;
    QVBoxLayout* presetList_ = nullptr;
    /// What the preset rows were built from: rebuilt only when a preset, its name or the marker changes.
    std::vector<std::pair<std::string, std::string>> presetsShown_;
    std::string activeShown_;
};

} // namespace qv
