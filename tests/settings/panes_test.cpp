// The General, Stacks and Show Ops panes on a real store: each control writes its key, store value or
// show option at once (a false Boolean reads back false), and a change made elsewhere shows in the control
// without being written back.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <memory>

#include "SettingsTestSupport.h"
#include "model/UIPrefs.h"
#include "platform/settings/Settings.h"
#include "settings/SettingsControls.h"
#include "settings/panes/GeneralPane.h"
#include "settings/panes/ShowOpsPane.h"
#include "settings/panes/StacksPane.h"
#include "store/clocks/Clocks.h"
#include "store/core/SettingKeys.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/files/ProjectSave.h"
#include "store/files/ShowFiles.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"
#include "support/ShowOptionsEdit.h"

namespace qv::test {
namespace {

// Drives the three panes with simulated mouse and key input and compares the control, the
// preference key and the live store value after each step. A test asks the fixture for a pane,
// which is built off screen on the fixture's shared store, then acts on it and reads back through
// prefs() and store(). Some tests go the other way: they change the store first and expect an
// already open pane to follow. The panes are members of this derived class, so they are destroyed
// before the members of the base fixture.
class PanesTest : public SettingsFixture {
protected:
    // Takes ownership of the new pane and returns a reference to it. The argument is built before
    // reset runs, so on a second call for the same type the new pane exists briefly beside the old
    // one, and references to the old one dangle afterwards.
    template <class Pane> Pane& show(std::unique_ptr<Pane>& pane, Pane* made) {
        pane.reset(made);
        // Must be set before show(). The pane then counts as visible and gets its layout, so
        // clicks land at real positions, but no window appears on the screen.
        pane->setAttribute(Qt::WA_DontShowOnScreen);
        pane->resize(720, pane->sizeHint().height());
        pane->show();
        return *pane;
    }
    GeneralPane& general() {
        return show(general_, new GeneralPane({store().document(), store().editing(), store().files(),
                                               store().playback(), store().stacks(), store().view(), store()},
                                              Settings::standard()));
    }
    StacksPane& stacksPane() {
        return show(stacks_, new StacksPane(store().stacks(), store().view(), Settings::standard()));
    }
    ShowOpsPane& showOps() {
        return show(showOps_, new ShowOpsPane(store().document(), store().clocks(), store().stacks()));
    }
    /// The stored Boolean, nothing when absent or of another type.
    std::optional<bool> stored(const BoolKey& key) { return prefs().find(BoolKey{key.name}); }

