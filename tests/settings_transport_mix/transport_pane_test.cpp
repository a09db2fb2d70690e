// The Transport & Cues pane: each switch acts on the store, the engine and the mode pills at once (pressed
// twice), the quantize rows come and go with their values kept, the keyboard map follows the fade time and
// the Space action, the recovery steppers show clamped stored values and the interval restarts the timer.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <filesystem>

#include "PaneOnPlaybackRig.h"
#include "engine/AudioEngine.h"
#include "model/UIPrefs.h"
#include "platform/settings/Settings.h"
#include "settings/PaneTestSupport.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsParts.h"
#include "settings/panes/MixPane.h"
#include "settings/panes/TransportPane.h"
#include "store/core/SettingKeys.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "store/persistence/ProjectDraft.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"
#include "support/LitPills.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// Checks the Transport pane against the places its values end up: the playback modes, the engine,
// the view preferences, the settings store and the snapshot files on disk. Tests call open() and
// then press controls by object name or change a value behind the pane, and read both sides
// afterwards. Time comes from the rig's manual clock, so the recovery timer fires only when a test
// advances it. Snapshot files must be waited for with waitForWrites() before snapshots() counts
// them.
struct TransportPaneTest : PaneOnPlaybackRig {
    TransportPane& open() {
        return showPane(new TransportPane(s->playback(), s->view(), s->files(), s->shell(), Settings::standard()));
    }
    bool lit(const char* pill) const { return litByName(s->playback().modes(), pill); }
    QString text(const QString& name) const { return control<QLabel>(name)->text(); }
    QString stepperText(const QString& name) const { return control<SettingsStepper>(name)->text(); }
    // Counts the recovery files whose name holds the reason between a dash and a dot, so "timer"
    // matches "-timer." and a manual snapshot isn't counted with it.
    int snapshots(const std::string& reason) const {
        int n = 0;
        // Iterating a folder that doesn't exist would throw. No folder simply means no snapshots
        // yet.
        if (!fs::exists(ProjectDraft::recoveryDir())) return 0;
        for (const auto& e : fs::directory_iterator(ProjectDraft::recoveryDir()))
            if (e.path().filename().string().find("-" + reason + ".") != std::string::npos) ++n;
        return n;
    }
};

TEST_F(TransportPaneTest, ShowsItsSixCardsAndTheDefaultKeyboardMap) {
    open();
    EXPECT_EQ(cardTitles(*pane), (QStringList{"Stop & Pause dock buttons", "Stacking & modes", "Keyboard map",
                                              "Cue stacks", "Working cache & recovery", "Folder & multi-file drop"}));
    const QStringList lines = text("keyboardMap").split('\n');
    // Asserted, not just expected, because the lines are indexed up to 11 below.
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[0], "Esc → Fade stop (default 1.0s)");
    EXPECT_EQ(lines[1], "Shift+Esc → Hard stop all");
    EXPECT_EQ(lines[3], "Space (Board) → Stack selected cue  [Board Settings]");
    EXPECT_EQ(lines[11], "Ctrl+\\ stage focus · Ctrl+[ / Ctrl+] rails");
    // isHidden() asks about the rows' own hidden flag, so the answer doesn't depend on whether the
    // widgets around them are on screen.
    EXPECT_TRUE(control<QWidget>("quantizeRows")->isHidden());
    EXPECT_EQ(stepperText("recoveryInterval"), "5 min");
    EXPECT_EQ(stepperText("recoveryKeep"), "10 files");
    savePng("transport_pane");
    click("quantizeStack");
    savePng("transport_pane_quantize");
}

TEST_F(TransportPaneTest, KeyboardMapFollowsTheFadeTimeAndTheSpaceAction) {
    open();
    // Both values change while the pane is open, so the map has to be redrawn from the modes' news
    // and not just built once.
    s->playback().modes().setSpaceBarAction(SpaceBarAction::pause);
    s->playback().modes().setFadeDefault(false, 2.5);
    const QStringList lines = text("keyboardMap").split('\n');
    EXPECT_EQ(lines[0], "Esc → Fade stop (default 2.5s)");
    EXPECT_EQ(lines[3], "Space (Board) → Pause / resume  [Board Settings]");
    // The map is joined from lines; a trailing newline would show as an empty line and break the
    // split count of 12.
    EXPECT_FALSE(text("keyboardMap").endsWith('\n'));
}

