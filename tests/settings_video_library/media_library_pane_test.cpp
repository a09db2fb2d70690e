// The Media Library pane over a real store with a media library service on temporary folders: the two
// project defaults kept in the settings (a stored value of another type reads as the default), the next
// project sheet following them, the sheet doors leaving the hub first, "Collect into Media…" only for a
// saved show and asking before it copies, the library's status and counts following a scan, and
// "Scan & Relink" relinking a missing pad and reporting it, one scan however often it is pressed.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "PaneServicesRig.h"
#include "model/UIPrefs.h"
#include "platform/settings/Settings.h"
#include "settings/SettingsControls.h"
#include "settings/panes/MediaLibraryPane.h"
#include "shell/icons/ShellIcons.h"
#include "shell/widgets/SettingsCard.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/files/ProjectSave.h"
#include "store/files/ShowFiles.h"
#include "store/media/MediaOps.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "support/EventLoop.h"

namespace qv::test {
namespace {

using Sheet = ShellState::Sheet;

// Runs the Media Library pane against the rig's real store and library service, with clicks on one
// side and settings, sheets, pad paths and status lines on the other. Much of the work finishes
// later: scans, file checks, the count before a collect and the copying itself. The helpers
// therefore wait for a signal, a prompt or a worker before a test reads any result. The rig turns
// off polling and the start-up scan, so the scans seen here are those a test sets off by adding a
// folder or pressing the button.
struct MediaLibraryPaneTest : PaneServicesRig {
    // The pane works on references to the store's parts and the rig's library, so it has to go
    // before they do; the rig's destructor resets it first.
    MediaLibraryPane& open() {
        return showPane(new MediaLibraryPane({store().document(), store().files(), store().media(), store().shell()},
                                             *library, Settings::standard()));
    }
    SettingsChoice* mode() { return control<SettingsChoice>("mediaDefaultMode"); }
    // Clicks the option itself in its middle, as a user would, so choosing the option that is
    // already current can be tried as well.
    void chooseMode(int index) {
        QTest::mouseClick(mode()->option(index), Qt::LeftButton, {}, mode()->option(index)->rect().center());
        QApplication::processEvents();
    }
    QString text(const char* name) { return control<QLabel>(name)->text(); }
    /// Runs "Scan & Relink" to its end.
    void scanAndRelink() {
        // The connection is made before the click so the end of the scan can't be missed. Asking
        // isScanning() alone would not do, since it is also false before a scan has begun.
        bool done = false;
        auto c = QObject::connect(library.get(), &library::MediaLibraryService::scanningChanged, [&] {
            if (!library->isScanning()) done = true;
        });
        click("mediaScanRelink");
        ASSERT_TRUE(settleUntil([&] { return done; }, std::chrono::seconds(30)));
        // The slot writes to the local `done`, so it must be cut off before this function returns.
        QObject::disconnect(c);
        QApplication::processEvents();
        store().media().waitForChecks(); // the sync asks about the pads' files off the main thread
        // The library's own file is written in the background too; waiting here keeps that write
        // from running into the next step.
        library->waitForWrites();
    }
    /// Adds a watched folder and waits for the scan it sets off.
    void addRoot(const std::filesystem::path& folder) {
        library->addRoot(folder, false);
        // The loop is turned inside the condition, because the scan's result reaches the library
        // and the pane through events. Without that the wait could run out its 30 seconds.
        ASSERT_TRUE(settleUntil(
            [&] {
                QApplication::processEvents();
                return !library->isScanning();
            },
            std::chrono::seconds(30)));
    }
};

TEST_F(MediaLibraryPaneTest, ShowsItsCardsWithTheDefaultsOfAnUntitledShow) {
    // Without a file the show counts as never saved, which is what leaves Collect disabled below.
    store().document().setSetURL(std::nullopt);
    MediaLibraryPane& p = open();
    QStringList titles;
    for (auto* card : p.findChildren<SettingsCard*>())
        titles << card->titleLabel()->text();
    EXPECT_EQ(titles, (QStringList{"Project media", "Watched media library", "How it works"}));
    // Asserted because both options are read by index next.
    ASSERT_EQ(mode()->count(), 2);
    EXPECT_EQ(mode()->option(0)->text(), "Contained (copy into Media/)");
    EXPECT_EQ(mode()->option(1)->text(), "Linked library (keep files in place)");
    EXPECT_EQ(mode()->current(), 0);
    EXPECT_TRUE(control<QCheckBox>("mediaProjectFolder")->isChecked());
    EXPECT_FALSE(control<QPushButton>("mediaCollect")->isEnabled()); // never saved
    EXPECT_TRUE(control<QPushButton>("mediaSyncProject")->isEnabled());
    EXPECT_TRUE(control<QPushButton>("mediaSyncLibrary")->isEnabled());
    // In a Qt button text a single ampersand marks a shortcut letter and a double one prints as
    // "&", so the doubled form is folded back before comparing.
    QStringList buttons;
    for (const char* name :
         {"mediaSyncProject", "mediaCollect", "mediaOpenLibrary", "mediaScanRelink", "mediaSyncLibrary"})
        buttons << control<QPushButton>(name)->text().replace("&&", "&");
    EXPECT_EQ(buttons, (QStringList{"Media Sync\u2026", "Collect into Media\u2026", "Open Media Library\u2026",
                                    "Scan & Relink", "Media Sync\u2026"}));
    // No scan has run yet, so the label is compared with the service's own words and not with
    // fixed text.
    EXPECT_EQ(text("mediaLibraryStatus"), QString::fromStdString(library->status()));
    EXPECT_EQ(text("mediaLibraryRoots"), "0");
    EXPECT_EQ(text("mediaLibraryTracks"), "0");
    EXPECT_EQ(text("mediaHowItWorks").split('\n').size(), 5);
    EXPECT_TRUE(text("mediaHowItWorks").startsWith("1. New Blank \u2192 New Project panel (or skip)"));
    // Checked once the pane is drawn: an icon name with no picture would be listed here.
    EXPECT_TRUE(ShellIcons::unresolvedRequests().empty());
    savePng("media_library_pane");
}

TEST_F(MediaLibraryPaneTest, TheDefaultsAreStoredAtOnceAndTheNextProjectSheetFollowsThem) {
    open();
    // The second click lands on the option already chosen and must not switch it back.
    chooseMode(1);
    chooseMode(1);
    EXPECT_FALSE(UIPrefs::defaultCopyMediaOnSave());
    // Looks at the raw setting as well, to show that a real boolean was stored.
    EXPECT_EQ(rig.settings->value(UIPrefs::Key::defaultCopyMediaOnSave.name), SettingsValue(false));
    click("mediaProjectFolder");
    EXPECT_FALSE(UIPrefs::defaultCreateProjectFolder());
    // The sheet takes its options from the defaults when it opens: copying off becomes linked
    // media, and the folder box follows the other switch.
    store().files().project().openSaveProjectSheet(SaveProjectPurpose::newShow);
    ASSERT_TRUE(store().files().project().saveProjectModel().has_value());
    EXPECT_EQ(store().files().project().saveProjectModel()->options.mediaMode, ProjectMediaMode::linked);
    EXPECT_FALSE(store().files().project().saveProjectModel()->options.createProjectFolder);
    // Finishes the sheet with an empty result, so it isn't left pending while the defaults are
    // changed back.
    store().files().project().finishSaveProject(SaveProjectSheetResult{});

    chooseMode(0);
    chooseMode(0);
    // A single click, since the box toggles, whereas an option of the choice can be clicked twice
    // with the same outcome.
    click("mediaProjectFolder");
    EXPECT_TRUE(UIPrefs::defaultCopyMediaOnSave());
    EXPECT_TRUE(UIPrefs::defaultCreateProjectFolder());
    EXPECT_EQ(mode()->current(), 0);
    EXPECT_FALSE(store().document().isDirty()); // this computer's defaults, not the show's
}

TEST_F(MediaLibraryPaneTest, StoredValuesOfAnotherTypeReadAsTheDefaults) {
    // Neither value is a boolean. Converted loosely, the 0 would switch the project folder off, so
    // a checked box shows that the type is respected.
    rig.settings->set(UIPrefs::Key::defaultCopyMediaOnSave.name, SettingsValue(std::string("no")));
    rig.settings->set(UIPrefs::Key::defaultCreateProjectFolder.name, SettingsValue(std::int64_t(0)));
    open();
    EXPECT_EQ(mode()->current(), 0);
    EXPECT_TRUE(control<QCheckBox>("mediaProjectFolder")->isChecked());
    // Choosing an option replaces the badly typed value with one that reads back properly.
    chooseMode(1);
    EXPECT_FALSE(UIPrefs::defaultCopyMediaOnSave());
}

TEST_F(MediaLibraryPaneTest, TheSheetDoorsLeaveTheHubFirst) {
    open();
    struct Case {
        const char* button;
        Sheet opens;
    };
    for (const Case& c :
         {Case{"mediaSyncProject", Sheet::showMissingMedia}, Case{"mediaSyncLibrary", Sheet::showMissingMedia},
          Case{"mediaOpenLibrary", Sheet::showLibrary}}) {
        SCOPED_TRACE(c.button);
        for (int i = 0; i < 2; ++i) {
            // Each pass begins with the hub open and the target sheet closed, so the second press
            // meets the same state as the first. The recording starts after this setup, which
            // keeps these two changes out of `order`.
            store().shell().setShown(Sheet::showSetup, true);
            store().shell().setShown(c.opens, false);
            std::vector<Sheet> order;
            auto conn =
                QObject::connect(&store().shell(), &ShellState::shownChanged, [&](Sheet s) { order.push_back(s); });
            click(c.button);
            // The slot holds a reference to this pass's `order`, which is gone at the end of the
            // pass.
            QObject::disconnect(conn);
            EXPECT_FALSE(store().shell().isShown(Sheet::showSetup));
            EXPECT_TRUE(store().shell().isShown(c.opens));
            // Compared as a whole list: the hub's change must come before the sheet's, and no
            // further sheet may change in between or afterwards.
            EXPECT_EQ(order, (std::vector<Sheet>{Sheet::showSetup, c.opens}));
        }
    }
}

TEST_F(MediaLibraryPaneTest, CollectIsOfferedOnceTheShowHasAFile) {
    store().document().setSetURL(std::nullopt);
    open();
    EXPECT_FALSE(control<QPushButton>("mediaCollect")->isEnabled());
    // Setting the path is enough. Nothing is saved in this test, so the button follows the show's
    // address and not a file on disk.
    store().document().setSetURL(rig.folder.path() / "documents" / "Show" / "Show.quorvale");
    QApplication::processEvents();
    EXPECT_TRUE(control<QPushButton>("mediaCollect")->isEnabled());
    store().document().setSetURL(std::nullopt);
    QApplication::processEvents();
    EXPECT_FALSE(control<QPushButton>("mediaCollect")->isEnabled());
}

TEST_F(MediaLibraryPaneTest, CollectAsksFirstAndCopiesExternalMediaIntoTheProject) {
    open();
    // Collecting needs a saved show. The rig's show has a file unless a test clears it, as some
    // others do.
    ASSERT_TRUE(store().document().setURL().has_value());
    SoundButton pad = store().document().show().groups.at(0).pages.at(0).buttons.at(0);
    // The pad is edited as a copy and handed back through the editing service. Its file lies in a
    // folder of its own, away from the project's media.
    pad.filePath = (audioFolder("outside", 1) / "outside-0.wav").string();
    store().editing().updateButton(pad, false);

    // The answers are used in order: the first press is cancelled, the second goes ahead.
    rig.prompter->alertAnswers = {"Cancel", "Collect"};
    // The question follows the count of outside files, made off the main thread.
    const auto asked = [&](std::size_t n) {
        return test::settleUntil([&] { return rig.prompter->alertsAsked.size() >= n; });
    };
    click("mediaCollect");
    asked(1);
    ASSERT_EQ(rig.prompter->alertsAsked.size(), 1u);
    EXPECT_EQ(rig.prompter->alertsAsked[0].title, "Collect media into project?");
    // After Cancel the pad must still point at the outside file.
    EXPECT_EQ(store().document().show().button(pad.id)->filePath, pad.filePath);

    click("mediaCollect");
    asked(2);
    ASSERT_EQ(rig.prompter->alertsAsked.size(), 2u);
    // The copies run off the main thread; their progress and Cancel are on the Media Sync sheet.
    EXPECT_TRUE(store().shell().isShown(ShellState::Sheet::showMissingMedia));
    // The pad's path is read only after the collect has ended; until then it may still be the old
    // one.
    store().files().project().waitForCollect();
    const auto collected = store().document().show().button(pad.id)->filePath.value_or("");
    // The pad now plays a copy: its path has changed and holds a Media folder.
    EXPECT_NE(collected, *pad.filePath);
    EXPECT_NE(collected.find("Media"), std::string::npos) << collected;
}

TEST_F(MediaLibraryPaneTest, ScanAndRelinkFollowsTheLibraryAndRelinksAMissingPad) {
    open();
    // Creates music-0.wav and music-1.wav. The pad below asks for MUSIC-1.WAV in a folder that is
    // never made, so only a match by name without regard to case can find it.
    const auto music = audioFolder("music", 2);
    // A pad whose file went missing and is now in the library under the same name (other case).
    SoundButton pad = store().document().show().groups.at(0).pages.at(0).buttons.at(0);
    pad.filePath = (rig.folder.path() / "gone" / "MUSIC-1.WAV").string();
    store().editing().updateButton(pad, false);
    // Adding the folder indexes its two files but leaves the pad as it is, which is why the sync
    // after it can still report one relinked.
    addRoot(music);
    EXPECT_EQ(text("mediaLibraryRoots"), "1");
    EXPECT_EQ(text("mediaLibraryTracks"), "2");

    scanAndRelink();
    EXPECT_EQ(text("mediaLibraryStatus"), "Library: 2 tracks \u00b7 1 root \u00b7 scanned sync");
    EXPECT_EQ(store().shell().statusMessage(), "Library sync: relinked 1 \u00b7 0 still missing");
    EXPECT_EQ(store().document().show().button(pad.id)->filePath, (music / "music-1.wav").string());

    // With a second folder the totals become 2 + 1 = 3 tracks in 2 roots. The pad was mended in
    // the first sync, so this one has nothing to relink and says so.
    addRoot(audioFolder("effects", 1));
    scanAndRelink();
    EXPECT_EQ(text("mediaLibraryStatus"), "Library: 3 tracks \u00b7 2 roots \u00b7 scanned sync");
    EXPECT_EQ(text("mediaLibraryRoots"), "2");
    EXPECT_EQ(text("mediaLibraryTracks"), "3");
    EXPECT_EQ(store().shell().statusMessage(), "Library sync: all cues linked (3 tracks indexed)");
    savePng("media_library_pane_scanned");
}

TEST_F(MediaLibraryPaneTest, ASecondPressDuringAScanStartsNoSecondScan) {
    open();
    addRoot(audioFolder("music", 1));
    // Counts scans as they begin: the signal comes at both ends, and only at the start is
    // isScanning() true. The connection is made after addRoot(), so that scan isn't counted.
    int scans = 0;
    QObject::connect(library.get(), &library::MediaLibraryService::scanningChanged, pane.get(), [&] {
        if (library->isScanning()) ++scans;
    });
    // Two presses before the scan's result can come back.
    auto* scan = control<QPushButton>("mediaScanRelink");
    QTest::mouseClick(scan, Qt::LeftButton, {}, scan->rect().center());
    // The label changes within the click itself, before any event is processed, so the user sees
    // at once that the press was taken.
    EXPECT_EQ(text("mediaLibraryStatus"), "Scanning library\u2026 (sync)");
    QTest::mouseClick(scan, Qt::LeftButton, {}, scan->rect().center());
    ASSERT_TRUE(settleUntil([&] { return !library->isScanning(); }, std::chrono::seconds(30)));
    QApplication::processEvents();
    // The closing message depends on checks of the pads' files made off the main thread, so they
    // must finish before it is read.
    store().media().waitForChecks();
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(text("mediaLibraryStatus"), "Library: 1 tracks \u00b7 1 root \u00b7 scanned sync");
    EXPECT_EQ(store().shell().statusMessage(), "Library sync: all cues linked (1 tracks indexed)");
}

} // namespace
} // namespace qv::test
