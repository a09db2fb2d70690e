/*
 * Lays out the general preferences as cards and ties each control to the place that holds its
 * value: the stored settings, the show, the view, the transport modes or the stacks. The
 * constructor runs build(), which creates the widgets, then connectActions(), which sends the
 * operator's choices out, then refresh(), which reads values in; the later two use pointers set by
 * the first. A handler does not update the pane itself: the holder's change signal calls
 * refresh(). Choices travel as indexes, so the order of their options in build() has to agree with
 * the handlers and with refresh().
 */
#include "settings/panes/GeneralPane.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "model/BoardTheme.h"
#include "model/UIPrefs.h"
#include "platform/settings/Settings.h"
#include "settings/SettingsControls.h"
#include "shell/theme/QVFonts.h"
#include "shell/widgets/SettingsCard.h"
#include "store/core/SettingKeys.h"
#include "store/core/StorePrompter.h"
#include "store/core/ViewServices.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/files/ProjectSave.h"
#include "store/files/ShowFiles.h"
#include "store/playback/Playback.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace {

QString instantPlayText(bool on) {
    return on ? QStringLiteral("ON \u2014 click a pad fires it. Arrows still move selection.")
              : QStringLiteral("OFF \u2014 click selects; Space follows the Board Space-bar setting.");
}

// Anything but stop gets the stacking text, the same split refresh() uses to pick the option, so
// the note and the selected option agree.
QString secondPressText(PadSecondPressAction action) {
    return action == PadSecondPressAction::stop
               ? QStringLiteral("Second click or hotkey stops this pad only (classic click-to-kill). Turn on Rapid "
                                "Fire or choose Stack to re-trigger without stopping.")
               : QStringLiteral("Second click or hotkey starts another copy of this pad so it can layer \u2014 same "
                                "idea as stacking any other pad. Works even in Cue mode for this pad only.");
}

QString padKeysText(bool on) {
    return on ? QStringLiteral("ON \u2014 letter/digit pad hotkeys fire the board.")
              : QStringLiteral("OFF \u2014 typing won\u2019t fire pads (safer while typing notes/search).");
}

// Keeps the order of BoardTheme::all(), since the position of a name in the list is used as the
// theme's index both when one is chosen and when the current one is shown.
QStringList themeNames() {
    QStringList names;
    for (const BoardTheme& theme : BoardTheme::all())
        names << QString::fromStdString(theme.name);
    return names;
}

} // namespace

// build() has to come first, as the other two calls dereference the widgets it makes. The change
// signals are connected last, when the pane is complete.
GeneralPane::GeneralPane(Groups groups, Settings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings), g_(groups) {
    setObjectName(QStringLiteral("generalPane"));
    build();
    connectActions();
    refresh();

    // Every value is read afresh on any change that can move one.
    connect(&g_.document, &ShowDocument::showChanged, this, &GeneralPane::refresh);
    // The dock switches need this signal: they change the view's chrome, and the transport dock
    // switch writes no setting that would report the change instead.
    connect(&g_.view, &ViewPrefs::viewChromeChanged, this, &GeneralPane::refresh);
    connect(&g_.view, &ViewPrefs::padKeyCommandsEnabledChanged, this, &GeneralPane::refresh);
    connect(&g_.playback.modes(), &TransportModes::instantPlayChanged, this, &GeneralPane::refresh);
    connect(&g_.playback.modes(), &TransportModes::padSecondPressChanged, this, &GeneralPane::refresh);
    connect(&g_.stacks, &CueStacks::stackShowModeChanged, this, &GeneralPane::refresh);
    // This also fires for settings written by the pane itself, which is how a newly chosen
    // projects folder reaches its label. Refreshing does not start a loop through the check boxes:
    // their handlers listen to clicked, which Qt does not emit for setChecked().
    connect(&settings_, &Settings::changed, this, &GeneralPane::refresh);
}

