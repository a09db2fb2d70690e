// The application scene in this process: the one quit path and its question, the window size guard, a
// document named on the command line, the sound server's news on the status line, and the termination
// signals reaching the event loop.
#include <QDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "AppTestSupport.h"
#include "app/QuorvaleApp.h"
#include "app/StatusDockStandIn.h"
#include "app/TerminationSignals.h"
#include "control/updates/FeedUpdater.h"
#include "control/updates/UpdateManager.h"
#include "engine/AudioEngine.h"
#include "model/json/JsonCodec.h"
#include "platform/core/AtomicFile.h"
#include "settings/SettingsParts.h"
#include "shell/ShellRoot.h"
#include "shell/sheets/ShellSheets.h"
#include "stacks/StacksParts.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/ShowFiles.h"
#include "store/shell/ShellState.h"
#include "support/FakeQLabImporter.h"
#include "support/LoopbackFeed.h"

namespace qv::test {
namespace {

using app::QuorvaleApp;

// The dummy hardware with a sound server that can be away and come back.
class SwitchableServer final : public audiohw::AudioHardware {
public:
    std::shared_ptr<audiohw::DummyAudioHardware> inner =
        audiohw::DummyAudioHardware::create({dummyTestDevice()}, audiohw::DummyClock::manual);
    std::atomic<bool> reachable{false};

