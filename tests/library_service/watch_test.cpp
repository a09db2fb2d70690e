// The folder poll, driven by hand, and the kernel's watch: what starts a "folder change" scan and what
// does not.
#include "LibraryKit.h"

namespace qv::libtest {
namespace {

// Each test starts with one sound in a watched root, one in an unwatched root, and a finished
// "manual" scan. It then changes files, calls poll() itself and compares the date of the last scan
// with the one kept in last.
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
        // Read only after the scan: before a first scan there is no date to dereference.
        last = *s->lastScan();
    }
    bool rescanned() const { return *s->lastScan() != last; }

    // The unwatched root's path text begins with the watched one's: the poll tells them apart by folder.
    fs::path watched = dir("Watched"), unwatched = dir("Watched 2");
    // Declared in the derived class, so the service is destroyed before the base fixture's
    // members.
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
    // The poll only starts the scan; settle lets it finish before its date and status are read.
    poll(*s);
    settle(*s);
    EXPECT_TRUE(rescanned());
    EXPECT_EQ(s->status(), "Library: 3 tracks · 2 roots · scanned folder change");
}

// The changes run in order on the same file, so the touch must come before the removal. Moving the
// time by five seconds leaves the size as it was, so the modification time alone has to give the
// change away.
TEST_F(WatchTest, ATouchedOrRemovedSoundCountsToo) {
    struct Change {
        const char* name;
        std::function<void()> make;
    } changes[] = {
        {"touched", [&] { fs::last_write_time(watched / "one.wav", fs::last_write_time(watched / "one.wav") + std::chrono::seconds(5)); }},
        {"removed", [&] { fs::remove(watched / "one.wav"); }},
    };
    for (const auto& c : changes) {
        // A new starting point for each change; otherwise the second would pass on the scan the
        // first one brought.
        last = *s->lastScan();
        c.make();
        poll(*s);
        settle(*s);
        EXPECT_TRUE(rescanned()) << c.name;
    }
    // Only the unwatched root's two.wav is left.
    EXPECT_EQ(s->trackList().size(), 1u);
}

TEST_F(WatchTest, OtherFilesAndUnwatchedRootsWaitForAScan) {
    writeText(watched / "notes.txt", "changed");
    writeText(watched / ".hidden.wav", "hidden");
    wav(unwatched / "three.wav");
    poll(*s);
    EXPECT_FALSE(rescanned());
    EXPECT_EQ(s->trackList().size(), 2u);
    // A requested scan reads every root, whether watched or not, so it finds three.wav, which the
    // poll passed over. The hidden file and the text file stay out, which makes three tracks.
    scan(*s, "manual"); // "Scan Now"
    EXPECT_EQ(s->trackList().size(), 3u);
}

TEST_F(WatchTest, WithoutAWatchedRootThePollDoesNothing) {
    // Roots keep the order they were added in, so the first is the watched one.
    s->setWatch(s->rootRecords()[0].id, false);
    wav(watched / "new.wav");
    poll(*s);
    EXPECT_FALSE(rescanned());
}

TEST_F(WatchTest, TheTimerPollsOnItsOwn) {
    // A second service, given no roots here: it takes both from the snapshot file that the
    // fixture's service wrote.
    auto timed = makeService(true, 10);
    // The startup scan must be over before the new file is made, or it could list later.wav itself
    // and leave no folder change to report.
    ASSERT_TRUE(
        settleUntil([&] { return timed->status() == "Library: 2 tracks · 2 roots · scanned startup"; }, kScanGuard));
    wav(watched / "later.wav");
    EXPECT_TRUE(settleUntil([&] { return timed->status() == "Library: 3 tracks · 2 roots · scanned folder change"; },
                            kScanGuard))
        << timed->status();
}

// A service that watches on its own: the kernel's watch on every watched root, the slow poll never due
// within the test.
class KernelWatchTest : public LibraryTest {
protected:
    void SetUp() override {
        wav(watched / "one.wav");
        wav(unwatched / "two.wav");
        MediaLibraryOptions o;
        o.duration = WaveformAnalyzer::quickDurationOfOpen;
        o.access = access;
        o.snapshotFile = snapshot();
        // One hour, so a "folder change" scan seen in these tests comes from the kernel's watch
        // and not from the poll.
        o.pollIntervalMs = 3'600'000;
        // OtherFilesHiddenNamesAndUnwatchedRootsStartNoScan waits ten times this long, so a longer
        // quiet time needs a longer wait there.
        o.quietMs = 20;
        o.startupScan = false;
        s = std::make_unique<MediaLibraryService>(std::move(o));
        const auto root = s->addRoot(watched, true).id;
        s->setWatch(s->addRoot(unwatched, true).id, false);
        scan(*s);
        // The watch may begin some time after addRoot returns, and a change made before then could
        // go unheard.
        ASSERT_TRUE(settleUntil([&] { return s->isKernelWatched(root); }, kScanGuard));
        ASSERT_FALSE(s->isKernelWatched(s->rootRecords()[1].id)) << "an unwatched root";
        // Lets scans queued by the new roots end before the date is taken, so that a late one is
        // not mistaken for the answer to a test's change.
        settle(*s);
        last = *s->lastScan();
    }
    /// Waits for the next scan to be published.
    bool rescanned() {
        // Waiting for isScanning() to turn false keeps the caller from reading tracks while a
        // further scan runs. On success last moves on to the new date, so the next call waits for
        // a newer scan; on a timeout it stays as it was.
        return settleUntil([&] { return *s->lastScan() != last && !s->isScanning(); }, kScanGuard) &&
               (last = *s->lastScan(), true);
    }