// Creates and places the widgets without reading stored values. Labels made with an empty string,
// such as the folder name and the notes on the play switches, get their text from refresh().
void GeneralPane::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* column = new SettingsColumn(this);
    outer->addWidget(column);

    auto* workspaceCard = column->add(new SettingsCard(
        QStringLiteral("Default workspace"),
        QStringLiteral("Board = free pad fire \u00b7 Stacks = sequenced cues. Use the top-bar Board / Stacks buttons "
                       "to switch live.")));
    // Index 0 is Board and index 1 is Stacks. The handler and refresh() rely on this order.
    workspace_ = workspaceCard->add(new SettingsChoice(QStringLiteral("New shows open as"),
                                                       {QStringLiteral("Board"), QStringLiteral("Stacks")},
                                                       SettingsChoice::Style::segmented));
    workspaceCard->add(settingsNote(QStringLiteral(
        "Applies to blank shows and new demos. Existing projects restore whatever was saved with that show.")));

    auto* editorCard =
        column->add(new SettingsCard(QStringLiteral("Audio Editor"), QStringLiteral("Timeline transport + delete")));
    pauseReturns_ = editorCard->add(settingsToggle(QStringLiteral("Pause returns to selection start"), editorCard));
    editorCard->add(settingsNote(QStringLiteral(
        "When on (default), Space pause in the Audio Editor parks the playhead at the timeline selection so you can "
        "rehearse the same section. Turn off to freeze the playhead where you paused.")));
    rulerSeek_ = editorCard->add(settingsToggle(QStringLiteral("Ruler click seeks while playing"), editorCard));
    editorCard->add(settingsNote(QStringLiteral(
        "When on (default), click the timeline ruler (not the tracks) while playing to jump the playhead and keep "
        "rolling. Pause / Space uses that last click.")));
    confirmDelete_ = editorCard->add(settingsToggle(QStringLiteral("Confirm before deleting a clip"), editorCard));
    editorCard->add(settingsNote(QStringLiteral(
        "When on, Delete/Backspace on a selected clip asks first. You can also turn this off from the prompt itself "
        "(\u201cDon\u2019t ask again\u201d). Range deletes (drag + Backspace) never prompt.")));

    auto* blankCard = column->add(new SettingsCard(
        QStringLiteral("New blank show"), QStringLiteral("Project placement when File \u2192 New Blank Show")));
    setupPrompt_ = blankCard->add(settingsToggle(QStringLiteral("Show project setup on new blank show"), blankCard));
    blankCard->add(settingsNote(QStringLiteral("Name, projects folder, and Contained vs Linked media. Uncheck once you "
                                               "always land in the same place \u2014 defaults still apply on Save.")));
    projectsFolder_ = settingsLabel(QString(), blankCard, true);
    projectsFolder_->setObjectName(QStringLiteral("projectsFolder"));
    blankCard->addLayout(settingsRow(QStringLiteral("Projects folder"), projectsFolder_, blankCard));
    auto* buttons = new QHBoxLayout;
    changeFolder_ = new QPushButton(QStringLiteral("Change projects folder\u2026"), blankCard);
    previewSetup_ = new QPushButton(QStringLiteral("Preview setup\u2026"), blankCard);
    for (QPushButton* b : {changeFolder_, previewSetup_}) {
        // Inside a dialog, Enter must not open the folder panel or the setup sheet by accident.
        b->setAutoDefault(false);
        b->setFont(QVFonts::system(11));
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    blankCard->addLayout(buttons);

    auto* lookCard = column->add(new SettingsCard(
        QStringLiteral("Look"),
        QStringLiteral("Theme is also on the top-bar swatch \u2014 same setting, not a second system.")));
    // The names are read once, when the pane is built; refresh() moves the selection but does not
    // rebuild the list.
    theme_ =
        lookCard->add(new SettingsChoice(QStringLiteral("Board theme"), themeNames(), SettingsChoice::Style::radio));
    lookCard->add(settingsNote(QStringLiteral("Current show + default for new blank shows.")));

    auto* dockCard = column->add(
        new SettingsCard(QStringLiteral("Transport dock"), QStringLiteral("Stop and Pause on the bottom dock")));
    dockStop_ = dockCard->add(settingsToggle(QStringLiteral("Show Stop button"), dockCard));
    dockPause_ = dockCard->add(settingsToggle(QStringLiteral("Show Pause button"), dockCard));
    dock_ = dockCard->add(settingsToggle(QStringLiteral("Show transport dock"), dockCard));
    dockCard->add(
        settingsNote(QStringLiteral("App preference (this computer). Also under View \u2192 Transport Dock Pieces.")));

    auto* playCard =
        column->add(new SettingsCard(QStringLiteral("Play behavior"), QStringLiteral("Common day-to-day toggles")));
    instantPlay_ = playCard->add(settingsToggle(QStringLiteral("Instant Play (Board)"), playCard));
    instantPlayLine_ = playCard->add(settingsNote(QString()));
    // Index 0 stacks and index 1 stops. Swapping the texts without changing the handler and
    // refresh() would set the opposite action.
    secondPress_ = playCard->add(new SettingsChoice(
        QStringLiteral("Playing pad \u00b7 second press"),
        {QStringLiteral("Stack another voice"), QStringLiteral("Stop this pad")}, SettingsChoice::Style::radio));
    secondPressLine_ = playCard->add(settingsNote(QString()));
    padKeys_ = playCard->add(settingsToggle(QStringLiteral("Pad key commands"), playCard));
    padKeysLine_ = playCard->add(settingsNote(QString()));
    showMode_ = playCard->add(settingsToggle(QStringLiteral("Stacks start in Show mode (safe)"), playCard));
    playCard->add(
        settingsNote(QStringLiteral("Show = no list editing until you opt into Edit. Remembered on this computer.")));

    auto* recoveryCard =
        column->add(new SettingsCard(QStringLiteral("Session recovery"),
                                     QStringLiteral("Working cache is always on; dated backups are the safety net")));
    // The stepper works in double, so the value is cut to a whole number for display: 10.0 reads
    // "10 recovery files".
    keep_ = new SettingsStepper(
        3, 30, 1, [](double v) { return QString::number(qint64(v)) + " recovery files"; }, recoveryCard);
    keep_->setObjectName(QStringLiteral("keepLast"));
    recoveryCard->addLayout(settingsRow(QStringLiteral("Keep last"), keep_, recoveryCard));
    // Minutes, formatted the same way: 5.0 reads "5 min". The handler stores the number as an
    // integer.
    interval_ = new SettingsStepper(
        1, 60, 1, [](double v) { return QString::number(qint64(v)) + " min"; }, recoveryCard);
    interval_->setObjectName(QStringLiteral("snapshotEvery"));
    recoveryCard->addLayout(settingsRow(QStringLiteral("Snapshot every"), interval_, recoveryCard));
    recoveryCard->add(settingsNote(
        QStringLiteral("Recovery includes Board/Stacks view. Project Save still writes the real .quorvale file.")));
}