    void setReachable(bool on) {
        reachable = on;
        for (const auto& l : listeners)
            l();
    }
    std::string backendName() const override { return "switchable"; }
    bool serverReachable() const override { return reachable; }
    std::vector<audiohw::DeviceId> devices() override { return inner->devices(); }
    std::optional<audiohw::DeviceInfo> deviceInfo(audiohw::DeviceId id) override { return inner->deviceInfo(id); }
    std::optional<audiohw::DeviceId> defaultOutputDevice() override { return inner->defaultOutputDevice(); }
    std::optional<audiohw::DeviceId> defaultInputDevice() override { return inner->defaultInputDevice(); }
    audiohw::Status setNominalSampleRate(audiohw::DeviceId id, double r) override {
        return inner->setNominalSampleRate(id, r);
    }
    audiohw::Status setBufferFrameSize(audiohw::DeviceId id, std::uint32_t f) override {
        return inner->setBufferFrameSize(id, f);
    }
    void addDeviceListListener(std::function<void()> l) override { listeners.push_back(std::move(l)); }
    std::unique_ptr<audiohw::OutputStream> openOutput(audiohw::RenderSource& s, audiohw::DeviceId d, int c,
                                                      audiohw::Status* st) override {
        return inner->openOutput(s, d, c, st);
    }
    std::vector<std::function<void()>> listeners;
};

TEST(Quit, WithUnsavedChangesItAsksAndCancelKeepsTheProgramWhileDontSaveQuits) {
    SceneRig r;
    r.start();
    r.makeDirty();
    r.prompter->alertAnswers = {"Cancel"};
    EXPECT_FALSE(r.scene->requestQuit());
    ASSERT_EQ(r.prompter->alertsAsked.size(), 1u);
    const StoreAlert& asked = r.prompter->alertsAsked.front();
    EXPECT_EQ(asked.title, "Save changes before quitting?");
    // The default show has a file: Save, not Save As.
    EXPECT_EQ(asked.buttons, (std::vector<std::string>{"Save", "Don\u2019t Save", "Cancel"}));
    EXPECT_EQ(asked.message.rfind("\u201cEdited Show\u201d has unsaved changes.", 0), 0u) << asked.message;
    EXPECT_TRUE(r.scene->store().document().isDirty());

    EXPECT_TRUE(r.loopEndedWith.empty());
    r.prompter->alertAnswers = {"Don\u2019t Save"};
    EXPECT_TRUE(r.scene->requestQuit());
    EXPECT_EQ(r.prompter->alertsAsked.size(), 2u);
    EXPECT_EQ(r.loopEndedWith, std::vector<int>{0});
    EXPECT_FALSE(r.scene->store().document().isDirty());
    r.scene->store().files().waitForDraftWrites();
    ASSERT_TRUE(r.scene->store().files().lastRecoveryFile());
    EXPECT_NE(r.scene->store().files().lastRecoveryFile()->filename().string().find("quit-discard"), std::string::npos);
    // Once quitting, asking again changes nothing and asks nothing.
    EXPECT_TRUE(r.scene->requestQuit());
    EXPECT_EQ(r.prompter->alertsAsked.size(), 2u);
}

TEST(Quit, WithNothingUnsavedItQuitsWithoutAQuestion) {
    SceneRig r;
    r.start();
    ASSERT_FALSE(r.scene->store().document().isDirty());
    EXPECT_TRUE(r.scene->requestQuit(3));
    EXPECT_TRUE(r.prompter->alertsAsked.empty());
    EXPECT_EQ(r.loopEndedWith, std::vector<int>{3});
}

// A sheet in front holds the keyboard; Quit's keys still quit from it (Media Sync, the settings hub, a
// window beside the board).
TEST(Quit, CtrlQQuitsFromInFrontOfASheet) {
    for (const auto sheet : {ShellState::Sheet::showMissingMedia, ShellState::Sheet::showSetup,
                             ShellState::Sheet::showSystemAudioRecorder}) {
        ProgramSceneRig r;
        r.start();
        r.window().show();
        r.store().shell().setShown(sheet, true);
        QCoreApplication::processEvents();
        QDialog* dialog = r.window().sheet(sheet);
        ASSERT_TRUE(dialog) << int(sheet);
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        QWidget* focus = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        QTest::keyClick(focus, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_EQ(r.loopEndedWith, std::vector<int>{0}) << "sheet " << int(sheet);
    }
}

TEST(Quit, ANeverSavedShowOffersSaveAsAndSavingWritesAProjectInTheProjectsFolder) {
    SceneRig r;
    r.start();
    r.makeDirty();
    r.scene->store().document().setSetURL(std::nullopt);
    r.prompter->alertAnswers = {"Save As\u2026"};
    EXPECT_TRUE(r.scene->requestQuit());
    ASSERT_EQ(r.prompter->alertsAsked.size(), 1u);
    EXPECT_EQ(r.prompter->alertsAsked[0].buttons.front(), "Save As\u2026");
    // No sheet while quitting: the project goes to the projects folder under the show's name.
    const auto url = r.scene->store().document().setURL();
    ASSERT_TRUE(url);
    EXPECT_NE(url->filename().string().find("Edited Show"), std::string::npos) << *url;
    std::string text;
    ASSERT_TRUE(readWholeFile(*url, text));
    const auto saved = json::decodeText<ShowSet>(text);
    ASSERT_TRUE(saved.value) << saved.error;
    EXPECT_EQ(saved.value->name, "Edited Show");
    EXPECT_FALSE(r.scene->store().document().isDirty());
}

TEST(Quit, ClosingTheMainWindowAsksTheSameQuestion) {
    SceneRig r;
    r.start();
    auto& window = r.scene->mainWindow();
    ASSERT_TRUE(window.isVisible());
    r.makeDirty();
    r.prompter->alertAnswers = {"Cancel"};
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(r.prompter->alertsAsked.size(), 1u);
    r.prompter->alertAnswers = {"Don\u2019t Save"};
    EXPECT_TRUE(window.close());
    EXPECT_EQ(r.prompter->alertsAsked.size(), 2u);
}

TEST(Quit, AModalDialogAndTheProjectSheetAreEndedBeforeTheQuestion) {
    SceneRig r;
    r.start();
    r.makeDirty();
    r.scene->store().shell().setShown(ShellState::Sheet::showSaveProject, true);
    QDialog dialog(&r.scene->mainWindow());
    dialog.open();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    r.prompter->alertAnswers = {"Cancel"};
    EXPECT_FALSE(r.scene->requestQuit());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(r.scene->store().shell().isShown(ShellState::Sheet::showSaveProject));
    EXPECT_EQ(r.prompter->alertsAsked.size(), 1u);
}

TEST(Quit, DuringAWorkspaceImportTheImportIsCancelledAndNothingWaitsForTheImporter) {
    SceneRig r;
    FakeImporter importer;
    importer.state->heedsCancel = false; // as an importer held by a disk that stopped answering
    r.qlabImporter = importer.function();
    r.start();
    importer.hold();
    r.store().files().qlab().importQLabShow(r.folder / "Gala.qlab5");
    importer.waitUntilHeld();
    QCoreApplication::processEvents();
    ASSERT_TRUE(r.window().importProgress()->isVisible());
    r.scene->terminate();
    EXPECT_EQ(r.loopEndedWith, std::vector<int>{0});
    r.store().applicationWillTerminate(); // what the application's aboutToQuit runs
    EXPECT_FALSE(r.store().files().qlab().qlabImportRunning());
    r.store().files().waitForDraftWrites();
    r.scene.reset(); // the importer is still held
    importer.release();
    EXPECT_TRUE(importer.waitUntilLeft()) << "it was told to stop";
    EXPECT_EQ(importer.calls(), 1u);
}

TEST(Quit, WithoutTheStoreTheDelegateLetsTheProgramQuitWithoutAsking) {
    SceneRig r;
    r.start();
    r.makeDirty();
    app::AppDelegate delegate;
    EXPECT_TRUE(delegate.applicationShouldTerminate());
    delegate.applicationDidBecomeActive(); // nothing to do, nothing fails
    EXPECT_TRUE(r.prompter->alertsAsked.empty());
}

TEST(Scene, AWindowRestoredTooSmallTakesTheDefaultSizeAndEveryWindowFitsItsScreen) {
    guiApp();
    struct Case {
        QRect restored, area;
        QRect expected;
        QSize minimum;
    };
    const QRect large(0, 0, 1920, 1080), laptop(0, 30, 1280, 770), small(1920, 0, 1024, 768);
    const Case cases[] = {
        // On a large screen: too small takes the default size, centred; large enough keeps its own.
        {{100, 100, 1000, 700}, large, {240, 90, 1440, 900}, {1280, 800}},
        {{100, 100, 1200, 760}, large, {100, 100, 1280, 800}, {1280, 800}},
        {{100, 50, 1600, 1000}, large, {100, 50, 1600, 1000}, {1280, 800}},
        // On a 1280 x 800 screen under a 30 px panel, and on a 1024 x 768 screen to the right of it.
        {{0, 0, 1440, 900}, laptop, {0, 30, 1280, 770}, {1280, 770}},
        {{200, 100, 1000, 700}, laptop, {0, 30, 1280, 770}, {1280, 770}},
        {{0, 0, 1440, 900}, small, {1920, 0, 1024, 768}, {1024, 768}},
        {{2100, 200, 1100, 760}, small, {1920, 0, 1024, 768}, {1024, 768}},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.setGeometry(c.restored);
        QuorvaleApp::guardWindowSize(window, c.area);
        EXPECT_EQ(window.geometry(), c.expected) << c.restored.width() << "x" << c.restored.height();
        EXPECT_EQ(window.minimumSize(), c.minimum);
    }
}

TEST(Scene, TheMainWindowIsDarkTitledByTheStoreAndShowsItsStatus) {
    SceneRig r;
    r.start();
    auto& window = r.scene->mainWindow();
    // The default size, its frame cut to the test screen's area.
    const QRect area = window.screen()->availableGeometry();
    const QSize frame = window.frameGeometry().size() - window.size();
    EXPECT_EQ(window.frameGeometry().size(), (QSize(1440, 900) + frame).boundedTo(area.size()));
    EXPECT_TRUE(area.contains(window.frameGeometry()));
    EXPECT_EQ(window.windowTitle().toStdString(), r.scene->store().document().windowTitle());
    r.makeDirty();
    EXPECT_EQ(window.windowTitle().toStdString(), r.scene->store().document().windowTitle());
    EXPECT_TRUE(window.windowTitle().endsWith(QStringLiteral(" \u2022")));
    r.scene->store().shell().setStatusMessage("Ready for the anthem");
    const QImage shot = window.grab().toImage();
    shot.save("scene-main-window.png");
    const QColor middle = shot.pixelColor(shot.width() / 2, shot.height() - 200);
    EXPECT_LT(middle.lightness(), 80);
    auto* status = window.findChild<QLabel*>(app::StatusDockStandIn::kStatusLineName);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->text(), "Ready for the anthem");

    // The settings hub shows as a sheet of the main window, and closing it lowers the store's flag.
    r.scene->store().shell().setShown(ShellState::Sheet::showSetup, true);
    QDialog* settings = window.sheet(ShellState::Sheet::showSetup);
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->isVisible());
    settings->grab().save("scene-settings-sheet.png");
    settings->reject();
    EXPECT_FALSE(r.scene->store().shell().isShown(ShellState::Sheet::showSetup));

