// The working draft and the recovery snapshots as files: the autosave debounce, an edit surviving a
// killed process, snapshots of idle shows skipped, restoring a snapshot (and a bad one).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "platform/core/AtomicFile.h"
#include "platform/settings/Settings.h"
#include "store/core/SettingKeys.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "store/files/ShowRestores.h"
#include "store/persistence/ProjectDraft.h"
#include "store/shell/ShellState.h"
#include "support/HeldDraftWriter.h"
#include "support/StoreRig.h"

using namespace qv;

namespace {

std::filesystem::path draftFile(const test::StoreRig& rig) {
    return rig.workingDraftFolder() / "working-draft.quorvale.json";
}

std::string contents(const std::filesystem::path& p) {
    std::string text;
    readWholeFile(p, text);
    return text;
}

std::vector<std::filesystem::path> snapshots(const test::StoreRig& rig) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(rig.workingDraftFolder() / "Recovery", ec))
        if (e.path().filename().string().rfind("recovery-", 0) == 0) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

/// The file's inode: every write through a temporary file renamed into place gives the name a new one.
ino_t inodeOf(const std::filesystem::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::string draftShowName(const test::StoreRig& rig) {
    const auto bundle = ProjectDraft::readBundleFile(draftFile(rig));
    return bundle ? bundle->show.name : "(unreadable)";
}

/// The hidden entries (temporary files) of the draft folder and its recovery folder.
std::vector<std::string> hiddenEntries(const test::StoreRig& rig) {
    std::vector<std::string> out;
    for (const auto& folder : {rig.workingDraftFolder(), rig.workingDraftFolder() / "Recovery"}) {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec))
            if (e.path().filename().string().front() == '.') out.push_back(e.path().filename().string());
    }
    return out;
}

void rename(AppStore& store, const std::string& name) {
    store.document().registerUndo("Rename show");
    store.document().editShow([&](ShowSet& s) { s.name = name; });
    store.document().markShowChanged();
}

} // namespace

TEST(StoreDraft, ABurstOfEditsIsWrittenOnceThreeQuartersOfASecondAfterTheLast) {
    test::StoreRig rig;
    auto& store = rig.start();
    rig.advance(0.3);
    rig.waitForWrites();
    for (int i = 0; i < 10; ++i) {
        rename(store, "Edit " + std::to_string(i));
        rig.advance(0.5);
        rig.waitForWrites();
        EXPECT_EQ(contents(draftFile(rig)).find("\"Edit "), std::string::npos) << "written too early, edit " << i;
    }
    rig.advance(0.3);
    rig.waitForWrites();
    EXPECT_NE(contents(draftFile(rig)).find("\"Edit 9\""), std::string::npos);
}

TEST(StoreDraft, AFailingDraftIsSaidOnceStandsWhileItFailsAndGoesWhenADraftIsWrittenAgain) {
    test::StoreRig rig;
    auto& store = rig.start();
    rig.advance(0.3);
    rig.waitForWrites();
    // A folder where the draft goes: every write fails, as on a full or read-only disk.
    const auto draft = draftFile(rig);
    const auto failWrites = [&](bool fail) {
        std::filesystem::remove_all(draft);
        if (fail) std::filesystem::create_directories(draft / "held");
    };
    const auto edit = [&](const std::string& name) {
        rename(store, name);
        rig.advance(0.8);
        rig.waitForWrites();
        rig.advance(0.3); // a tick, which takes down a message whose state has ended
        rig.settle();
    };
    // The reason first, then the draft's file that could not be written.
    const std::string warning = "Autosave failed: Is a directory (cannot replace ";
    const auto warns = [&](const std::string& said) {
        return said.rfind(warning, 0) == 0 && said.find("working-draft") != std::string::npos &&
               said.ends_with(" \u2014 unsaved changes are only in memory");
    };
    const auto warned = [&] { return warns(store.shell().statusMessage()); };

    failWrites(true);
    edit("Edit A");
    EXPECT_TRUE(warned()) << store.shell().statusMessage();
    store.shell().setStatusMessage("Playing Siren");
    edit("Edit B");
    EXPECT_EQ(store.shell().statusMessage(), "Playing Siren") << "said once while the writes keep failing";
    EXPECT_TRUE(warns(store.shell().standingWarning())) << "and it stands beside the messages that pass";

    failWrites(false);
    edit("Edit C");
    EXPECT_EQ(draftShowName(rig), "Edit C");
    EXPECT_EQ(store.shell().standingWarning(), "");
    EXPECT_EQ(store.shell().statusMessage(), "Playing Siren") << "another message is left alone";

    failWrites(true);
    edit("Edit D");
    EXPECT_TRUE(warned()) << "said again once a write had worked";
    failWrites(false);
    edit("Edit E");
    EXPECT_EQ(draftShowName(rig), "Edit E");
    EXPECT_EQ(store.shell().statusMessage(), "") << "the warning no longer holds";
    EXPECT_EQ(store.shell().standingWarning(), "");
}