// Wires what the operator does to whoever holds the value. It runs once, from the constructor; a
// second call would connect each handler twice, and every click would then write twice.
void GeneralPane::connectActions() {
    connect(workspace_, &SettingsChoice::chosen, this, [this](int index) {
        // The setting holds a word, not the index: 1 is saved as "stacks" and any other index as
        // "board".
        settings_.set(UIPrefs::Key::defaultWorkspaceMode, std::string(index == 1 ? "stacks" : "board"));
    });
    // The handler keeps a reference to the key, not a copy, so the key must live as long as the
    // check box. The UIPrefs keys passed below are named objects; a temporary key would leave the
    // reference dangling.
    const auto bindKey = [this](QCheckBox* box, const BoolKey& key) {
        connect(box, &QCheckBox::clicked, this, [this, &key](bool on) { settings_.set(key, on); });
    };
    bindKey(pauseReturns_, UIPrefs::Key::audioEditorPauseReturnsToSelection);
    bindKey(rulerSeek_, UIPrefs::Key::audioEditorRulerSeekWhilePlaying);
    bindKey(confirmDelete_, UIPrefs::Key::confirmMiniDawClipDelete);
    bindKey(setupPrompt_, UIPrefs::Key::showNewShowSetupPrompt);
    connect(changeFolder_, &QPushButton::clicked, this, &GeneralPane::chooseProjectsFolder);
    // Opens the sheet whether or not the setup prompt is switched on, so it can be looked at
    // without making a new show.
    connect(previewSetup_, &QPushButton::clicked, this,
            [this] { g_.files.project().openSaveProjectSheet(SaveProjectPurpose::newShow); });
    connect(theme_, &SettingsChoice::chosen, this, [this](int index) {
        const auto& themes = BoardTheme::all();
        // The sign is tested before the cast, because -1 as std::size_t is a huge number. An index
        // outside the list is ignored. What is passed on is the theme's id, the same field
        // refresh() compares with the show's themeId.
        if (index >= 0 && std::size_t(index) < themes.size())
            g_.editing.chooseDefaultTheme(themes[std::size_t(index)].id);
    });
    // The dock switches change this computer's chrome at once; Stop and Pause are also the next blank
    // show's defaults, the dock itself has none.
    const auto bindChrome = [this](QCheckBox* box, bool ViewChrome::*field, const BoolKey* defaultKey) {
        // The pointer to member picks the one flag this box controls, so three switches share a
        // handler. The default's key is optional: with nullptr only the live chrome changes.
        connect(box, &QCheckBox::clicked, this, [this, field, defaultKey](bool on) {
            // A fresh copy is taken at each click, so changing one flag keeps the others as they
            // are now, including those changed from the View menu after the pane was built.
            ViewChrome chrome = g_.view.viewChrome();
            chrome.*field = on;
            g_.view.setViewChrome(chrome);
            if (defaultKey) settings_.set(*defaultKey, on);
        });
    };
    bindChrome(dockStop_, &ViewChrome::showDockStop, &UIPrefs::Key::defaultShowDockStop);
    bindChrome(dockPause_, &ViewChrome::showDockPause, &UIPrefs::Key::defaultShowDockPause);
    bindChrome(dock_, &ViewChrome::showTransportDock, nullptr);
    // Two values change: the live mode, which the switch displays, and the default kept in the
    // settings. refresh() reads the live mode, so the switch can differ from the stored default.
    connect(instantPlay_, &QCheckBox::clicked, this, [this](bool on) {
        g_.playback.modes().setInstantPlay(on);
        settings_.set(UIPrefs::Key::defaultInstantPlay, on);
    });
    // Index 1 is "Stop this pad"; any other index stacks. The note below the choice follows
    // through padSecondPressChanged.
    connect(secondPress_, &SettingsChoice::chosen, this, [this](int index) {
        g_.playback.modes().setPadSecondPress(index == 1 ? PadSecondPressAction::stop : PadSecondPressAction::stack);
    });
    connect(padKeys_, &QCheckBox::clicked, this, [this](bool on) { g_.view.switchPadKeyCommands(on); });
    connect(showMode_, &QCheckBox::clicked, this, [this](bool on) { g_.stacks.setStackShowMode(on); });
    // Only stored: the next snapshot prunes to the new count, and the store restarts the snapshot timer on
    // a new interval.
    connect(keep_, &SettingsStepper::stepped, this,
            [this](double v) { settings_.set(setting::recoveryKeepCount, std::int64_t(v)); });
    connect(interval_, &SettingsStepper::stepped, this,
            [this](double v) { settings_.set(setting::recoveryIntervalMinutes, std::int64_t(v)); });
}

