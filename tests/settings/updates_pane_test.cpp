// The Updates pane over an update manager whose updater the tests answer by hand: its texts, the
// launch-check settings written at once and read back, the manual check and the status line.
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "control/updates/UpdateManager.h"
#include "platform/settings/Settings.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsParts.h"
#include "settings/panes/UpdatesPane.h"
#include "settings/PaneTestSupport.h"
#include "support/FakeUpdater.h"
#include "support/PlaybackRig.h"

namespace qv::test {
namespace {

// Puts the update settings pane in front of a real update manager, with settings kept in memory
// and a fake updater that holds each check until a test answers it. A click goes from the pane to
// the manager, which writes the qv.updates keys or asks the updater for a check, and the result
// comes back to the pane through the manager. The tests change state at one of these ends and
// compare the others. Settings and updater outlive a restart, so a new manager and pane read what
// the last pair left. The manager's clock stands still at this constant.
const UpdateManager::TimePoint kLaunch = UpdateManager::TimePoint(std::chrono::hours(24 * 365 * 56));

// Members are built from top to bottom and destroyed in reverse, so the pane goes before the
// manager it was built over, and the manager before its settings and updater. Keep that order when
// adding members.
struct UpdatesPaneTest : ::testing::Test {
    GuiAppFirst gui;
    std::shared_ptr<SettingsStore> store = makeMemorySettingsStore();
    Settings settings{store};
    std::shared_ptr<FakeUpdater> updater = std::make_shared<FakeUpdater>(settings);
    std::unique_ptr<UpdateManager> manager;
    std::unique_ptr<UpdatesPane> pane;

