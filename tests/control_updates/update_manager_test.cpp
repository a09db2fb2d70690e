/*
 * Runs an UpdateManager over a memory settings store, with a FakeUpdater in place of the feed and
 * a clock that stands still at kStart. A test seeds the store, calls start() to build the manager,
 * launch() to ask for the launch check and run its queued step, and updater->answer() to play the
 * reply. The status line, the recorded checks and the stored keys are then compared. Store and
 * settings live through a whole test, so a second start() stands for a restart of the application,
 * while the updater and its lists are new each time.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "control/updates/UpdateManager.h"
#include "control/updates/UpdateSettingKeys.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsStore.h"
#include "support/FakeUpdater.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::failed;
using test::FakeUpdater;
using test::newer;
using test::upToDate;

// 56 years of 365 days after the clock's epoch. Being fixed, it makes ages such as kStart - 48h
// exact, whatever the day of the run.
const UpdateManager::TimePoint kStart = UpdateManager::TimePoint(std::chrono::hours(24 * 365 * 56));

// The local statics are made at the first call and shared by the tests after it. QCoreApplication
// keeps using the argc and argv it was given, so they have to live as long as the application;
// plain locals would dangle.
QCoreApplication& coreApp() {
    static int argc = 1;
    static char name[] = "qv_control_updates_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Members are destroyed in reverse order: the manager goes first, then the updater, then the
// settings both were built on. Keep the declarations in this order.
struct UpdateManagerTest : ::testing::Test {
    std::shared_ptr<SettingsStore> store = makeMemorySettingsStore();
    std::unique_ptr<Settings> owner = std::make_unique<Settings>(store);
    Settings& settings = *owner;
    std::shared_ptr<FakeUpdater> updater;
    std::unique_ptr<UpdateManager> manager;
    // Read through the callback at the moment the manager asks, so a test can change it after
    // start() and still be heard.
    bool showActive = false;

    // The application must exist before a queued step can be posted and processed.
    UpdateManagerTest() { coreApp(); }

    /// The manager as the application starts it, over whatever the settings hold by then.
    UpdateManager& start() {
        updater = std::make_shared<FakeUpdater>(settings);
        // The new manager is complete before the assignment destroys the old one, so on a restart
        // both exist for a moment over the same settings.
        manager = std::make_unique<UpdateManager>(settings, updater, [] { return kStart; });
        manager->setShowIsActive([this] { return showActive; });
        return *manager;
    }
    /// The main window appears: the launch check is asked for and its queued step runs.
    void launch() {
        manager->requestLaunchCheckIfNeeded();
        QCoreApplication::processEvents();
    }
    std::string status() const { return manager->statusMessage(); }
};

// Periodic checks default to on and no date is stored, so the very first launch is already due for
// a check.
TEST_F(UpdateManagerTest, FirstRunWritesTheDefaultsAndChecksInTheBackground) {
    start();
    EXPECT_EQ(store->boolValue("qv.updates.checkOnLaunch"), false);
    EXPECT_EQ(store->boolValue("qv.updates.periodicChecks"), true);
    EXPECT_EQ(store->stringValue("qv.updates.frequency"), "daily");
    EXPECT_EQ(status(), "Ready");
    EXPECT_EQ(manager->lastCheckedText(), "Not checked yet");

    launch();
    // ASSERT rather than EXPECT, as the next line would index an empty list if no check had been
    // asked for.
    ASSERT_EQ(updater->checks.size(), 1u);
    EXPECT_EQ(updater->checks[0].kind, UpdateCheckKind::background);
    EXPECT_EQ(status(), "Checking for updates in the background\u2026");
    EXPECT_TRUE(manager->launchBackgroundCheckInFlight());

    // The second argument is the time of the check, which becomes lastCheckDate(); the failed()
    // answers below pass none and leave the date unset.
    updater->answer(upToDate(), kStart);
    EXPECT_EQ(status(), "Quorvales is up to date");
    EXPECT_FALSE(manager->launchBackgroundCheckInFlight());
    EXPECT_EQ(manager->lastCheckDate(), kStart);
    EXPECT_NE(manager->lastCheckedText(), "Not checked yet");
}

TEST_F(UpdateManagerTest, StoredPreferencesAreKeptAndReadBack) {
    // A false Boolean stays false; any text but "weekly" is daily, and is not rewritten.
    store->setBool("qv.updates.checkOnLaunch", true);
    // Both Booleans are the opposite of the first-run defaults, so a start that wrote its defaults
    // over them would show.
    store->setBool("qv.updates.periodicChecks", false);
    store->setString("qv.updates.frequency", "Weekly");
    start();
    EXPECT_TRUE(manager->checkOnLaunch());
    EXPECT_FALSE(manager->periodicChecks());
    EXPECT_EQ(manager->frequency(), UpdateCheckFrequency::daily);
    EXPECT_EQ(store->stringValue("qv.updates.frequency"), "Weekly");
}

TEST_F(UpdateManagerTest, SettersWriteTheirKeysAtOnceAndTheNextRunReadsThem) {
    start();
    QSignalSpy changes(manager.get(), &UpdateManager::changed);
    manager->setCheckOnLaunch(true);
    manager->setPeriodicChecks(false);
    manager->setFrequency(UpdateCheckFrequency::weekly);
    // Each setter changes a default (false, true, daily), which makes one signal apiece.
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(store->boolValue("qv.updates.checkOnLaunch"), true);
    EXPECT_EQ(store->boolValue("qv.updates.periodicChecks"), false);
    EXPECT_EQ(store->stringValue("qv.updates.frequency"), "weekly");

    // Replaces the manager that the first spy listens to, so the signals of the new one need a spy
    // of their own.
    start();
    EXPECT_EQ(manager->policy(), (QuorvalesUpdatePolicy{true, false, UpdateCheckFrequency::weekly}));
    manager->setFrequency(UpdateCheckFrequency::daily);
    EXPECT_EQ(store->stringValue("qv.updates.frequency"), "daily");
    // A change made elsewhere through the settings owner is announced too.
    QSignalSpy later(manager.get(), &UpdateManager::changed);
    // Goes round the manager's setter. The value was left false above, so this is a real change.
    settings.set(setting::updatesPeriodicChecks, true);
    EXPECT_EQ(later.count(), 1);
    EXPECT_TRUE(manager->periodicChecks());
}

TEST_F(UpdateManagerTest, FailedLaunchCheckPutsBackTheLineItReplaced) {
    start();
    // A line other than the initial "Ready" tells putting back the old text from merely resetting
    // it.
    manager->setStatusMessage("Sound server connected");
    launch();
    EXPECT_EQ(status(), "Checking for updates in the background\u2026");
    updater->answer(failed());
    EXPECT_EQ(status(), "Sound server connected");
    EXPECT_FALSE(manager->launchBackgroundCheckInFlight());
    EXPECT_EQ(manager->lastCheckedText(), "Not checked yet");
}

TEST_F(UpdateManagerTest, FailedLaunchCheckLeavesALineSetMeanwhile) {
    start();
    launch();
    manager->checkNow(); // the operator asks while the launch check still runs
    ASSERT_EQ(updater->checks.size(), 2u);
    // This answer ends the launch check. The line now belongs to checkNow(), so the saved "Ready"
    // must not overwrite it.
    updater->answer(failed());
    EXPECT_EQ(status(), "Checking for updates\u2026");
    // The operator's own check does report its failure, unlike the launch check.
    updater->answer(failed());
    EXPECT_EQ(status(), "Update check could not complete");
}

TEST_F(UpdateManagerTest, WithoutAFeedTheLaunchCheckEndsQuietlyAndCheckNowFails) {
    auto unconfigured = std::shared_ptr<Updater>(makeUnconfiguredUpdater(settings));
    // A manager of its own: start() is not called, so the fixture's updater and manager stay null
    // here.
    UpdateManager m(settings, unconfigured, [] { return kStart; });
    m.requestLaunchCheckIfNeeded();
    QCoreApplication::processEvents(); // the queued launch step
    QCoreApplication::processEvents(); // the updater's answer
    EXPECT_EQ(m.statusMessage(), "Ready");
    m.checkNow();
    EXPECT_EQ(m.statusMessage(), "Checking for updates\u2026");
    // The answer comes through the event loop, not from inside checkNow(), which is why the
    // checking line could be seen first.
    QCoreApplication::processEvents();
    EXPECT_EQ(m.statusMessage(), "Update check could not complete");
    EXPECT_EQ(m.lastCheckedText(), "Not checked yet");
}

TEST_F(UpdateManagerTest, LaunchCheckFollowsThePolicyOncePerRun) {
    struct Case {
        const char* name;
        bool checkOnLaunch, periodicChecks;
        std::optional<std::chrono::seconds> sinceLastCheck;
        bool checks;
    };
    // No frequency is seeded, so the daily default decides: 1 h is short of a day, 48 h is past
    // it. With checkOnLaunch the 60 s do not matter.
    const Case cases[] = {
        {"both off, never checked", false, false, std::nullopt, false},
        {"periodic, checked an hour ago", false, true, 1h, false},
        {"periodic, checked two days ago", false, true, 48h, true},
        {"every launch, checked a minute ago", true, false, 60s, true},
    };
    for (const auto& c : cases) {
        // Empties the store, since the date left by one case would otherwise decide whether the
        // next is due.
        for (const auto& key : store->keys())
            store->remove(key);
        store->setBool("qv.updates.checkOnLaunch", c.checkOnLaunch);
        store->setBool("qv.updates.periodicChecks", c.periodicChecks);
        start();
        // Set after the manager was built, so the launch step has to read the date afresh: with
        // the empty date seen at start, the one-hour case would count as never checked and run.
        if (c.sinceLastCheck) updater->setLastCheck(kStart - *c.sinceLastCheck);
        launch();
        EXPECT_EQ(updater->checks.size(), c.checks ? 1u : 0u) << c.name;
        EXPECT_EQ(status(), c.checks ? "Checking for updates in the background\u2026" : "Ready") << c.name;
        // Holds for the cases without a check too: it records that the launch asked, not that a
        // check ran.
        EXPECT_TRUE(manager->launchCheckRequested()) << c.name;
        // Another appearance of the window checks no more.
        if (c.checks) updater->answer(upToDate(), kStart);
        // An answered check leaves the list, so an empty list means no second one. The
        // every-launch case proves it best, as its policy would still say yes.
        launch();
        EXPECT_TRUE(updater->checks.empty()) << c.name;
    }
}

TEST_F(UpdateManagerTest, AudioStartedBeforeTheQueuedStepSkipsTheLaunchCheck) {
    start();
    manager->requestLaunchCheckIfNeeded();
    // Changed between the request and its queued step: the manager must ask about show audio when
    // the step runs.
    showActive = true;
    QCoreApplication::processEvents();
    EXPECT_TRUE(updater->checks.empty());
    EXPECT_EQ(status(), "Launch check skipped because show audio is active");
}

TEST_F(UpdateManagerTest, BackgroundChecksOutsideTheLaunchAreRefused) {
    // With checkOnLaunch off by default this leaves no reason for a launch check, so none is in
    // flight below.
    store->setBool("qv.updates.periodicChecks", false);
    start();
    launch();
    manager->checkInBackground();
    EXPECT_TRUE(updater->checks.empty());
    // showActive is false here: the refusal comes from being outside the launch check, not from
    // sounding audio.
    EXPECT_EQ(status(), "Automatic update check blocked during the running show");

    // Also once the launch check has ended.
    manager->setCheckOnLaunch(true);
    start();
    launch();
    updater->answer(upToDate(), kStart);
    manager->checkInBackground();
    EXPECT_TRUE(updater->checks.empty());
    EXPECT_EQ(status(), "Automatic update check blocked during the running show");
}

TEST_F(UpdateManagerTest, CheckNowDuringAShowIsNeverRefused) {
    start();
    showActive = true;
    manager->checkNow();
    EXPECT_EQ(status(), "Checking for updates\u2026"); // before the updater answers
    ASSERT_EQ(updater->checks.size(), 1u);
    EXPECT_EQ(updater->checks[0].kind, UpdateCheckKind::userInitiated);
    // The prompt appears although show audio is active, because the operator asked for this check.
    updater->answer(newer("2.1"), kStart);
    ASSERT_EQ(updater->presented.size(), 1u);
    EXPECT_EQ(updater->presented[0].version, "2.1");
    EXPECT_EQ(status(), "Update check complete");
}

TEST_F(UpdateManagerTest, UpdateFoundAtLaunchPromptsOnlyWithoutShowAudio) {
    start();
    launch();
    updater->answer(newer("2.1"), kStart);
    EXPECT_EQ(updater->presented.size(), 1u);
    EXPECT_EQ(status(), "Update check complete");

    manager->setCheckOnLaunch(true); // the next run checks again although it checked just now
    start();
    launch();
    // Audio was silent when the check began, so it is the state at the answer that decides about
    // the prompt.
    showActive = true; // a cue fired while the feed was asked
    updater->answer(newer("2.1"), kStart);
    EXPECT_TRUE(updater->presented.empty());
    EXPECT_EQ(status(), "Update available \u2014 automatic prompt suppressed because show audio is active");
    EXPECT_FALSE(manager->launchBackgroundCheckInFlight());
    EXPECT_EQ(manager->lastCheckDate(), kStart);
}

TEST_F(UpdateManagerTest, AnswerAfterTheManagerIsGoneIsDropped) {
    start();
    manager->checkNow();
    // Destroyed with its check still pending; the fixture's shared pointer keeps the updater alive
    // to answer.
    manager.reset();
    updater->answer(upToDate(), kStart); // must not reach the destroyed manager
    SUCCEED();
}

TEST_F(UpdateManagerTest, LastCheckDateSurvivesARestartAndRefreshesOnDemand) {
    start();
    EXPECT_FALSE(manager->lastCheckDate());
    updater->setLastCheck(kStart - 5min); // recorded by the updater outside a cycle
    // The manager holds the date it last read, and a date recorded behind its back stays unseen
    // until refreshLastCheckDate().
    EXPECT_FALSE(manager->lastCheckDate());
    QSignalSpy changes(manager.get(), &UpdateManager::changed);
    manager->refreshLastCheckDate();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(manager->lastCheckDate(), kStart - 5min);

    // The new updater was told nothing, so the date can only have come through the settings.
    start();
    EXPECT_EQ(manager->lastCheckDate(), kStart - 5min);
    // An unreadable stored date counts as no check.
    store->setString("qv.updates.lastCheckDate", "yesterday");
    manager->refreshLastCheckDate();
    EXPECT_FALSE(manager->lastCheckDate());
    EXPECT_EQ(manager->lastCheckedText(), "Not checked yet");
}

} // namespace
} // namespace qv