    // The settings scene is a window of its own, there but not shown until it is opened.
    QWidget& own = r.scene->settingsWindow();
    EXPECT_TRUE(own.isWindow());
    EXPECT_FALSE(own.isVisible());
    EXPECT_EQ(own.windowTitle(), QStringLiteral("Quorvales \u00b7 Settings"));
}

TEST(Scene, RenumberCuesFromTheMenuBarPresentsTheStacksRenumberSheet) {
    SceneRig r;
    addStacksParts(r.parts);
    r.start();
    QMenu* stacks = nullptr;
    for (QAction* a : r.scene->mainWindow().menuBar()->actions())
        if (a->menu() && a->text().remove('&') == "Stacks") stacks = a->menu();
    ASSERT_TRUE(stacks);
    QAction* renumber = shell::findCommand(stacks, "Renumber cues\u2026");
    ASSERT_TRUE(renumber && renumber->isEnabled());
    renumber->trigger();
    QDialog* sheet = r.scene->mainWindow().sheet(ShellState::Sheet::stackRenumberSheet);
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(r.scene->mainWindow().sheets()->isPlaceholder(ShellState::Sheet::stackRenumberSheet));
    EXPECT_TRUE(sheet->findChild<QWidget*>("RenumberSheet"));
    sheet->grab().save("scene-renumber-sheet.png");
}

TEST(Scene, ADocumentOnTheCommandLineIsOpened) {
    SceneRig r;
    const auto path = r.folder / "Recital.quorvale";
    const auto encoded = json::encodePretty(ShowSet::empty("Recital"));
    ASSERT_TRUE(encoded.text);
    ASSERT_TRUE(writeFileAtomically(path, *encoded.text));
    r.start({"quorvales", path.string()});
    r.scene->store().files().queue().waitForLoad();
    EXPECT_EQ(r.scene->store().document().show().name, "Recital");
    EXPECT_EQ(r.scene->store().document().setURL(), path);
    EXPECT_FALSE(r.scene->store().document().isDirty());
    EXPECT_FALSE(r.scene->store().document().canUndo());
}

// The file on the command line is the one whose unsaved changes the start restored: the draft is that
// show as it was left, so it stays and nothing asks whether to save "before opening another show".
TEST(Scene, ADocumentOnTheCommandLineOverItsOwnRestoredDraftKeepsTheDraftWithoutAsking) {
    SceneRig r;
    const auto path = r.folder / "Recital.quorvale";
    ASSERT_TRUE(writeFileAtomically(path, *json::encodePretty(ShowSet::empty("Recital")).text));
    r.start({"quorvales", path.string()});
    r.scene->store().files().queue().waitForLoad();
    r.makeDirty();
    r.scene->store().files().flushDraftNow();
    r.scene->store().files().waitForDraftWrites();
    r.scene.reset();

    r.start({"quorvales", path.string()});
    r.scene->store().files().queue().waitForLoad();
    AppStore& store = r.scene->store();
    for (const auto& asked : r.prompter->alertsAsked)
        EXPECT_EQ(asked.title.find("Save changes"), std::string::npos) << asked.title;
    EXPECT_EQ(store.document().show().name, "Edited Show") << "the restored draft stays";
    EXPECT_TRUE(store.document().isDirty());
    EXPECT_EQ(store.document().setURL(), path);
    EXPECT_NE(store.shell().statusMessage().find("Kept the unsaved changes to “Recital.quorvale”"), std::string::npos)
        << store.shell().statusMessage();

    // Another file on the command line is opened as ever, asking first for the unsaved changes.
    const auto other = r.folder / "Encore.quorvale";
    ASSERT_TRUE(writeFileAtomically(other, *json::encodePretty(ShowSet::empty("Encore")).text));
    r.scene.reset();
    r.prompter->alertAnswers = {"Don’t Save"};
    r.start({"quorvales", other.string()});
    r.scene->store().files().queue().waitForLoad();
    EXPECT_EQ(r.scene->store().document().show().name, "Encore");
    ASSERT_FALSE(r.prompter->alertsAsked.empty());
    EXPECT_EQ(r.prompter->alertsAsked.back().title, "Save changes before opening another show?");
}

// The start's notice goes before the document's outcome, which comes once the file is read.
TEST(Scene, TheStartNoticeStaysBeforeTheOutcomeOfTheDocumentOnTheCommandLine) {
    SceneRig r;
    std::filesystem::remove_all(r.folder / "support");
    ASSERT_TRUE(writeFileAtomically(r.folder / "support", "in the way")); // nothing can be kept
    const auto path = r.folder / "Recital.quorvale";
    ASSERT_TRUE(writeFileAtomically(path, *json::encodePretty(ShowSet::empty("Recital")).text));
    r.start({"quorvales", path.string()});
    r.scene->store().files().queue().waitForLoad();
    const auto notice = r.scene->store().files().startNotice();
    ASSERT_TRUE(notice);
    EXPECT_EQ(r.scene->store().shell().statusMessage(), *notice + " · Loaded show “Recital” — Recital.quorvale");
}

TEST(Scene, ADocumentOnTheCommandLineThatCannotBeOpenedLeavesTheStartShow) {
    SceneRig broken;
    const auto bad = broken.folder / "Broken.quorvale";
    std::ofstream(bad) << "{ not json";
    broken.start({"quorvales", "--snapshot-quit", bad.string()});
    broken.scene->store().files().queue().waitForLoad();
    EXPECT_EQ(broken.scene->store().document().show().name, "Game Day");
    EXPECT_EQ(broken.scene->store().shell().statusMessage().rfind("Load failed: ", 0), 0u)
        << broken.scene->store().shell().statusMessage();
}

TEST(Scene, TheRunsUpdateManagerChecksOnceAtLaunchAndReachesTheSettingsParts) {
    FullSceneRig r;
    AppServices given;
    r.serviceParts = [&given](ShellParts& parts, const AppServices& services) {
        given = services;
        addSettingsPartsWithServices(parts, services);
    };
    r.start();
    ASSERT_EQ(given.updates, &r.scene->updates());
    EXPECT_EQ(given.midi, &r.scene->midi());
    EXPECT_EQ(given.library, &r.scene->library());
    EXPECT_EQ(given.remote, &r.scene->remote());
    UpdateManager& updates = r.scene->updates();
    EXPECT_EQ(SettingsStore::standard().stringValue("qv.updates.frequency"), "daily");
    // The window came up: the launch check ran; without a feed it ends and leaves no trace.
    EXPECT_TRUE(updates.launchCheckRequested());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(updates.launchBackgroundCheckInFlight());
    EXPECT_EQ(updates.statusMessage(), "Ready");
    EXPECT_EQ(updates.lastCheckedText(), "Not checked yet");

    // Help > "Check for Updates…" is the operator's check, said at once; without a feed it cannot complete.
    QAction* check = nullptr;
    for (QAction* a : r.scene->mainWindow().menuBar()->actions())
        if (a->menu() && a->text().remove('&') == "Help") check = menuItem(a->menu(), "Check for Updates\u2026");
    ASSERT_TRUE(check);
    ASSERT_TRUE(check->isEnabled());
    std::vector<std::string> said;
    QObject::connect(&updates, &UpdateManager::changed, &updates, [&] {
        if (said.empty() || said.back() != updates.statusMessage()) said.push_back(updates.statusMessage());
    });
    check->trigger();
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.front(), "Checking for updates\u2026");
    EXPECT_TRUE(QTest::qWaitFor([&] { return updates.statusMessage() == "Update check could not complete"; }, 5000))
        << updates.statusMessage();
    EXPECT_TRUE(check->isEnabled()) << "pressed again, it checks again";
}

