// The data folder's lists and files on a disk that stops answering (played at the file layer): the recent
// list, Open Recent's look at each project, the recovery restore and Restore Previous Session read and write
// off the main thread, a share that does not answer keeps its entry as last known, and a folder that does
// not answer in time is said.
#include <gtest/gtest.h>

#include "FilesRig.h"
#include "store/files/RecentProjects.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/ShowRestores.h"
#include "store/media/MediaChecks.h"
#include "store/persistence/ProjectDraft.h"
#include "support/LoadAndWait.h"
#include "support/StalledFiles.h"

using namespace qv;
using namespace qv::filestest;

namespace {

bool lists(const std::vector<fs::path>& recent, const fs::path& file) {
    return std::find(recent.begin(), recent.end(), file) != recent.end();
}

} // namespace

TEST(StalledFolders, ARecentProjectOnAShareThatStopsAnsweringHoldsNothingUp) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto onShare = writeShow(rig.folder / "Share" / "Gig" / "Gig.quorvale", ShowSet::empty("Gig"));
    test::loadAndWait(store.files(), onShare);
    store.files().recent().waitForRecentProjects();
    ASSERT_EQ(store.files().recent().recentProjectURLs().front(), onShare);
    const auto local = writeShow(rig.folder / "Local" / "Local.quorvale", ShowSet::empty("Local"));
    {
        test::StalledFiles share({rig.folder / "Share"});
        store.files().recent().rememberRecent(local);
        store.files().draftWriter().waitUntilIdle(); // the list's writer never reaches the share
        rig.settle();
        rig.clock->advance(std::chrono::duration<double>(MediaChecks::kDeadline).count() + 0.1);
        const auto recent = store.files().recent().recentProjectURLs();
        ASSERT_FALSE(recent.empty());
        EXPECT_EQ(recent.front(), local);
        EXPECT_TRUE(lists(recent, onShare)) << "a share that does not answer keeps its project listed";
        EXPECT_TRUE(share.mainThreadPaths().empty()) << share.mainThreadPaths().front();
    }
    store.files().recent().waitForRecentProjects();

    // A project found gone leaves the menu, and the list file at the next remember.
    fs::remove(onShare);
    store.files().recent().readRecentProjects();
    store.files().recent().waitForRecentProjects();
    EXPECT_FALSE(lists(store.files().recent().recentProjectURLs(), onShare));
    store.files().recent().rememberRecent(local);
    store.files().recent().waitForRecentProjects();
    const auto stored = ProjectDraft::recentList();
    EXPECT_EQ(std::count(stored.begin(), stored.end(), onShare.string()), 0);
}

TEST(StalledFolders, ARestoreFromADraftFolderThatStopsAnsweringIsSaidAndChangesNothing) {
    test::StoreRig rig;
    auto& store = rig.start();
    rename(store, "Kept");
    store.files().writeRecoverySnapshot("manual");
    rig.waitForWrites();
    const auto file = store.files().lastRecoveryFile();
    ASSERT_TRUE(file);
    rename(store, "Now");
    const auto show = store.document().sharedShow();
    {
        test::StalledFiles disk({ProjectDraft::workingDraftPath()});
        store.files().restores().restoreRecoveryFile(*file);
        rig.clock->advance(std::chrono::duration<double>(ShowFileQueue::kLoadAnswerBound).count() + 0.1);
        EXPECT_EQ(store.shell().statusMessage(), "Recovery file not restored: the draft folder " +
                                                     ProjectDraft::workingDraftPath().string() + " did not answer");
        EXPECT_EQ(store.document().sharedShow(), show);

        EXPECT_TRUE(store.files().restores().restorePreviousSession());
        rig.clock->advance(std::chrono::duration<double>(ShowRestores::kRestoreWaitBound).count() + 0.1);
        EXPECT_EQ(store.shell().statusMessage(), "Previous session not restored: the draft folder " +
                                                     ProjectDraft::workingDraftPath().string() + " did not answer");
        EXPECT_EQ(store.document().sharedShow(), show);
        EXPECT_TRUE(disk.mainThreadPaths().empty()) << disk.mainThreadPaths().front();
    }
    rig.waitForWrites();
    EXPECT_EQ(store.document().sharedShow(), show) << "the late answers are dropped";
    EXPECT_TRUE(rig.prompter->alertsAsked.empty());
}