// Cancelling the panel returns no folder and leaves the setting as it was. The label is not
// touched here; storing the path makes the settings report a change, and refresh() then shows the
// new name.
void GeneralPane::chooseProjectsFolder() {
    StoreFilePanel panel;
    panel.title = "Projects folder";
    panel.directory = UIPrefs::defaultProjectsDirectory();
    panel.foldersOnly = true;
    panel.prompt = "Use This Folder";
    if (const auto folder = g_.services.prompter().openFile(panel))
        settings_.set(UIPrefs::Key::defaultProjectsDirectory, folder->string());
}

// Reads all values again whichever signal called it, so one slot can serve them all. Stored
// switches are read through UIPrefs but written by key in connectActions(); a new switch needs
// both halves, and they must name the same setting.
void GeneralPane::refresh() {
    workspace_->setCurrent(UIPrefs::defaultWorkspaceMode() == WorkspaceMode::stacks ? 1 : 0);
    setQuietly(pauseReturns_, UIPrefs::audioEditorPauseReturnsToSelection());
    setQuietly(rulerSeek_, UIPrefs::audioEditorRulerSeekWhilePlaying());
    setQuietly(confirmDelete_, UIPrefs::confirmMiniDawClipDelete());
    setQuietly(setupPrompt_, UIPrefs::showNewShowSetupPrompt());
    // Shows the last part of the path only: /media/audio/Shows reads "Shows", so two folders of
    // the same name look alike here.
    projectsFolder_->setText(QDir(QString::fromStdString(UIPrefs::projectsDirectorySetting().string())).dirName());

    // Stays -1 when the show's theme id is not in the list, so no index of another theme is
    // passed. The loop does not stop at a match; if two themes had the same id, the later one
    // would be selected.
    int themeIndex = -1;
    const auto& themes = BoardTheme::all();
    for (std::size_t i = 0; i < themes.size(); ++i)
        if (themes[i].id == g_.document.show().themeId) themeIndex = int(i);
    theme_->setCurrent(themeIndex);

    // The dock switches show the chrome in use now, not the defaults for new shows that two of
    // them also write.
    const ViewChrome& chrome = g_.view.viewChrome();
    setQuietly(dockStop_, chrome.showDockStop);
    setQuietly(dockPause_, chrome.showDockPause);
    setQuietly(dock_, chrome.showTransportDock);

    setQuietly(instantPlay_, g_.playback.modes().instantPlay());
    instantPlayLine_->setText(instantPlayText(g_.playback.modes().instantPlay()));
    // Read once, so the selected option and the note under it describe the same action.
    const PadSecondPressAction second = g_.playback.modes().padSecondPress();
    secondPress_->setCurrent(second == PadSecondPressAction::stop ? 1 : 0);
    secondPressLine_->setText(secondPressText(second));
    setQuietly(padKeys_, g_.view.padKeyCommandsEnabled());
    padKeysLine_->setText(padKeysText(g_.view.padKeyCommandsEnabled()));
    setQuietly(showMode_, g_.stacks.stackShowMode());

    // The settings hold integers and the steppers take double; counts and minutes of this size
    // convert exactly.
    keep_->setValue(double(settings_.get(setting::recoveryKeepCount)));
    interval_->setValue(double(settings_.get(setting::recoveryIntervalMinutes)));
}

} // namespace qv