// The child: a store on the folder given by the environment, one edit, the debounce passed and written,
// then it waits to be killed.
TEST(StoreDraftChild, DISABLED_EditThenWaitForTheKill) {
    const char* base = std::getenv("QV_STORE_CHILD_FOLDER");
    ASSERT_NE(base, nullptr);
    test::StoreRig rig;
    // The pack in place, as in the rig's own folder: the start-up need not make it.
    test::installSharedStockPack(std::filesystem::path(base) / "support");
    QuorvalePaths::setBaseFolders(std::filesystem::path(base) / "support", std::filesystem::path(base) / "documents");
    auto& store = rig.start();
    rename(store, "Survives the kill");
    rig.advance(1.0);
    rig.waitForWrites();
    std::printf("edited\n");
    std::fflush(stdout);
    for (;;)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

TEST(StoreDraft, AnEditIsInTheDraftAfterTheProcessIsKilled) {
    test::ensureCoreApp();
    test::TempFolder shared;
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QV_STORE_CHILD_FOLDER", QString::fromStdString(shared.path().string()));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=StoreDraftChild.*", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForStarted(10000));
    std::string out;
    while (out.find("edited") == std::string::npos) {
        ASSERT_TRUE(child.waitForReadyRead(60000)) << "the child never finished its edit: " << out;
        out += child.readAllStandardOutput().toStdString();
    }
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(10000);

    test::StoreRig rig;
    QuorvalePaths::setBaseFolders(shared.path() / "support", shared.path() / "documents");
    auto& store = rig.start();
    EXPECT_EQ(store.document().show().name, "Survives the kill");
    EXPECT_TRUE(store.document().isDirty());
}

TEST(StoreDraft, TimerSnapshotsOfAnIdleShowAreSkippedButEventSnapshotsAreNot) {
    test::StoreRig rig;
    rig.settings->setInt("qv.recoveryIntervalMinutes", 1);
    auto& store = rig.start();
    rig.advance(61);
    rig.waitForWrites();
    const auto afterFirst = snapshots(rig).size();
    EXPECT_EQ(afterFirst, 1u);
    rig.advance(120); // two more periods, nothing changed
    rig.waitForWrites();
    EXPECT_EQ(snapshots(rig).size(), afterFirst);
    rename(store, "Changed");
    rig.advance(60);
    rig.waitForWrites();
    EXPECT_EQ(snapshots(rig).size(), afterFirst + 1);
    // Two event snapshots in the same second keep both files.
    store.files().writeRecoverySnapshot("manual");
    store.files().writeRecoverySnapshot("manual");
    rig.waitForWrites();
    EXPECT_EQ(snapshots(rig).size(), afterFirst + 3);
    EXPECT_EQ(store.shell().statusMessage(), "Recovery snapshot saved · keeping last 10");
}

TEST(StoreDraft, ANewSnapshotIntervalRestartsTheTimerAtOnce) {
    test::StoreRig rig;
    auto& store = rig.start(); // every 5 minutes
    rename(store, "Changed");
    rig.advance(30);
    Settings::standard().set(setting::recoveryIntervalMinutes, std::int64_t(1));
    rig.advance(59); // a full new minute has not passed
    rig.waitForWrites();
    EXPECT_TRUE(snapshots(rig).empty());
    rig.advance(2);
    rig.waitForWrites();
    EXPECT_EQ(snapshots(rig).size(), 1u);
}

TEST(StoreDraft, RestoringASnapshotMakesItTheDirtyShowWithAnEmptyHistory) {
    test::StoreRig rig;
    auto& store = rig.start();
    store.document().setSetURL(std::nullopt); // a show never saved
    rename(store, "Before");
    store.files().writeRecoverySnapshot("manual");
    rig.waitForWrites();
    const auto file = store.files().lastRecoveryFile();
    ASSERT_TRUE(file);
    rename(store, "After");
    store.document().setSetURL(rig.folder / "Other Project.quorvale"); // another project is open

    store.files().restores().restoreRecoveryFile(*file);
    store.files().restores().waitForRecoveryRestore();
    rig.waitForWrites();
    EXPECT_EQ(store.document().show().name, "Before");
    EXPECT_TRUE(store.document().isDirty());
    EXPECT_FALSE(store.document().canUndo());
    EXPECT_EQ(store.shell().statusMessage().rfind("Restored recovery · ", 0), 0u) << store.shell().statusMessage();
    // The snapshot's show was never saved: the other project is no longer its save target.
    EXPECT_FALSE(store.document().setURL());
    const auto all = snapshots(rig);
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const auto& p) {
        return p.filename().string().find("pre-restore") != std::string::npos;
    }));
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const auto& p) {
        return p.filename().string().find("post-restore") != std::string::npos;
    }));
}

TEST(StoreDraft, AnUnreadableSnapshotChangesNothing) {
    test::StoreRig rig;
    auto& store = rig.start();
    rename(store, "Kept");
    const auto bad = rig.folder / "recovery-bad.quorvale.json";
    ASSERT_TRUE(writeFileAtomically(bad, "{\"meta\": 1}"));
    store.files().restores().restoreRecoveryFile(bad);
    store.files().restores().waitForRecoveryRestore();
    EXPECT_EQ(store.shell().statusMessage(), "Could not read recovery file: meta: expected an object, found a number");
    EXPECT_EQ(store.document().show().name, "Kept");
    EXPECT_TRUE(store.document().canUndo());
}