TEST_F(TransportPaneTest, SwitchesActAtOncePressedTwice) {
    // One switch, with a reader for the value it owns. The reader asks the store or engine and
    // never the check box, so a box that flips without acting fails. A null pill name means that
    // side has no pill to check.
    struct Row {
        const char* control;
        std::function<bool()> live;
        const char* pillOn;  // lit while on (or nothing)
        const char* pillOff; // lit while off (or nothing)
    };
    AudioEngine& e = s->engine();
    const std::vector<Row> rows{
        {"showDockStop", [&] { return s->view().viewChrome().showDockStop; }, nullptr, nullptr},
        {"showDockPause", [&] { return s->view().viewChrome().showDockPause; }, nullptr, nullptr},
        {"multiPlay", [&] { return s->playback().modes().multiPlay(); }, "Multi-Play", "Cue"},
        {"crossFade", [&] { return e.crossFade(); }, "Cross Fade", nullptr},
        {"autoFade", [&] { return e.autoFade(); }, "Auto Fade", nullptr},
        {"globalLoop", [&] { return e.loopGlobal(); }, "Loop", nullptr},
        {"folderDropSpill", [&] { return s->playback().modes().folderDropSpill(); }, nullptr, nullptr},
    };
    open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.control);
        auto* box = control<QCheckBox>(row.control);
        ASSERT_NE(box, nullptr);
        // The start value is read, not assumed, so the table holds switches that begin on as well
        // as off. One that starts on is expected to go false and then true, which also leaves it
        // as it was for the rows that follow.
        const bool start = row.live();
        EXPECT_EQ(box->isChecked(), start);
        for (const bool expected : {!start, start}) {
            click(box);
            EXPECT_EQ(row.live(), expected);
            EXPECT_EQ(box->isChecked(), expected);
            if (row.pillOn) {
                EXPECT_EQ(lit(row.pillOn), expected);
            }
            // Multi-Play has a pill for each state: "Cue" lights when it is off, so the
            // expectation is inverted here.
            if (row.pillOff) {
                EXPECT_EQ(lit(row.pillOff), !expected);
            }
        }
    }
    EXPECT_FALSE(lit("Global Loop"));
    EXPECT_FALSE(lit("Fade Out")) << "Auto Fade here leaves the Fade Out pill alone";
    // Two presses brought the switch back to where it began, and the stored value is that final
    // one, true.
    EXPECT_EQ(rig.settings->boolValue(setting::multiPlay.name), true);
    // Only its presence is checked, because the dock switches are kept together in one view chrome
    // value.
    EXPECT_TRUE(rig.settings->value(UIPrefs::Key::viewChrome).has_value());
}

TEST_F(TransportPaneTest, SpillNoteFollowsTheToggle) {
    open();
    // Spilling is on at first, so this press turns it off and must store false, with the note
    // describing the new behaviour at once.
    click("folderDropSpill");
    EXPECT_TRUE(text("spillNote").startsWith("Drop a folder → only the first audio file"));
    EXPECT_EQ(rig.settings->boolValue(setting::folderDropSpill.name), false);
    click("folderDropSpill");
    EXPECT_TRUE(text("spillNote").startsWith("Drop a folder on a pad → fills sequential pads"));
}

TEST_F(TransportPaneTest, QuantizeRowsComeAndGoKeepingTempoAndGrid) {
    open();
    auto* tempo = control<SettingsStepper>("sessionTempo");
    auto* grid = control<QComboBox>("quantizeGrid");
    // Both controls exist while their rows are still hidden; the pointers are used through the
    // whole test, across hiding and showing.
    ASSERT_TRUE(tempo && grid);
    click("quantizeStack");
    EXPECT_TRUE(s->engine().quantizeStack());
    EXPECT_FALSE(control<QWidget>("quantizeRows")->isHidden());
    EXPECT_EQ(tempo->text(), "120 BPM");
    // One BPM a click: 120 becomes 122.
    click(tempo->upButton());
    click(tempo->upButton());
    EXPECT_DOUBLE_EQ(s->engine().quantizeBPM(), 122);
    EXPECT_EQ(grid->count(), 5);
    EXPECT_EQ(grid->itemText(3), "1/8 Note");
    // A key press counts as the user's choice. Qt's activated signal comes with such a choice but
    // not with setCurrentIndex(), so setting the index in code would be a weaker test.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down); // beat → eighth, as the operator picks
    QApplication::processEvents();
    EXPECT_EQ(s->playback().modes().quantizeGrid(), QuantizeGrid::eighth);
    // The grid is handed to the engine in beats, and an eighth note is half a beat.
    EXPECT_DOUBLE_EQ(s->engine().quantizeBeats(), 0.5);

    // Switching off hides the rows but must not reset them. After switching on again the tempo is
    // still 122 and the grid still at index 3.
    click("quantizeStack");
    EXPECT_TRUE(control<QWidget>("quantizeRows")->isHidden());
    EXPECT_FALSE(s->engine().quantizeStack());
    click("quantizeStack");
    EXPECT_EQ(tempo->text(), "122 BPM");
    EXPECT_EQ(grid->currentIndex(), 3);

    // A tempo set elsewhere: a fraction is cut for the label, out of range meets the bound.
    s->playback().modes().setQuantizeBPM(120.7);
    // Cut, not rounded: 120.7 would otherwise read 121.
    EXPECT_EQ(tempo->text(), "120 BPM");
    s->playback().modes().setQuantizeBPM(500);
    EXPECT_EQ(tempo->text(), "300 BPM");
    EXPECT_FALSE(tempo->upButton()->isEnabled());
}