    // Empty until a test asks for that pane. Panes of different types can be open together, which
    // the test of the shared stack mode relies on.
    std::unique_ptr<GeneralPane> general_;
    std::unique_ptr<StacksPane> stacks_;
    std::unique_ptr<ShowOpsPane> showOps_;
};

// ---- General --------------------------------------------------------------------------------------------

TEST_F(PanesTest, GeneralWithNothingStoredShowsTheDefaults) {
    GeneralPane& p = general();
    EXPECT_EQ(p.workspaceChoice()->current(), 0); // Board
    EXPECT_TRUE(p.pauseReturnsToggle()->isChecked());
    EXPECT_TRUE(p.rulerSeekToggle()->isChecked());
    EXPECT_TRUE(p.confirmDeleteToggle()->isChecked());
    EXPECT_TRUE(p.setupPromptToggle()->isChecked());
    // The label carries only the last component of the path, so it is compared with filename() and
    // not with the whole directory.
    EXPECT_EQ(p.projectsFolderLabel()->text().toStdString(), UIPrefs::defaultProjectsDirectory().filename().string());
    // The expected text is taken from the show's current theme, so the check holds whichever theme
    // a new show starts with.
    EXPECT_EQ(p.themeChoice()->option(p.themeChoice()->current())->text().toStdString(),
              store().document().theme().name);
    EXPECT_TRUE(p.instantPlayToggle()->isChecked());
    EXPECT_EQ(p.secondPressChoice()->current(), 0); // Stack another voice
    EXPECT_TRUE(p.padKeysToggle()->isChecked());
    EXPECT_TRUE(p.showModeToggle()->isChecked());
    EXPECT_EQ(p.keepStepper()->text(), "10 recovery files");
    EXPECT_EQ(p.intervalStepper()->text(), "5 min");
    savePng(p, "general");

    // The last workspace used decides when no default is stored.
    prefs().set(UIPrefs::Key::lastWorkspaceMode, std::string("stacks"));
    // The pane is already open when the key is set, so this also proves that the picker listens
    // for the change. Option 1 is Stacks.
    EXPECT_EQ(p.workspaceChoice()->current(), 1);
}

// Table test: one row for each check box, with the keys it must write and, where there is one, the
// store value it must move. A new toggle needs only a new row.
TEST_F(PanesTest, GeneralTogglesWriteTheirKeysAndStoreValuesAndReadBackOff) {
    struct Row {
        // Also the exact text of the check box, asserted before the first click, so a getter that
        // returns the wrong box stops the test.
        const char* name;
        // Holds a pointer to a GeneralPane member function, which std::function calls on the pane
        // passed to it.
        std::function<QCheckBox*(GeneralPane&)> toggle;
        std::vector<const BoolKey*> keys;    // every key the flip writes
        std::function<bool(AppStore&)> live; // the store's value, where the toggle has one
    };
    // An empty key list means that no preference is checked for the flip, as for the transport
    // dock. An empty last entry is an empty std::function, which tests as false and skips the
    // store check.
    const Row rows[] = {
        {"Pause returns to selection start",
         &GeneralPane::pauseReturnsToggle,
         {&UIPrefs::Key::audioEditorPauseReturnsToSelection},
         {}},
        {"Ruler click seeks while playing",
         &GeneralPane::rulerSeekToggle,
         {&UIPrefs::Key::audioEditorRulerSeekWhilePlaying},
         {}},
        {"Confirm before deleting a clip",
         &GeneralPane::confirmDeleteToggle,
         {&UIPrefs::Key::confirmMiniDawClipDelete},
         {}},
        {"Show project setup on new blank show",
         &GeneralPane::setupPromptToggle,
         {&UIPrefs::Key::showNewShowSetupPrompt},
         {}},
        {"Show Stop button",
         &GeneralPane::dockStopToggle,
         {&UIPrefs::Key::defaultShowDockStop},
         [](AppStore& s) { return s.view().viewChrome().showDockStop; }},
        {"Show Pause button",
         &GeneralPane::dockPauseToggle,
         {&UIPrefs::Key::defaultShowDockPause},
         [](AppStore& s) { return s.view().viewChrome().showDockPause; }},
        {"Show transport dock",
         &GeneralPane::dockToggle,
         {},
         [](AppStore& s) { return s.view().viewChrome().showTransportDock; }},
        {"Instant Play (Board)",
         &GeneralPane::instantPlayToggle,
         {&setting::instantPlay, &UIPrefs::Key::defaultInstantPlay},
         [](AppStore& s) { return s.playback().modes().instantPlay(); }},
        {"Pad key commands",
         &GeneralPane::padKeysToggle,
         {&UIPrefs::Key::padKeyCommandsEnabled},
         [](AppStore& s) { return s.view().padKeyCommandsEnabled(); }},
        {"Stacks start in Show mode (safe)",
         &GeneralPane::showModeToggle,
         {&UIPrefs::Key::stackShowMode},
         [](AppStore& s) { return s.stacks().stackShowMode(); }},
    };
    // One pane serves all the rows, so the effects add up: every row leaves its box off, and the
    // checks after the loop count on that.
    GeneralPane& p = general();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QCheckBox* box = row.toggle(p);
        ASSERT_EQ(box->text(), row.name);
        // The first click must turn the box off, so each row assumes a box that starts checked.
        // Ending on false leaves an explicit off value to read back.
        for (const bool on : {false, true, false}) {
            // mouseClick aims at the centre by default, which can miss the clickable area of a
            // check box stretched wider than its label. Eight pixels from the left edge hits the
            // indicator.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
            EXPECT_EQ(box->isChecked(), on);
            // The optional is compared with a bool, so a missing key fails even when off is
            // expected: nothing stored is not equal to a stored false.
            for (const BoolKey* key : row.keys)
                EXPECT_EQ(stored(*key), on) << key->name;
            if (row.live) {
                EXPECT_EQ(row.live(store()), on);
            }
        }
    }
    // The chrome record is stored whole with each dock flip; the dock itself has no new-show default.
    EXPECT_FALSE(UIPrefs::viewChrome().showTransportDock);
    // Reads the saved record and not the view's live one, so it proves that the flip reached the
    // preferences.
    EXPECT_FALSE(UIPrefs::viewChrome().showDockStop);
}

TEST_F(PanesTest, GeneralRedrawsFromChangesMadeElsewhereWithoutWritingBack) {
    // The pane has to exist before the changes below. Built after them, it would simply read the
    // new values and prove nothing about redrawing.
    GeneralPane& p = general();
    store().playback().modes().setInstantPlay(false);
    // The chrome is set as a whole record, so the current one is copied and a single field
    // changed. Starting from a fresh ViewChrome could alter the other fields too.
    ViewChrome chrome = store().view().viewChrome();
    chrome.showDockStop = false;
    store().view().setViewChrome(chrome);
    store().playback().modes().setPadSecondPress(PadSecondPressAction::stop);
    store().view().switchPadKeyCommands(false);
    store().stacks().setStackShowMode(false);
    prefs().set(setting::recoveryKeepCount, std::int64_t(25));
    prefs().set(UIPrefs::Key::confirmMiniDawClipDelete, false);

    EXPECT_FALSE(p.instantPlayToggle()->isChecked());
    EXPECT_EQ(p.instantPlayLine()->text(), "OFF \u2014 click selects; Space follows the Board Space-bar setting.");
    EXPECT_FALSE(p.dockStopToggle()->isChecked());
    EXPECT_EQ(p.secondPressChoice()->current(), 1);
    EXPECT_TRUE(p.secondPressLine()->text().startsWith("Second click or hotkey stops this pad only"));
    EXPECT_FALSE(p.padKeysToggle()->isChecked());
    EXPECT_EQ(p.padKeysLine()->text(), "OFF \u2014 typing won\u2019t fire pads (safer while typing notes/search).");
    EXPECT_FALSE(p.showModeToggle()->isChecked());
    EXPECT_EQ(p.keepStepper()->text(), "25 recovery files");
    EXPECT_FALSE(p.confirmDeleteToggle()->isChecked());
    // Redrawn, not written: the new-show defaults these toggles also write are untouched.
    EXPECT_EQ(stored(UIPrefs::Key::defaultInstantPlay), std::nullopt);
    // Nothing stored is the point here: a stored false would mean that the redraw had gone through
    // the same path as a click and changed the default for new shows.
    EXPECT_EQ(stored(UIPrefs::Key::defaultShowDockStop), std::nullopt);
}

TEST_F(PanesTest, GeneralPickersAndSteppersWriteTheirValues) {
    GeneralPane& p = general();
    // Default workspace: only the default, never the open show's workspace.
    const WorkspaceMode before = store().view().workspaceMode();
    // Stacks is picked first because Board is already shown with nothing stored. Going away and
    // back makes both clicks real changes.
    QTest::mouseClick(p.workspaceChoice()->option(1), Qt::LeftButton);
    EXPECT_EQ(prefs().get(UIPrefs::Key::defaultWorkspaceMode), "stacks");
    EXPECT_EQ(store().view().workspaceMode(), before);
    QTest::mouseClick(p.workspaceChoice()->option(0), Qt::LeftButton);
    EXPECT_EQ(prefs().get(UIPrefs::Key::defaultWorkspaceMode), "board");

    // Second press: the store's action, persisted by the store.
    QTest::mouseClick(p.secondPressChoice()->option(1), Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(store().playback().modes().padSecondPress(), PadSecondPressAction::stop);
    EXPECT_EQ(prefs().get(setting::padSecondPress), "stop");

    // Steppers stay within their bounds (the store follows a new interval: StoreDraft tests it).
    struct Stepper {
        // Pairs a stepper with its key and its inclusive bounds. The key is held by reference, so
        // it must name an object that outlives the loop, as the setting constants do.
        SettingsStepper* stepper;
        const IntKey& key;
        int low, high;
    };
    for (const Stepper& s : {Stepper{p.keepStepper(), setting::recoveryKeepCount, 3, 30},
                             Stepper{p.intervalStepper(), setting::recoveryIntervalMinutes, 1, 60}}) {
        SCOPED_TRACE(s.key.name);
        // Read before the click so that the check is relative: from the defaults, 10 files become
        // 11 and 5 minutes become 6.
        const std::int64_t start = prefs().get(s.key);
        QTest::mouseClick(s.stepper->upButton(), Qt::LeftButton);
        EXPECT_EQ(prefs().get(s.key), start + 1);
        // 80 steps overshoot either range, since the wider one, 1 to 60, needs at most 59. The
        // steps are direct calls and not clicks, so they go on after the button is disabled at the
        // limit.
        for (int i = 0; i < 80; ++i)
            s.stepper->stepUp();
        EXPECT_EQ(prefs().get(s.key), s.high);
        EXPECT_FALSE(s.stepper->upButton()->isEnabled());
        for (int i = 0; i < 80; ++i)
            s.stepper->stepDown();
        EXPECT_EQ(prefs().get(s.key), s.low);
    }
    // The loop left the interval at its lower bound, so the text must show that value.
    EXPECT_EQ(p.intervalStepper()->text(), "1 min");
}

TEST_F(PanesTest, GeneralThemeChangesTheShowAndTheDefaultAndMarksOnlyWhenAllowed) {
    GeneralPane& p = general();
    const auto& themes = BoardTheme::all();
    // Runs the same click with dirty marks suppressed and then allowed. Theme and default must
    // change both times; only the dirty mark may differ.
    for (const bool suppressed : {true, false}) {
        SCOPED_TRACE(suppressed ? "dirty marks suppressed" : "dirty marks allowed");
        // Each pass starts clean, so the mark found after the click can only come from that click.
        store().document().setIsDirty(false);
        store().document().setSuppressDirty(suppressed);
        // A different theme for each pass, so the second click is a real change too. The options
        // follow the order of BoardTheme::all(), and index 4 is the last of the five.
        const std::size_t pick = suppressed ? 2 : 4;
        // Taken just before the click, so the comparison below covers the theme change alone.
        const int undoDepth = store().document().undoDepth();
        QTest::mouseClick(p.themeChoice()->option(int(pick)), Qt::LeftButton, {}, QPoint(6, 6));
        EXPECT_EQ(store().document().show().themeId, themes[pick].id);
        EXPECT_EQ(prefs().get(UIPrefs::Key::defaultThemeId), themes[pick].id);
        EXPECT_EQ(store().document().isDirty(), !suppressed);
        EXPECT_EQ(store().document().undoDepth(), undoDepth); // no undo step
        EXPECT_EQ(p.themeChoice()->current(), int(pick));
        store().document().setSuppressDirty(false);
    }
    // A show whose theme is none of the five marks no option.
    store().document().editShow([](ShowSet& s) { s.themeId = "not-a-theme"; });
    // The bad id is set through the document while the pane is open, so the picker must drop its
    // earlier mark and not keep showing the last valid theme.
    EXPECT_EQ(p.themeChoice()->current(), -1);
}

TEST_F(PanesTest, GeneralProjectsFolderAndPreviewGoThroughTheStore) {
    GeneralPane& p = general();
    const std::filesystem::path chosen = rig.folder / "Shows";
    std::filesystem::create_directories(chosen);
    // The prompter takes its answers from this queue, so each must be pushed before the click that
    // asks for it. An empty optional stands for a cancelled panel.
    rig.prompter->openAnswers.push_back(std::nullopt); // cancelled: nothing stored
    QTest::mouseClick(p.changeFolderButton(), Qt::LeftButton);
    EXPECT_FALSE(prefs().find(UIPrefs::Key::defaultProjectsDirectory));
    rig.prompter->openAnswers.push_back(chosen);
    QTest::mouseClick(p.changeFolderButton(), Qt::LeftButton);
    // Two panels, because the cancelled one counts as shown. It is an ASSERT since the next lines
    // call back(), which needs a list that is not empty.
    ASSERT_EQ(rig.prompter->panelsShown.size(), 2u);
    EXPECT_TRUE(rig.prompter->panelsShown.back().foldersOnly);
    EXPECT_EQ(rig.prompter->panelsShown.back().prompt, "Use This Folder");
    // The full path is stored, while the label below shows only its last component, "Shows".
    EXPECT_EQ(prefs().get(UIPrefs::Key::defaultProjectsDirectory), chosen.string());
    EXPECT_EQ(p.projectsFolderLabel()->text(), "Shows");

    // Preview opens the new-show sheet even with the prompt off.
    QTest::mouseClick(p.setupPromptToggle(), Qt::LeftButton, {}, QPoint(8, 8));
    // Makes sure that the prompt really is off; otherwise the sheet opening below would say
    // nothing about the preview ignoring that setting.
    ASSERT_EQ(stored(UIPrefs::Key::showNewShowSetupPrompt), false);
    QTest::mouseClick(p.previewSetupButton(), Qt::LeftButton);
    EXPECT_TRUE(store().shell().isShown(ShellState::Sheet::showSaveProject));
    // Stops the test on a null model, because the next line dereferences it.
    ASSERT_TRUE(store().files().project().saveProjectModel());
    EXPECT_EQ(store().files().project().saveProjectModel()->purpose, SaveProjectPurpose::newShow);
}

// ---- Stacks ---------------------------------------------------------------------------------------------

TEST_F(PanesTest, StacksWithNothingStoredShowsTheDefaults) {
    StacksPane& p = stacksPane();
    EXPECT_EQ(p.modeChoice()->current(), 0);
    EXPECT_TRUE(p.autoNumberToggle()->isChecked());
    EXPECT_EQ(p.stepField()->text(), "1");
    EXPECT_EQ(p.listFontStepper()->text(), "12.5 pt");
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_TRUE(p.columnToggle(i)->isChecked()) << i;
    savePng(p, "stacks");
}

TEST_F(PanesTest, StacksStepFieldStoresAtLeastATenthAndIgnoresText) {
    StacksPane& p = stacksPane();
    struct Row {
        const char* typed;
        double stored;
    };
    // The rows run in order on one field and build on each other. "0" and "-3" are raised to the
    // minimum of 0.1, and "not a number" leaves the 0.1 of the row before. Reordering the rows
    // changes the expected values.
    const Row rows[] = {{"0.5", 0.5}, {"0", 0.1}, {"-3", 0.1}, {"not a number", 0.1}, {"2", 2}, {"", 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        p.stepField()->setFocus();
        // Selects the old text so that the typed characters replace it; otherwise "0.5" would be
        // added to the "1" already there.
        p.stepField()->selectAll();
        QTest::keyClicks(p.stepField(), row.typed);
        QTest::keyClick(p.stepField(), Qt::Key_Return);
        EXPECT_DOUBLE_EQ(prefs().get(setting::numberIncrement), row.stored);
        // The field is rewritten from the stored value after Return, so a typed "0" shows as 0.1.
        // QLocale supplies the decimal sign, which keeps the check valid in every locale.
        EXPECT_EQ(p.stepField()->text(), QLocale().toString(row.stored));
    }
}

TEST_F(PanesTest, StacksControlsWriteTheStoreAndItsKeys) {
    StacksPane& p = stacksPane();
    // Edit mode unlocks the stacks at once.
    QTest::mouseClick(p.modeChoice()->option(1), Qt::LeftButton, {}, QPoint(6, 6));
    // Option 1 is Edit, which the store holds as show mode being false.
    EXPECT_FALSE(store().stacks().stackShowMode());
    EXPECT_EQ(stored(UIPrefs::Key::stackShowMode), false);
    QTest::mouseClick(p.autoNumberToggle(), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(stored(UIPrefs::Key::stackAutoNumber), false);

    // The list font steps by 0.5 within 10…20.
    QTest::mouseClick(p.listFontStepper()->upButton(), Qt::LeftButton);
    // One step from the default of 12.5 gives 13.
    EXPECT_DOUBLE_EQ(store().view().stacksListFontSize(), 13);
    EXPECT_DOUBLE_EQ(prefs().get(setting::listFont), 13);
    // 30 steps of 0.5 cover 15 points, more than the whole range of 10. From 13 the top is reached
    // after 14 steps, and from 20 the bottom after 20, so the rest test the limits.
    for (int i = 0; i < 30; ++i)
        p.listFontStepper()->stepUp();
    EXPECT_DOUBLE_EQ(store().view().stacksListFontSize(), 20);
    for (int i = 0; i < 30; ++i)
        p.listFontStepper()->stepDown();
    EXPECT_DOUBLE_EQ(store().view().stacksListFontSize(), 10);
    EXPECT_EQ(p.listFontStepper()->text(), "10.0 pt");

    // Every column off: all eight keys stored off.
    const BoolKey* keys[] = {&UIPrefs::Key::stackColNumber, &UIPrefs::Key::stackColPre,      &UIPrefs::Key::stackColDur,
                             &UIPrefs::Key::stackColPost,   &UIPrefs::Key::stackColCont,     &UIPrefs::Key::stackColKey,
                             &UIPrefs::Key::stackColFlags,  &UIPrefs::Key::stackColNotesIcon};
    // The columns start checked, so one click each turns them off.
    for (std::size_t i = 0; i < 8; ++i)
        QTest::mouseClick(p.columnToggle(i), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(store().view().stackListColumns(),
              StackListColumns({false, false, false, false, false, false, false, false}));
    for (const BoolKey* key : keys)
        EXPECT_EQ(stored(*key), false) << key->name;

    // The strip height goes back to 40 and is stored.
    store().view().setStackStripHeight(90);
    // Setting the height and persisting it are separate calls, which is why the view's value and
    // the stored key are both checked after the reset.
    store().view().persistStacksChrome();
    QTest::mouseClick(p.resetStripButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(store().view().stackStripHeight(), 40);
    EXPECT_DOUBLE_EQ(prefs().get(setting::stripHeight), 40);
}

TEST_F(PanesTest, StacksAndGeneralShowTheSameModeAtOnce) {
    // Both panes stay open on one store, so a click in either must reach the other through the
    // store.
    StacksPane& s = stacksPane();
    GeneralPane& g = general();
    QTest::mouseClick(s.modeChoice()->option(1), Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_FALSE(g.showModeToggle()->isChecked());
    QTest::mouseClick(g.showModeToggle(), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(s.modeChoice()->current(), 0);
    // A column switched elsewhere shows here and is not written back.
    StackListColumns shown = store().view().stackListColumns();
    // The post column is toggle 3, counting from zero: number, pre, duration, post.
    shown.post = false;
    store().view().setStackListColumns(shown);
    EXPECT_FALSE(s.columnToggle(3)->isChecked());
    EXPECT_EQ(stored(UIPrefs::Key::stackColPost), std::nullopt);
}

// ---- Show Ops -------------------------------------------------------------------------------------------

TEST_F(PanesTest, ShowOpsWithFreshOptionsShowsTheDefaults) {
    // Seeded before the pane is built, so that it opens on default options whatever the fixture's
    // show holds.
    test::seedShowOptions(store().document(), ShowOptions{});
    ShowOpsPane& p = showOps();
    EXPECT_EQ(p.sportPicker()->currentText(), "Generic / Event");
    EXPECT_TRUE(p.spillToggle()->isChecked());
    EXPECT_EQ(p.spillModePicker()->currentText(), "Light + select + NOW");
    EXPECT_EQ(p.spillModeLine()->text(), "Also push NOW title on the hero");
    EXPECT_FALSE(p.neverStealToggle()->isChecked());
    EXPECT_FALSE(p.boardToStacksToggle()->isChecked());
    EXPECT_FALSE(p.boardToStacksToggle()->isEnabled());
    savePng(p, "showops");
}

TEST_F(PanesTest, ShowOpsSportProfilesSetTheClocksAndPeriod) {
    struct Row {
        const char* sport;
        double game;
        bool shot;
        double shotSec, rebound;
        const char* period;
    };
    // Durations are in seconds: 720 is a 12-minute game clock and 2700 is 45 minutes. Sports
    // without a shot clock must set both shot times to 0, which also clears the values left by the
    // row before. Generic comes last, so choosing it is a real change.
    const Row rows[] = {{"Basketball", 720, true, 24, 14, "1"},
                        {"Soccer", 2700, false, 0, 0, "1H"},
                        {"Football", 900, true, 40, 40, "1"},
                        {"Hockey", 1200, false, 0, 0, "1"},
                        {"Generic / Event", 900, false, 0, 0, "1"}};
    ShowOpsPane& p = showOps();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sport);
        store().document().setIsDirty(false);
        const int index = p.sportPicker()->findText(row.sport);
        // findText gives -1 for an unknown label, and the test stops there instead of selecting
        // nothing.
        ASSERT_GE(index, 0);
        p.sportPicker()->setCurrentIndex(index);
        // Qt emits activated only when a user picks an entry, not from setCurrentIndex, so the
        // test emits it by hand after the index is in place.
        emit p.sportPicker()->activated(index);
        const ShowOptions& o = store().document().showOptions();
        EXPECT_DOUBLE_EQ(o.gameClockDurationSec, row.game);
        EXPECT_EQ(o.shotClockEnabled, row.shot);
        EXPECT_DOUBLE_EQ(o.shotClockDurationSec, row.shotSec);
        EXPECT_DOUBLE_EQ(o.shotClockOffensiveReboundSec, row.rebound);
        EXPECT_EQ(o.scoreboardPeriodLabel, row.period);
        EXPECT_EQ(store().shell().statusMessage(), std::string("Sport \u00b7 ") + row.sport);
        EXPECT_TRUE(store().document().isDirty());
        // Choosing a sport sets the clock's length but must not start it.
        EXPECT_FALSE(store().clocks().gameClock().running());
    }
}

TEST_F(PanesTest, ShowOpsSpillSwitchAndModeMoveTogether) {
    ShowOpsPane& p = showOps();
    // Imitates a user's choice in the same two steps as the sport picker: set the index, then emit
    // activated.
    const auto chooseMode = [&p](const char* label) {
        const int index = p.spillModePicker()->findText(label);
        p.spillModePicker()->setCurrentIndex(index);
        emit p.spillModePicker()->activated(index);
    };
    chooseMode("Light pad");
    EXPECT_TRUE(p.spillToggle()->isChecked());
    EXPECT_EQ(p.spillModeLine()->text(), "Board pad shows Playing while voice lives");

    // Off by the switch: the mode becomes Off and the picker dims; on again gives the default mode.
    QTest::mouseClick(p.spillToggle(), Qt::LeftButton, {}, QPoint(8, 8));
    // The switch and the mode are separate fields of the options, so both directions are tested:
    // the switch must move the mode here, and the mode must move the switch further down.
    EXPECT_EQ(store().document().showOptions().stacksToBoardSpillMode, StacksToBoardSpillMode::off);
    EXPECT_FALSE(p.spillModePicker()->isEnabled());
    EXPECT_EQ(p.spillModePicker()->currentText(), "Off (stack audio only)");
    EXPECT_EQ(p.spillModeLine()->text(), "Stack fires audio; board pad stays idle");
    QTest::mouseClick(p.spillToggle(), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(p.spillModePicker()->currentText(), "Light + select + NOW");
    EXPECT_TRUE(p.spillModePicker()->isEnabled());

    // Off in the picker turns the switch off; any other mode on.
    chooseMode("Off (stack audio only)");
    EXPECT_FALSE(p.spillToggle()->isChecked());
    EXPECT_FALSE(store().document().showOptions().stacksToBoardSpillEnabled);
    chooseMode("Full mirror");
    EXPECT_TRUE(p.spillToggle()->isChecked());
    EXPECT_EQ(store().shell().statusMessage(), "Spill mode \u00b7 Full mirror");

    // The selection rule: marks the show changed, posts nothing, stays operable with the spill off.
    QTest::mouseClick(p.spillToggle(), Qt::LeftButton, {}, QPoint(8, 8));
    // Reset after the click that turns the spill off, so that the dirty mark found below belongs
    // to the selection rule alone.
    store().document().setIsDirty(false);
    // A marker text: if it is still there after the click, no message was posted.
    store().shell().setStatusMessage("before");
    ASSERT_TRUE(p.neverStealToggle()->isEnabled());
    QTest::mouseClick(p.neverStealToggle(), Qt::LeftButton, {}, QPoint(8, 8));
    // The rule is looked up in three places: the document's current options, the copy inside the
    // show, and the options stored in the preferences.
    EXPECT_TRUE(store().document().showOptions().spillNeverStealSelectionInShowMode);
    EXPECT_TRUE(store().document().show().options->spillNeverStealSelectionInShowMode);
    EXPECT_TRUE(store().document().isDirty());
    EXPECT_EQ(store().shell().statusMessage(), "before");
    EXPECT_TRUE(readStoredShowOptions(prefs().store())->spillNeverStealSelectionInShowMode);

    // The fixed rule ignores clicks.
    QTest::mouseClick(p.boardToStacksToggle(), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_FALSE(p.boardToStacksToggle()->isChecked());
}

TEST_F(PanesTest, ShowOpsRedrawsFromOptionsChangedElsewhere) {
    ShowOpsPane& p = showOps();
    // The three edits take different routes, through the clocks, the stacks and the document, and
    // the open pane must follow each of them.
    store().clocks().applySportProfile(SportProfile::hockey);
    store().stacks().setStacksSpillMode(StacksToBoardSpillMode::lightAndSelect);
    test::editShowOptions(store().document(), [](ShowOptions& o) { o.spillNeverStealSelectionInShowMode = true; });
    EXPECT_EQ(p.sportPicker()->currentText(), "Hockey");
    EXPECT_EQ(p.spillModePicker()->currentText(), "Light + select");
    EXPECT_EQ(p.spillModeLine()->text(), "Also select the pad (inspector follows)");
    EXPECT_TRUE(p.neverStealToggle()->isChecked());
}

} // namespace
} // namespace qv::test