    fs::path watched = dir("Watched"), unwatched = dir("Unwatched");
    std::unique_ptr<MediaLibraryService> s;
    Date last;
};

// Each change builds on the ones before. From one.wav and two.wav the count goes to 3 with a.wav,
// stays 3 after the touch, rises to 5 with b.wav and c.wav, stays 5 after the rename, falls to 3
// when their folder leaves, and to 2 without one.wav.
TEST_F(KernelWatchTest, SoundsAddedTouchedMovedOrRemovedAreHeardWithoutAPoll) {
    struct Change {
        const char* what;
        std::function<void()> make;
        std::size_t tracks;
    } changes[] = {
        // The unwatched root's sound counts among the tracks throughout.
        {"a sound in a folder made after the watch began", [&] { wav(watched / "New" / "Deeper" / "a.wav"); }, 3},
        {"a sound touched",
         [&] { fs::last_write_time(watched / "one.wav", fs::last_write_time(watched / "one.wav") + std::chrono::seconds(5)); },
         3},
        {"a folder of sounds moved in",
         [&] {
             // Both sounds are made outside the watched root, so the rename brings them in as one
             // folder, and the service must look inside it to find them.
             wav(tmp.path() / "Outside" / "b.wav");
             wav(tmp.path() / "Outside" / "c.wav");
             fs::rename(tmp.path() / "Outside", watched / "Moved In");
         },
         5},
        {"a sound renamed", [&] { fs::rename(watched / "Moved In" / "b.wav", watched / "Moved In" / "d.wav"); }, 5},
        {"a folder moved out", [&] { fs::rename(watched / "Moved In", tmp.path() / "Away"); }, 3},
        {"a sound removed", [&] { fs::remove(watched / "one.wav"); }, 2},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.make();
        // Stops the test on failure, since the later counts rely on this change having been taken
        // in.
        ASSERT_TRUE(rescanned());
        EXPECT_EQ(s->trackList().size(), c.tracks);
        EXPECT_NE(s->status().find("scanned folder change"), std::string::npos) << s->status();
    }
}

TEST_F(KernelWatchTest, OtherFilesHiddenNamesAndUnwatchedRootsStartNoScan) {
    writeText(watched / "notes.txt", "changed");
    writeText(watched / ".hidden.wav", "hidden");
    fs::create_directories(watched / ".cache");
    wav(watched / ".cache" / "x.wav");
    wav(unwatched / "three.wav");
    // Nothing may come of those within ten times the quiet time.
    EXPECT_FALSE(qv::test::settleUntil([&] { return *s->lastScan() != last || s->isScanning(); },
                                       std::chrono::milliseconds(200)));
    EXPECT_EQ(s->trackList().size(), 2u);
    // A sound is taken, and with the scan it brings, the unwatched root's new one too.
    wav(watched / "last.wav");
    ASSERT_TRUE(rescanned());
    // one.wav, two.wav, three.wav and last.wav; the hidden file and the sound in the hidden folder
    // are still not listed.
    EXPECT_EQ(s->trackList().size(), 4u);
}

// 0x01021997 and 0x01021994 differ only in their last digit and fall on opposite sides, so the
// whole value must be compared. A failure prints the number in hex, as it stands in the list.
TEST(FolderWatchKinds, NetworkFileSystemsAreToldFromLocalOnes) {
    for (const long network : {0x6969L, 0x517BL, 0xFF534D42L, 0xFE534D42L, 0x65735546L, 0x01021997L})
        EXPECT_TRUE(library::FolderWatch::isNetworkFileSystem(network)) << std::hex << network;
    for (const long local : {0xEF53L, 0x01021994L, 0x9123683EL, 0x58465342L, 0x794C7630L})
        EXPECT_FALSE(library::FolderWatch::isNetworkFileSystem(local)) << std::hex << local;
}

} // namespace
} // namespace qv::libtest