TEST(Scene, ANewerReleaseOnTheFeedIsToldToTheOperator) {
    FullSceneRig r;
    LoopbackFeed feed;
    const FeedKeys keys;
    feed.publish("/feed.json", R"({"version":"99.0","build":5,"releaseNotes":"https://example.org/notes"})", keys);
    r.updater = [&](Settings& settings, FeedUpdater::Presenter present) {
        UpdateFeedConfig config;
        config.address = feed.address("/feed.json").toStdString();
        config.key = keys.publicKey;
        config.runningVersion = "0.1.0";
        config.allowLoopbackHttp = true;
        return std::make_unique<FeedUpdater>(settings, std::move(config), std::move(present));
    };
    r.start();
    UpdateManager& updates = r.scene->updates();
    // The first run's launch check is due; with no show audio the release is put before the operator.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.prompter->alertsAsked.empty(); }, 10000));
    const StoreAlert told = r.prompter->alertsAsked.front();
    EXPECT_EQ(told.title, "Update Available");
    EXPECT_EQ(told.message.rfind("Quorvales 99.0 (build 5) is available. This computer runs ", 0), 0u) << told.message;
    EXPECT_EQ(told.buttons, (std::vector<std::string>{"Release Notes", "Later"}));
    EXPECT_EQ(updates.statusMessage(), "Update check complete");
    EXPECT_NE(updates.lastCheckedText(), "Not checked yet");

    // The operator's check against an older release says so and tells nothing more.
    feed.publish("/feed.json", R"({"version":"0.0.9"})", keys);
    updates.checkNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return updates.statusMessage() == "Quorvales is up to date"; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(r.prompter->alertsAsked.size(), 1u);
}

TEST(Scene, WithoutASoundServerTheStatusSaysSoAndSaysWhenOneComes) {
    SceneRig r;
    auto server = std::make_shared<SwitchableServer>();
    r.start({"quorvales"}, server);
    AppStore& store = r.scene->store();
    EXPECT_EQ(store.shell().statusMessage(), "No sound server \u2014 sound starts as soon as one is running");
    server->setReachable(true); // on the listener's thread in the program; the news arrives queued
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.shell().statusMessage() == "Sound server back"; }, 5000));
    server->setReachable(false);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return store.shell().statusMessage() == "Sound server lost \u2014 reconnecting"; }, 5000));
}

