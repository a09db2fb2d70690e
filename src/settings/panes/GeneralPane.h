#pragma once
// The General pane: the defaults a new blank show starts from and everyday preferences of this computer
// (new-show workspace, Audio Editor behaviour, project placement, theme, dock pieces, play behaviour,
// recovery snapshots). Each control writes the store or the settings at once; the pane holds nothing and
// redraws from the store's and the settings' change signals without writing back.
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace qv {

class Settings;
class CueStacks;
class Playback;
class SettingsChoice;
class SettingsStepper;
class ShowDocument;
class ShowEditing;
class ShowFiles;
class ViewPrefs;
class ViewServices;

class GeneralPane final : public QWidget {
    Q_OBJECT
public:
    struct Groups {
        ShowDocument& document;
        ShowEditing& editing;
        ShowFiles& files;
        Playback& playback;
        CueStacks& stacks;
        ViewPrefs& view;
        ViewServices& services;
    };
    GeneralPane(Groups groups, Settings& settings, QWidget* parent = nullptr);

    SettingsChoice* workspaceChoice() const { return workspace_; }
    QCheckBox* pauseReturnsToggle() const { return pauseReturns_; }
    QCheckBox* rulerSeekToggle() const { return rulerSeek_; }
    QCheckBox* confirmDeleteToggle() const { return confirmDelete_; }
    QCheckBox* setupPromptToggle() const { return setupPrompt_; }
    QLabel* projectsFolderLabel() const { return projectsFolder_; }
    QPushButton* changeFolderButton() const { return changeFolder_; }
    QPushButton* previewSetupButton() const { return previewSetup_; }
    SettingsChoice* themeChoice() const { return theme_; }
    QCheckBox* dockStopToggle() const { return dockStop_; }
    QCheckBox* dockPauseToggle() const { return dockPause_; }
    QCheckBox* dockToggle() const { return dock_; }
    QCheckBox* instantPlayToggle() const { return instantPlay_; }
    QLabel* instantPlayLine() const { return instantPlayLine_; }
    SettingsChoice* secondPressChoice() const { return secondPress_; }
    QLabel* secondPressLine() const { return secondPressLine_; }
    QCheckBox* padKeysToggle() const { return padKeys_; }
    QLabel* padKeysLine() const { return padKeysLine_; }
    QCheckBox* showModeToggle() const { return showMode_; }
    SettingsStepper* keepStepper() const { return keep_; }
    SettingsStepper* intervalStepper() const { return interval_; }

private:
    /// This computer's settings the pane shows and changes.
    Settings& settings_;
    void build();
    void connectActions();
    void refresh();
    void chooseProjectsFolder();

    Groups g_;
    SettingsChoice* workspace_ = nullptr;
    QCheckBox* pauseReturns_ = nullptr;
    QCheckBox* rulerSeek_ = nullptr;
    QCheckBox* confirmDelete_ = nullptr;
    QCheckBox* setupPrompt_ = nullptr;
    QLabel* projectsFolder_ = nullptr;
    QPushButton* changeFolder_ = nullptr;
    QPushButton* previewSetup_ = nullptr;
    SettingsChoice* theme_ = nullptr;
    QCheckBox* dockStop_ = nullptr;
    QCheckBox* dockPause_ = nullptr;
    QCheckBox* dock_ = nullptr;
    QCheckBox* instantPlay_ = nullptr;
    QLabel* instantPlayLine_ = nullptr;
    SettingsChoice* secondPress_ = nullptr;
    QLabel* secondPressLine_ = nullptr;
    QCheckBox* padKeys_ = nullptr;
    QLabel* padKeysLine_ = nullptr;
    QCheckBox* showMode_ = nullptr;
    SettingsStepper* keep_ = nullptr;
    SettingsStepper* interval_ = nullptr;
};

} // namespace qv