    UpdatesPaneTest() { restart(); }
    /// A new run over the same settings.
    void restart() {
        // The assignment to `manager` below destroys the old manager, so the pane built over it
        // has to go first. On the first call, from the constructor, both pointers are null and
        // this does nothing.
        pane.reset();
        manager = std::make_unique<UpdateManager>(settings, updater, [] { return kLaunch; });
        pane = std::make_unique<UpdatesPane>(*manager);
    }
    QString status() const { return pane->statusLabel()->text(); }
};

TEST_F(UpdatesPaneTest, ShowsTheVersionTheRulesAndTheManagersStatus) {
    EXPECT_EQ(cardTitles(*pane), (QStringList{"Quorvales updates", "Show-safe by design"}));
    const auto cards = pane->findChildren<SettingsCard*>();
    EXPECT_EQ(cards[0]->subtitleLabel()->text(), "Signed, first-party releases from the Quorvales project");
    EXPECT_EQ(cards[1]->subtitleLabel(), nullptr);
    EXPECT_EQ(labelTexts(*pane, "safetyRowText"), (QStringList{
                                                      "Automatic checks are silent when Quorvales is current",
                                                      "Automatic checks wait while audio is playing",
                                                      "Automatic checks run only during app launch, never mid-show",
                                                      "After launch, only Check Now can start an update check",
                                                      "Quorvales never silently downloads or installs an update",
                                                      "A newer release is only announced: you install it yourself, between shows",
                                                  }));
    EXPECT_EQ(pane->checkNowButton()->text(), "Check Now");
    EXPECT_EQ(pane->checkOnLaunchToggle()->text(), "Check when Quorvales opens");
    EXPECT_EQ(pane->periodicChecksToggle()->text(), "Check at launch when due");
    EXPECT_EQ(pane->frequencyPicker()->option(0)->text(), "Daily");
    EXPECT_EQ(pane->frequencyPicker()->option(1)->text(), "Weekly");
    EXPECT_EQ(pane->lastCheckedLabel()->text(), "Last checked: Not checked yet");
    EXPECT_EQ(status(), "Ready");
    EXPECT_EQ(UpdatesPane::versionLine("2.4.1"), "Version 2.4.1 Beta");
    EXPECT_EQ(UpdatesPane::versionLine(""), "Version Unknown Beta");

    // The application version is process-wide, and the pane that restart() builds afterwards is
    // the one expected to show it.
    QCoreApplication::setApplicationVersion("0.9.3");
    restart();
    EXPECT_EQ(pane->versionLabel()->text(), "Version 0.9.3 Beta");
    EXPECT_TRUE(ShellIcons::unresolvedRequests().empty());
    renderPane([this](QWidget* parent) { return new UpdatesPane(*manager, parent); }, "updates_pane");
}

TEST_F(UpdatesPaneTest, ControlsWriteTheirKeysAtOnceAndReadBack) {
    // First run: the defaults, as the manager wrote them.
    EXPECT_FALSE(pane->checkOnLaunchToggle()->isChecked());
    EXPECT_TRUE(pane->periodicChecksToggle()->isChecked());
    EXPECT_EQ(pane->frequencyPicker()->current(), 0);

    struct Step {
        const char* name;
        std::function<void()> act;
        std::optional<bool> checkOnLaunch, periodicChecks;
        std::string frequency;
    };
    // Each row starts from the state the row before it left, so rows can't be moved on their own.
    // "periodic off" comes after "weekly" to show that the frequency outlasts the switch, and
    // "weekly again" leaves a value other than the default for the restart below.
    const Step steps[] = {
        {"launch check on", [&] { pane->checkOnLaunchToggle()->click(); }, true, true, "daily"},
        {"launch check off", [&] { pane->checkOnLaunchToggle()->click(); }, false, true, "daily"},
        {"weekly", [&] { pane->frequencyPicker()->option(1)->click(); }, false, true, "weekly"},
        {"periodic off", [&] { pane->periodicChecksToggle()->click(); }, false, false, "weekly"},
        {"periodic on", [&] { pane->periodicChecksToggle()->click(); }, false, true, "weekly"},
        {"daily", [&] { pane->frequencyPicker()->option(0)->click(); }, false, true, "daily"},
        {"weekly again", [&] { pane->frequencyPicker()->option(1)->click(); }, false, true, "weekly"},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(store->boolValue("qv.updates.checkOnLaunch"), step.checkOnLaunch) << step.name;
        EXPECT_EQ(store->boolValue("qv.updates.periodicChecks"), step.periodicChecks) << step.name;
        EXPECT_EQ(store->stringValue("qv.updates.frequency"), step.frequency) << step.name;
        EXPECT_EQ(pane->checkOnLaunchToggle()->isChecked(), *step.checkOnLaunch) << step.name;
        EXPECT_EQ(pane->periodicChecksToggle()->isChecked(), *step.periodicChecks) << step.name;
        EXPECT_EQ(pane->frequencyPicker()->current(), step.frequency == "weekly" ? 1 : 0) << step.name;
        // The picker is enabled by the periodic switch alone. In "periodic off" it is greyed but
        // still stands at 1, weekly; the launch switch being off in most rows does not grey it.
        EXPECT_EQ(pane->frequencyPicker()->isEnabled(), *step.periodicChecks) << step.name;
    }

    // The next run shows what was stored; a text other than "weekly" shows as daily.
    restart();
    EXPECT_EQ(pane->frequencyPicker()->current(), 1);
    // Written straight to the store, past the manager, so it takes a new run to read it.
    store->setString("qv.updates.frequency", "fortnightly");
    restart();
    EXPECT_EQ(pane->frequencyPicker()->current(), 0);
}

TEST_F(UpdatesPaneTest, PickerDisabledWithoutPeriodicChecksKeepsTheStoredFrequency) {
    // Weekly is set first so that the greyed picker has something to keep: index 1 can't be
    // mistaken for the default 0.
    manager->setFrequency(UpdateCheckFrequency::weekly);
    manager->setPeriodicChecks(false); // changed elsewhere: the pane follows
    EXPECT_FALSE(pane->periodicChecksToggle()->isChecked());
    EXPECT_FALSE(pane->frequencyPicker()->isEnabled());
    EXPECT_EQ(pane->frequencyPicker()->current(), 1);
    updater->setLastCheck(kLaunch);
    manager->setStatusMessage("Quorvales is up to date");
    renderPane([this](QWidget* parent) { return new UpdatesPane(*manager, parent); }, "updates_pane_periodic_off");
    // The spy starts after the changes above and sees just the refresh that follows. A signal from
    // it would be taken for the operator choosing a frequency.
    QSignalSpy picks(pane->frequencyPicker(), &SettingsChoice::chosen);
    manager->setFrequency(UpdateCheckFrequency::daily);
    EXPECT_EQ(pane->frequencyPicker()->current(), 0);
    EXPECT_EQ(picks.count(), 0); // a refresh is not a pick
}

TEST_F(UpdatesPaneTest, CheckNowSaysSoAtOnceAndShowsTheOutcome) {
    pane->checkNowButton()->click();
    EXPECT_EQ(status(), "Checking for updates\u2026");
    // The fake has recorded the request but not answered it, which is what lets the text of a
    // check under way be seen before answer() ends it.
    ASSERT_EQ(updater->checks.size(), 1u);
    EXPECT_EQ(updater->checks[0].kind, UpdateCheckKind::userInitiated);
    updater->answer(upToDate(), kLaunch);
    EXPECT_EQ(status(), "Quorvales is up to date");
    EXPECT_NE(pane->lastCheckedLabel()->text(), "Last checked: Not checked yet");

    pane->checkNowButton()->click();
    updater->answer(failed());
    EXPECT_EQ(status(), "Update check could not complete");
}

TEST_F(UpdatesPaneTest, ShowingThePaneTakesTheLastCheckAgain) {
    // The updater's record changes without the pane hearing of it, so the label keeps its old text
    // until show() reads it again.
    updater->setLastCheck(kLaunch - std::chrono::hours(3)); // recorded while the pane was away
    EXPECT_EQ(pane->lastCheckedLabel()->text(), "Last checked: Not checked yet");
    pane->show();
    EXPECT_EQ(pane->lastCheckedLabel()->text(), "Last checked: " + manager->lastCheckedText());
    // Without this line the comparison above would also hold if both texts still said that no
    // check had been made.
    EXPECT_NE(manager->lastCheckedText(), "Not checked yet");
}

TEST_F(UpdatesPaneTest, HubGetsThePaneOverTheRunsManager) {
    PlaybackRig rig;
    AppStore& s = rig.begin();
    const auto panes = settingsPaneFactories({manager.get()});
    ASSERT_TRUE(panes.count(SettingsPane::updates));
    // The built pane is a child of this local widget and is deleted with it at the end of the
    // test, before the rig and the fixture's manager go.
    QWidget parent;
    auto* built = qobject_cast<UpdatesPane*>(panes.at(SettingsPane::updates)(s, &parent));
    ASSERT_NE(built, nullptr);
    built->checkNowButton()->click();
    EXPECT_EQ(manager->statusMessage(), "Checking for updates\u2026");
}

} // namespace
} // namespace qv::test