TEST(Scene, TerminationSignalsReachTheEventLoopAndTheProcessLivesOn) {
    guiApp();
    app::TerminationSignals relay;
    ASSERT_TRUE(relay.installed());
    QSignalSpy spy(&relay, &app::TerminationSignals::received);
    ::raise(SIGTERM);
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(spy.takeFirst().at(0).toInt(), SIGTERM);
    ::raise(SIGINT);
    ASSERT_TRUE(spy.count() > 0 || spy.wait(5000));
    EXPECT_EQ(spy.takeFirst().at(0).toInt(), SIGINT);
}

// Once quitting is decided the process ends by the deadline with the quit's status, even when its last
// steps are held (here a child of this test that would wait for good), and says that it did not wait.
TEST(Scene, AQuitHeldPastItsDeadlineEndsTheProcessWithItsStatus) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        app::TerminationSignals::endProcessWithin(std::chrono::milliseconds(200), 3);
        for (;;) ::pause(); // a join on a worker a disk holds
    }
    ::close(out[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by its own deadline, not by a signal";
    EXPECT_EQ(WEXITSTATUS(status), 3);
    char said[256] = {};
    const ssize_t n = ::read(out[0], said, sizeof said - 1);
    ::close(out[0]);
    EXPECT_GT(n, 0);
    EXPECT_NE(std::string(said).find("quit without waiting for work held by a disk that does not answer"),
              std::string::npos)
        << said;
}

} // namespace
} // namespace qv::test
