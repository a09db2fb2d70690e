#pragma once
// The Stacks pane: this computer's preferences for the cue-stack workspace (Show or Edit mode, automatic
// cue numbers and their step, the cue list's text size and columns, the tool strip's height). Each control
// writes the store or the settings at once; the pane redraws from their change signals without writing
// back.
#include <QWidget>

#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qv {

class Settings;
class CueStacks;
class SettingsChoice;
class SettingsStepper;
class ViewPrefs;

class StacksPane final : public QWidget {
    Q_OBJECT
public:
    StacksPane(CueStacks& stacks, ViewPrefs& view, Settings& settings, QWidget* parent = nullptr);

    SettingsChoice* modeChoice() const { return mode_; }
    QCheckBox* autoNumberToggle() const { return autoNumber_; }
    QLineEdit* stepField() const { return step_; }
    SettingsStepper* listFontStepper() const { return listFont_; }
    /// In card order: cue number, pre-wait, duration, post-wait, continue mode, hotkey, flag, notes.
    QCheckBox* columnToggle(std::size_t index) const { return columns_.at(index); }
    QPushButton* resetStripButton() const { return resetStrip_; }

private:
    /// This computer's settings the pane shows and changes.
    Settings& settings_;
    void build();
    void refresh();
    void commitStep();

    CueStacks& stacks_;
    ViewPrefs& view_;
    SettingsChoice* mode_ = nullptr;
    QCheckBox* autoNumber_ = nullptr;
    QLineEdit* step_ = nullptr;
    SettingsStepper* listFont_ = nullptr;
    std::array<QCheckBox*, 8> columns_{};
    QPushButton* resetStrip_ = nullptr;
};

} // namespace qv
