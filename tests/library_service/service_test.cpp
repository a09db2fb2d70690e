// The service's roots, its snapshot file across runs, folder access, and a snapshot that cannot be read.
#include "LibraryKit.h"
#include "support/AllocationCounter.h"
#include "support/TestFiles.h"

#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace qv::libtest {
namespace {

using ServiceTest = LibraryTest;

TEST_F(ServiceTest, WithoutAFileItAsksForAFolderThenScansNothing) {
    auto s = makeService(true);
    EXPECT_EQ(s->status(), "Add a media folder (Setup → Media Library)");
    EXPECT_TRUE(
        settleUntil([&] { return s->status() == "Library: 0 tracks · 0 roots · scanned startup"; }, kScanGuard));
    s->waitForWrites();
    EXPECT_TRUE(fs::exists(snapshot()));
}

TEST_F(ServiceTest, AddingTheSameFolderAgainUpdatesThatRoot) {
    auto s = makeService();
    const auto root = s->addRoot(dir("Music"), true);
    EXPECT_EQ(s->status(), "Added library root: Music");
    EXPECT_EQ(root.label, "Music");
    EXPECT_EQ(root.path, dir("Music").string());
    scan(*s);
    const std::string before = s->status();
    const auto again = s->addRoot(dir("Music") / "", false); // the same folder, with a trailing "/"
    EXPECT_EQ(again.id, root.id);
    EXPECT_FALSE(again.watch);
    EXPECT_EQ(s->status(), before);
    ASSERT_EQ(s->rootRecords().size(), 1u);
    EXPECT_FALSE(s->rootRecords()[0].watch);
    s->waitForWrites();
    EXPECT_NE(readText(snapshot()).find("\"watch\": false"), std::string::npos);
    settle(*s);
    EXPECT_EQ(s->status(), "Library: 0 tracks · 1 root · scanned root updated");
}

TEST_F(ServiceTest, RemovingARootDropsItsTracksAtOnce) {
    wav(dir("A") / "a.wav");
    wav(dir("B") / "b.wav");
    auto s = makeService();
    const auto a = s->addRoot(dir("A"), true);
    s->addRoot(dir("B"), true);
    scan(*s);
    ASSERT_EQ(s->trackList().size(), 2u);
    s->removeRoot(a.id);
    EXPECT_EQ(s->status(), "Removed library root");
    ASSERT_EQ(s->trackList().size(), 1u);
    EXPECT_EQ(s->trackList()[0].fileName, "b.wav");
    EXPECT_EQ(s->roots(), std::vector<fs::path>{dir("B")});

    // Removed while a scan runs: the scan's result does not bring its tracks back.
    const auto c = s->addRoot(dir("C"), true);
    wav(dir("C") / "c.wav");
    bool done = false;
    s->scanAll("manual", [&] { done = true; });
    s->removeRoot(c.id);
    ASSERT_TRUE(settleUntil([&] { return done; }, kScanGuard));
    ASSERT_EQ(s->trackList().size(), 1u);
    EXPECT_EQ(s->trackList()[0].fileName, "b.wav");

    s->waitForWrites();
    fs::remove(snapshot());
    s->removeRoot(Uuid::random());
    EXPECT_EQ(s->status(), "Removed library root");
    s->waitForWrites();
    EXPECT_TRUE(fs::exists(snapshot())) << "an unknown id still writes the file";
    fs::remove(snapshot());
    s->setWatch(Uuid::random(), false);
    s->waitForWrites();
    EXPECT_FALSE(fs::exists(snapshot())) << "setWatch with an unknown id writes nothing";
}

// A scan's merge of the roots' listings runs off the main thread on a pool quitting does not wait for:
// with every thread of Qt's global pool held, the scan still ends.
TEST_F(ServiceTest, AScanEndsWhileQtsGlobalPoolIsHeld) {
    wav(dir("A") / "a.wav");
    auto s = makeService();
    s->addRoot(dir("A"), true);
    auto release = std::make_shared<std::atomic<bool>>(false);
    QThreadPool* pool = QThreadPool::globalInstance();
    for (int i = 0; i < pool->maxThreadCount(); ++i)
        pool->start([release] {
            while (!release->load())
                QThread::msleep(1);
        });
    bool done = false;
    s->scanAll("manual", [&] { done = true; });
    EXPECT_TRUE(settleUntil([&] { return done; }, kScanGuard)) << "the scan waits for Qt's global pool";
    release->store(true);
    pool->waitForDone();
    ASSERT_TRUE(settleUntil([&] { return done; }, kScanGuard));
    EXPECT_EQ(s->trackList().size(), 1u);
}

TEST_F(ServiceTest, AFolderAddedWhileAScanRunsIsScannedAfterIt) {
    wav(dir("A") / "a.wav");
    wav(dir("B") / "b.wav");
    auto s = makeService();
    s->addRoot(dir("A"), true);
    scan(*s);
    bool done = false;
    s->scanAll("manual", [&] { done = true; });
    s->addRoot(dir("B"), true); // its own scan request meets the running one
    ASSERT_TRUE(
        settleUntil([&] { return s->status() == "Library: 2 tracks · 2 roots · scanned root added"; }, kScanGuard))
        << s->status();
    EXPECT_TRUE(done);
    EXPECT_FALSE(s->isScanning());
}

TEST_F(ServiceTest, TheLibraryComesBackInTheNextRun) {
    wav(dir("Music") / "Live" / "song.wav");
    std::vector<LibraryRoot> roots;
    std::vector<LibraryTrack> tracks;
    {
        auto s = makeService();
        s->addRoot(dir("Music"), true);
        s->setWatch(s->addRoot(dir("SFX"), true).id, false);
        scan(*s);
        roots = s->rootRecords();
        tracks = s->trackList();
    }
    auto s = makeService();
    EXPECT_EQ(s->rootRecords(), roots);
    EXPECT_EQ(s->trackList(), tracks);
    EXPECT_EQ(s->status(), "Library loaded: 1 tracks");
    EXPECT_TRUE(s->lastScan());
}

TEST_F(ServiceTest, FolderAccessIsStartedOnceAndStoppedOncePerRoot) {
    {
        auto s = makeService();
        const auto a = s->addRoot(dir("A"), true);
        s->addRoot(dir("B"), true);
        s->addRoot(dir("B"), true); // already a root: no second hold
        EXPECT_EQ(s->rootRecords()[0].bookmark, "bm:" + dir("A").string());
        s->removeRoot(a.id);
        EXPECT_EQ(access->stops[dir("A").string()], access->starts[dir("A").string()]);
        settle(*s);
    }
    EXPECT_EQ(access->total(access->starts), access->total(access->stops));
    access->starts.clear();
    access->stops.clear();
    {
        auto s = makeService(); // B's bookmark is resolved and held again
        EXPECT_EQ(access->starts[dir("B").string()], 1);
    }
    EXPECT_EQ(access->stops[dir("B").string()], 1);

    // Without bookmarks a root is still added, and held by the folder it was given.
    access->refuseBookmarks = true;
    access->starts.clear();
    access->stops.clear();
    {
        auto s = makeService();
        const auto c = s->addRoot(dir("C"), true);
        EXPECT_FALSE(c.bookmark);
        settle(*s);
    }
    EXPECT_EQ(access->starts[dir("C").string()], 1);
    EXPECT_EQ(access->stops[dir("C").string()], 1);
}

TEST_F(ServiceTest, AnUnreadableFileIsSetAsideBeforeTheFirstWrite) {
    // Damaged, the wrong shape, or written by a newer version: the library starts empty, and the file,
    // which may hold every root the operator had, is kept under another name instead of written over.
    const std::string texts[] = {
        "{\"roots\": [{\"id\": \"0B6C1F2E-1111-4222-8333-944455556666\", \"path\": \"/srv/Music\"",
        "{\"roots\": \"/srv/Music\", \"tracks\": []}",
        "{\"formatVersion\": 2, \"roots\": [{\"id\": \"0B6C1F2E-1111-4222-8333-944455556666\", \"path\": "
        "\"/srv/Music\", \"watch\": true}], \"tracks\": []}",
    };
    for (const auto& text : texts) {
        fs::remove_all(tmp.path() / "support");
        writeText(snapshot(), text);
        auto s = makeService(true);
        EXPECT_TRUE(s->rootRecords().empty());
        EXPECT_NE(s->status().find("Couldn’t read the media library file"), std::string::npos) << s->status();
        EXPECT_EQ(readText(snapshot()), text) << "reading never changes the file";
        const std::string told = "Library: 0 tracks · 0 roots · scanned startup · the unreadable library file was "
                                 "kept as media-library.unreadable.json";
        EXPECT_TRUE(settleUntil([&] { return s->status() == told; }, kScanGuard)) << s->status();
        s->waitForWrites();
        const fs::path aside = snapshot().parent_path() / "media-library.unreadable.json";
        EXPECT_EQ(readText(aside), text);
        EXPECT_EQ(readText(snapshot()), "{\n  \"lastScan\": \"" + s->lastScan()->iso8601() +
                                            "\",\n  \"roots\": [],\n  \"tracks\": []\n}\n");
        // The next unreadable file does not replace the one kept before.
        writeText(snapshot(), "garbage");
        auto next = makeService();
        next->addRoot(dir("Music"), true);
        EXPECT_TRUE(settleUntil(
            [&] {
                return next->status() ==
                       "Library: 0 tracks · 1 root · scanned root added · the unreadable library file "
                       "was kept as media-library.unreadable 2.json";
            },
            kScanGuard))
            << next->status();
        EXPECT_EQ(readText(aside), text);
        EXPECT_EQ(readText(snapshot().parent_path() / "media-library.unreadable 2.json"), "garbage");
        settle(*next);
        settle(*s);
    }
}

// A snapshot file larger than a file read whole may be is refused by its size, before any of it is
// allocated or read, and the status says so; the file is kept aside like any unreadable one.
TEST_F(ServiceTest, AHugeFileIsRefusedByItsSizeUnread) {
    test::writeSparseFile(snapshot(), std::uintmax_t(300) << 20);
    std::unique_ptr<MediaLibraryService> s;
    {
        test::CountAllocations counted;
        s = makeService();
        EXPECT_LT(counted.bytes(), std::size_t(16) << 20) << counted.describe();
    }
    EXPECT_EQ(s->status(), "Couldn’t read the media library file (media-library.json is 300.0 MB, more than the "
                           "256.0 MB a document may have); it will be kept aside — add a media folder (Setup → Media "
                           "Library)");
    EXPECT_TRUE(s->rootRecords().empty());
    EXPECT_EQ(fs::file_size(snapshot()), std::uintmax_t(300) << 20) << "reading never changes the file";
    settle(*s);
}

} // namespace
} // namespace qv::libtest