TEST(StoreDraft, ARestoreKeepsEveryListedSnapshot) {
    test::StoreRig rig;
    rig.settings->setInt("qv.recoveryKeepCount", 3);
    auto& store = rig.start();
    for (const char* name : {"One", "Two", "Three"}) {
        rename(store, name);
        store.files().writeRecoverySnapshot("manual");
        rig.waitForWrites();
    }
    const auto listed = snapshots(rig);
    ASSERT_EQ(listed.size(), 3u);
    rename(store, "Current work"); // kept by the restore's own first snapshot
    store.files().restores().restoreRecoveryFile(listed.front());
    store.files().restores().waitForRecoveryRestore();
    rig.waitForWrites();
    const auto after = snapshots(rig);
    for (const auto& p : listed)
        EXPECT_TRUE(std::filesystem::exists(p)) << p << " was pushed out by the restore";
    EXPECT_EQ(after.size(), 5u); // the restore's own two on top
    // The next ordinary snapshot prunes back to the keep count.
    rename(store, "Four");
    store.files().writeRecoverySnapshot("manual");
    rig.waitForWrites();
    EXPECT_EQ(snapshots(rig).size(), 3u);
}

TEST(StoreDraft, AFailedManualSnapshotIsOnTheStatusLine) {
    test::StoreRig rig;
    auto& store = rig.start();
    store.files().writeRecoverySnapshot("manual");
    rig.waitForWrites();
    // A plain file where the recovery folder belongs: no snapshot can be written.
    const auto folder = rig.workingDraftFolder() / "Recovery";
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(writeFileAtomically(folder, "not a folder"));
    rename(store, "Changed");
    store.shell().setStatusMessage("Ready");
    store.files().writeRecoverySnapshot("manual");
    rig.waitForWrites();
    EXPECT_EQ(store.shell().statusMessage().rfind("Recovery snapshot failed", 0), 0u) << store.shell().statusMessage();
    // The timer's own failure stays off the status line.
    store.shell().setStatusMessage("Ready");
    rename(store, "Changed again");
    store.files().writeRecoverySnapshot("timer");
    rig.waitForWrites();
    EXPECT_EQ(store.shell().statusMessage(), "Ready");
}

TEST(StoreDraft, DraftsAndSnapshotsAreWrittenOnlyAfterAChangeWholeAndByTheWriterThread) {
    test::StoreRig rig;
    auto& store = rig.start();
    rename(store, "First");
    store.files().flushDraftNow();
    store.files().writeRecoverySnapshot("timer");
    rig.waitForWrites();
    const auto inode = inodeOf(draftFile(rig));
    const auto taken = snapshots(rig).size();

    // Nothing changed: neither the draft nor any event's snapshot is written again.
    store.files().flushDraftNow();
    for (const char* reason : {"timer", "quit", "pre-load", "pre-qlab-import"})
        store.files().writeRecoverySnapshot(reason);
    rig.waitForWrites();
    EXPECT_EQ(inodeOf(draftFile(rig)), inode) << "an unchanged draft was written again";
    EXPECT_EQ(snapshots(rig).size(), taken) << "an unchanged show was snapshotted again";

    // A change is written, on the writer's thread: the calls return while it is held, and until then the
    // files on disk are the earlier ones, whole.
    test::HeldDraftWriter held(store.files().draftWriter(), true);
    rename(store, "Second");
    store.files().flushDraftNow();
    store.files().writeRecoverySnapshot("timer");
    EXPECT_EQ(inodeOf(draftFile(rig)), inode);
    EXPECT_EQ(snapshots(rig).size(), taken);
    held.release();
    rig.waitForWrites();
    EXPECT_NE(*held.ran, std::this_thread::get_id());
    EXPECT_EQ(draftShowName(rig), "Second");
    EXPECT_EQ(snapshots(rig).size(), taken + 1);
    EXPECT_EQ(hiddenEntries(rig), std::vector<std::string>{}) << "a temporary file was left beside the draft";
}

TEST(StoreDraft, QuittingGivesUpOnADiskThatDoesNotAnswerAndTheStoreStillGoes) {
    test::StoreRig rig;
    auto& store = rig.start();
    rename(store, "Kept");
    store.files().flushDraftNow();
    rig.waitForWrites();
    test::HeldDraftWriter held(store.files().draftWriter(), true);
    rename(store, "Not yet written");
    store.files().flushDraftNow();
    store.files().writeRecoverySnapshot("quit");
    EXPECT_FALSE(store.files().finishDraftWritesWithin(std::chrono::milliseconds(50)));
    rig.store.reset(); // does not wait for the held writer
    held.release();
    EXPECT_EQ(draftShowName(rig), "Kept") << "the draft on disk stays whole";
}
