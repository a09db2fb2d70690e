#include "PersistenceFixture.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "store/persistence/PersistenceFiles.h"

using namespace qv;
using test::PersistenceFixture;
namespace fs = std::filesystem;

TEST_F(PersistenceFixture, StashCopiesThePairAndTwoStashesSwapSessions) {
    EXPECT_TRUE(ProjectDraft::stashCurrentAsPrevious()) << "no draft: nothing to do";
    EXPECT_FALSE(ProjectDraft::hasPreviousSession());

    const ShowSet first = show("First");
    writeDraft(first, meta(first, true, docs / "First" / "First.quorvale"));
    ASSERT_TRUE(ProjectDraft::stashCurrentAsPrevious());
    EXPECT_TRUE(ProjectDraft::hasPreviousSession());
    EXPECT_EQ(read(draftDir() / "previous-session.quorvale.json"), read(draftDir() / "working-draft.quorvale.json"));
    EXPECT_EQ(read(draftDir() / "previous-session-meta.json"), read(draftDir() / "working-draft-meta.json"));
    EXPECT_TRUE(fs::exists(draftDir() / "working-draft.quorvale.json")) << "copied, never moved";

    const ShowSet second = show("Second");
    writeDraft(second, meta(second));
    const auto loaded = ProjectDraft::loadPreviousSession();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->show, first);
    EXPECT_EQ(loaded->message, "Restored previous session “First”");
    EXPECT_EQ(loaded->setURL, docs / "First" / "First.quorvale");
    EXPECT_TRUE(loaded->isDirty);
    ASSERT_TRUE(ProjectDraft::stashCurrentAsPrevious());
    EXPECT_EQ(ProjectDraft::previousSessionName(), "Second");
    EXPECT_FALSE(ProjectDraft::loadPreviousSession()->setURL);
}

TEST_F(PersistenceFixture, StashWithoutDraftMetaDropsTheOlderMeta) {
    const ShowSet old = show("Old");
    writeDraft(old, meta(old));
    ASSERT_TRUE(ProjectDraft::stashCurrentAsPrevious());
    const ShowSet next = show("Next");
    writeDraft(next, meta(next));
    fs::remove(draftDir() / "working-draft-meta.json");
    ASSERT_TRUE(ProjectDraft::stashCurrentAsPrevious());
    EXPECT_FALSE(fs::exists(draftDir() / "previous-session-meta.json"));
    // The name then comes from the show inside the bundle, not from a stale meta file.
    EXPECT_EQ(ProjectDraft::previousSessionName(), "Next");
}