TEST_F(TransportPaneTest, RecoveryValuesShowClampedAndKeepStepsOnlyStore) {
    struct Case {
        std::optional<SettingsValue> interval, keep;
        const char *intervalText, *keepText;
    };
    // Three kinds of stored value: none at all, a wrong type, and out of range. The string "ten"
    // and the fraction 2.5 fall back to the defaults 5 and 10, while the integers 0 and 50 are
    // kept to the nearest bound, 1 and 30.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "5 min", "10 files"},
        {std::string("ten"), 2.5, "5 min", "10 files"},
        {std::int64_t(0), std::int64_t(50), "1 min", "30 files"},
    };
    open();
    for (const Case& c : cases) {
        // Cleared first, so a case that leaves a value out doesn't inherit the one before it.
        rig.settings->remove(setting::recoveryIntervalMinutes.name);
        rig.settings->remove(setting::recoveryKeepCount.name);
        if (c.interval) rig.settings->set(setting::recoveryIntervalMinutes.name, *c.interval);
        if (c.keep) rig.settings->set(setting::recoveryKeepCount.name, *c.keep);
        // The settings are written behind the open pane, so it is told to read them again.
        static_cast<TransportPane*>(pane.get())->refresh();
        EXPECT_EQ(stepperText("recoveryInterval"), c.intervalText);
        EXPECT_EQ(stepperText("recoveryKeep"), c.keepText);
        // The number in the note is taken from the case's own text, "30 files" giving "30", so
        // note and stepper can't disagree.
        EXPECT_TRUE(text("recoveryNote")
                        .endsWith(QString("keep the last %1 snapshots.").arg(QString(c.keepText).split(' ')[0])));
    }
    // Stepping from the clamped 30 writes 29 and redraws the note; pressing up again restores 30.
    auto* keep = control<SettingsStepper>("recoveryKeep");
    // The stored count is still 50 here. A step taken from it would write 49, so 29 proves that
    // stepping starts from the value shown.
    click(keep->downButton());
    EXPECT_EQ(rig.settings->intValue(setting::recoveryKeepCount.name), 29);
    EXPECT_TRUE(text("recoveryNote").endsWith("keep the last 29 snapshots."));
    click(keep->upButton());
    EXPECT_EQ(keep->text(), "30 files");
}

TEST_F(TransportPaneTest, IntervalChangeRestartsTheTimerAndButtonsAct) {
    open();
    s->document().editShow([](ShowSet& show) { show.name = "Changed"; });
    auto* interval = control<SettingsStepper>("recoveryInterval");
    click(interval->upButton()); // 5 → 6 minutes from now
    EXPECT_EQ(rig.settings->intValue(setting::recoveryIntervalMinutes.name), 6);
    EXPECT_EQ(interval->text(), "6 min");
    // 330 seconds is past the old 300 but short of the new 360, so a timer that kept its old
    // interval would already have written a snapshot. Another 35 seconds makes 365 and brings
    // exactly one.
    rig.clock->advance(330); // past the old 5-minute mark
    rig.waitForWrites();
    EXPECT_EQ(snapshots("timer"), 0);
    rig.clock->advance(35);
    rig.waitForWrites();
    EXPECT_EQ(snapshots("timer"), 1);

    click("snapshotNow");
    rig.waitForWrites();
    EXPECT_EQ(snapshots("manual"), 1);
    // The clock moves on between the presses, and the two snapshots must end up as two separate
    // files.
    rig.clock->advance(1);
    click("snapshotNow");
    rig.waitForWrites();
    EXPECT_EQ(snapshots("manual"), 2);
    click("recoveryFiles");
    EXPECT_TRUE(s->shell().isShown(ShellState::Sheet::showRecoveryBrowser));
    // The button opens and doesn't toggle: pressing it with the browser already shown leaves it
    // shown.
    click("recoveryFiles");
    EXPECT_TRUE(s->shell().isShown(ShellState::Sheet::showRecoveryBrowser));
}

TEST_F(TransportPaneTest, TheHubBuildsBothPanesInPlaceOfThePlaceholder) {
    // The hub's own map of pane builders is used here, not open(), so a missing or swapped entry
    // shows up. The audio id is the one that must build the Mix pane.
    const auto panes = settingsPaneFactories({});
    QWidget host;
    for (const SettingsPane id : {SettingsPane::transport, SettingsPane::audio}) {
        const auto it = panes.find(id);
        ASSERT_NE(it, panes.end());
        QWidget* built = it->second(*s, &host);
        EXPECT_TRUE(id == SettingsPane::transport ? qobject_cast<TransportPane*>(built) != nullptr
                                                  : qobject_cast<MixPane*>(built) != nullptr);
    }
}

} // namespace
} // namespace qv::test
