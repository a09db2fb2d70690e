// The folder poll, driven by hand: what starts a "folder change" scan and what does not.
#include "LibraryKit.h"

namespace qv::libtest {
namespace {

class WatchTest : public LibraryTest {
protected:
    void SetUp() override {
        wav(watched / "one.wav");
        wav(unwatched / "two.wav");
        s = makeService();
        s->addRoot(watched, true);
        s->setWatch(s->addRoot(unwatched, true).id, false);
        scan(*s);
        ASSERT_EQ(s->trackList().size(), 2u);
        last = *s->lastScan();
    }
    bool rescanned() const { return *s->lastScan() != last; }

    // The unwatched root's path text begins with the watched one's: the poll tells them apart by folder.
    fs::path watched = dir("Watched"), unwatched = dir("Watched 2");
    std::unique_ptr<MediaLibraryService> s;
    Date last;
};

TEST_F(WatchTest, NothingChangedStartsNoScan) {
    poll(*s);
    EXPECT_FALSE(rescanned());
    EXPECT_EQ(s->status(), "Library: 2 tracks · 2 roots · scanned manual");
}

TEST_F(WatchTest, ANewSoundUnderAWatchedRootStartsAFolderChangeScan) {
    wav(watched / "Sub" / "new.wav");
    poll(*s);
    settle(*s);
    EXPECT_TRUE(rescanned());
    EXPECT_EQ(s->status(), "Library: 3 tracks · 2 roots · scanned folder change");
}

TEST_F(WatchTest, ATouchedOrRemovedSoundCountsToo) {
    struct Change {
        const char* name;
        std::function<void()> make;
    } changes[] = {
        {"touched", [&] { fs::last_write_time(watched / "one.wav", fs::last_write_time(watched / "one.wav") + std::chrono::seconds(5)); }},
        {"removed", [&] { fs::remove(watched / "one.wav"); }},
    };
    for (const auto& c : changes) {
        last = *s->lastScan();
        c.make();
        poll(*s);
        settle(*s);
        EXPECT_TRUE(rescanned()) << c.name;
    }
    EXPECT_EQ(s->trackList().size(), 1u);
}

TEST_F(WatchTest, OtherFilesAndUnwatchedRootsWaitForAScan) {
    writeText(watched / "notes.txt", "changed");
    writeText(watched / ".hidden.wav", "hidden");
    wav(unwatched / "three.wav");
    poll(*s);
    EXPECT_FALSE(rescanned());
    EXPECT_EQ(s->trackList().size(), 2u);
    scan(*s, "manual"); // "Scan Now"
    EXPECT_EQ(s->trackList().size(), 3u);
}

TEST_F(WatchTest, WithoutAWatchedRootThePollDoesNothing) {
    s->setWatch(s->rootRecords()[0].id, false);
    wav(watched / "new.wav");
    poll(*s);
    EXPECT_FALSE(rescanned());
}

TEST_F(WatchTest, TheTimerPollsOnItsOwn) {
    auto timed = makeService(true, 10);
    ASSERT_TRUE(spinUntil([&] { return timed->status() == "Library: 2 tracks · 2 roots · scanned startup"; }));
    wav(watched / "later.wav");
    EXPECT_TRUE(spinUntil([&] { return timed->status() == "Library: 3 tracks · 2 roots · scanned folder change"; }))
        << timed->status();
}

} // namespace
} // namespace qv::libtest