// The stash replaces the previous session only with a whole copy: when the copy fails, the old
// previous session is still there, whole.
TEST_F(PersistenceFixture, FailedStashKeepsTheOldPreviousSession) {
    const ShowSet old = show("Old");
    writeDraft(old, meta(old));
    ASSERT_TRUE(ProjectDraft::stashCurrentAsPrevious());
    const std::string oldBundle = read(draftDir() / "previous-session.quorvale.json");
    const std::string oldMeta = read(draftDir() / "previous-session-meta.json");

    // A working draft that cannot be read (here a folder in its place).
    fs::remove(draftDir() / "working-draft.quorvale.json");
    fs::create_directories(draftDir() / "working-draft.quorvale.json");
    testing::internal::CaptureStdout();
    std::string err;
    EXPECT_FALSE(ProjectDraft::stashCurrentAsPrevious(&err));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Stash previous session failed: ", 0), 0u) << out;
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(read(draftDir() / "previous-session.quorvale.json"), oldBundle);
    EXPECT_EQ(read(draftDir() / "previous-session-meta.json"), oldMeta);
    EXPECT_EQ(ProjectDraft::loadPreviousSession()->show.name, "Old");
    // No temporary file is left beside them.
    for (const auto& e : fs::directory_iterator(draftDir()))
        EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

TEST_F(PersistenceFixture, PreviousSessionNameFallsBackFromMetaToBundle) {
    EXPECT_FALSE(ProjectDraft::previousSessionName());
    const ShowSet s = show("In The Bundle");
    auto m = meta(s);
    m.projectName = "In The Meta";
    writeDraft(s, m);
    ASSERT_TRUE(ProjectDraft::stashCurrentAsPrevious());
    EXPECT_EQ(ProjectDraft::previousSessionName(), "In The Meta");
    write(draftDir() / "previous-session-meta.json", "{}");
    EXPECT_EQ(ProjectDraft::previousSessionName(), "In The Bundle");
    write(draftDir() / "previous-session.quorvale.json", "damaged");
    EXPECT_FALSE(ProjectDraft::previousSessionName());
    EXPECT_FALSE(ProjectDraft::loadPreviousSession());
    EXPECT_TRUE(ProjectDraft::hasPreviousSession());
}

TEST_F(PersistenceFixture, RecentProjectsKeepTwelveExistingPathsMostRecentFirst) {
    std::vector<fs::path> files;
    for (int i = 0; i < 14; ++i) {
        files.push_back(docs / ("Show " + std::to_string(i)) / "Show.quorvale");
        write(files.back(), "x");
    }
    for (int i = 0; i < 13; ++i)
        ProjectDraft::rememberRecent(files[std::size_t(i)]);
    auto recent = ProjectDraft::recentPaths(20);
    ASSERT_EQ(recent.size(), 12u) << "the 13th drops the oldest";
    EXPECT_EQ(recent.front(), files[12].string());
    EXPECT_EQ(recent.back(), files[1].string());
    EXPECT_EQ(ProjectDraft::recentPaths(ProjectDraft::recentMenuLimit).size(), 8u);

    // Remembering again moves to the front without a duplicate.
    ProjectDraft::rememberRecent(files[5]);
    recent = ProjectDraft::recentPaths(20);
    EXPECT_EQ(recent.front(), files[5].string());
    EXPECT_EQ(std::count(recent.begin(), recent.end(), files[5].string()), 1);

    // A deleted project no longer comes out, and leaves the file at the next remember.
    fs::remove(files[12]);
    recent = ProjectDraft::recentPaths(20);
    EXPECT_EQ(std::count(recent.begin(), recent.end(), files[12].string()), 0);
    EXPECT_NE(read(draftDir() / "recent-projects.json").find(files[12].string()), std::string::npos);
    ProjectDraft::rememberRecent(files[13]);
    const std::string stored = read(draftDir() / "recent-projects.json");
    EXPECT_EQ(stored.find(files[12].string()), std::string::npos);
    EXPECT_EQ(stored.find('\n'), std::string::npos) << "compact";
}

// One file is one entry, whatever path it was opened by: a "..", a link to it or its folder, a relative
// path; and a list written before with such twins lists the file once.
TEST_F(PersistenceFixture, RecentProjectsListAFileOnceWhicheverPathReachedIt) {
    const fs::path doc = docs / "Game Day" / "Game Day.quorvale";
    write(doc, "x");
    fs::create_directory_symlink(docs / "Game Day", docs / "Season");
    ProjectDraft::rememberRecent(doc);
    ProjectDraft::rememberRecent(docs / "Game Day" / ".." / "Game Day" / "Game Day.quorvale");
    ProjectDraft::rememberRecent(docs / "Season" / "Game Day.quorvale");
    EXPECT_EQ(ProjectDraft::recentPaths(20), std::vector<std::string>{(docs / "Season" / "Game Day.quorvale").string()});
    const fs::path here = fs::current_path();
    fs::current_path(docs);
    ProjectDraft::rememberRecent(fs::path("Game Day") / "Game Day.quorvale");
    fs::current_path(here);
    EXPECT_EQ(ProjectDraft::recentPaths(20), std::vector<std::string>{doc.string()}) << "stored absolute";

    const nlohmann::json twins = std::vector<std::string>{doc.string(), (docs / "Season" / "Game Day.quorvale").string()};
    write(draftDir() / "recent-projects.json", twins.dump());
    EXPECT_EQ(ProjectDraft::recentPaths(20), std::vector<std::string>{doc.string()});
}

TEST_F(PersistenceFixture, RecentListThatIsNotAListOfTextsReadsEmpty) {
    const fs::path doc = docs / "A.quorvale";
    write(doc, "x");
    for (const char* content : {"not json", "{\"a\":1}", "[\"/x\", 3]"}) {
        write(draftDir() / "recent-projects.json", content);
        EXPECT_TRUE(ProjectDraft::recentPaths(8).empty()) << content;
    }
    ProjectDraft::rememberRecent(doc);
    EXPECT_EQ(ProjectDraft::recentPaths(8), std::vector<std::string>{doc.string()});
}

// The store flushes and stashes on its writer queue while other threads may snapshot: each pair on
// disk must always belong together.
TEST_F(PersistenceFixture, ConcurrentFlushesAndStashesKeepEachPairWhole) {
    std::vector<ShowSet> shows;
    for (int i = 0; i < 4; ++i)
        shows.push_back(show("Show " + std::to_string(i)));
    writeDraft(shows[0], meta(shows[0]));
    std::atomic<bool> stop{false};
    std::thread flusher([&] {
        for (int i = 0; i < 20; ++i)
            ProjectDraft::flushWorkingDraft(meta(shows[std::size_t(i % 4)]), shows[std::size_t(i % 4)]);
        stop = true;
    });
    int stashes = 0;
    while (!stop) {
        ASSERT_TRUE(ProjectDraft::stashCurrentAsPrevious());
        ++stashes;
        const auto bundle = ProjectDraft::loadPreviousSession();
        ASSERT_TRUE(bundle);
        EXPECT_EQ(ProjectDraft::previousSessionName(), bundle->show.name);
    }
    flusher.join();
    EXPECT_GT(stashes, 0);
}

// The menus ask whether there is a previous session at every change of the show, and the recent list is
// read and written on the main thread: neither waits while a write of a large show holds the draft folder.
TEST_F(PersistenceFixture, ThePreviousSessionAndRecentListAreAnsweredWhileAWriteHoldsTheFolder) {
    const fs::path doc = docs / "Show.quorvale";
    write(doc, "{}");
    writeDraft(show("Earlier"), meta(show("Earlier")));
    ASSERT_TRUE(ProjectDraft::stashCurrentAsPrevious());
    std::promise<void> held, answered;
    auto answeredFuture = answered.get_future();
    bool answeredWhileHeld = false;
    std::thread writer([&] {
        std::lock_guard lock(persistence::folderLock());
        held.set_value();
        // A generous bound: the main thread answers at once, or the test fails instead of hanging.
        answeredWhileHeld = answeredFuture.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    });
    held.get_future().wait();
    EXPECT_TRUE(ProjectDraft::hasPreviousSession());
    ProjectDraft::rememberRecent(doc);
    EXPECT_EQ(ProjectDraft::recentPaths(8), std::vector<std::string>{doc.string()});
    answered.set_value();
    writer.join();
    EXPECT_TRUE(answeredWhileHeld);
}
