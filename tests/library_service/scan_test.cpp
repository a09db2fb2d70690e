// Scanning fixture trees: what is indexed and with which values, the status line, ids across rescans,
// and bad input (vanished roots, no read rights, link loops, cut files, pipes).
#include <sys/stat.h>
#include <unistd.h>

#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "LibraryKit.h"
#include "library/LibraryScan.h"
#include "support/Fifo.h"

namespace qv::libtest {
namespace {

using ScanTest = LibraryTest;

TEST_F(ScanTest, IndexesVisibleAudioFilesWithTheirNamesAndFolders) {
    const fs::path root = dir("Music");
    wav(root / "SONG.WAV", 0.5);
    wav(root / "Drums.wav" / "kick.wav"); // a folder named like a sound: entered, not a track
    wav(root / ".hidden.wav");
    wav(root / ".dotdir" / "inside.wav");
    writeText(root / "clip.mp4", "not indexed");
    writeText(root / "noext", "not indexed");
    wav(root / "Intro" / "Intro.final.wav");
    wav(root / "Live" / "Intro" / "deep.wav");
    auto s = makeService();
    s->addRoot(root, true);
    scan(*s);

    struct Row {
        const char* relativePath;
        const char* fileName;
        const char* title;
        const char* folder;
    } rows[] = {
        {"SONG.WAV", "SONG.WAV", "SONG", ""},
        {"Drums.wav/kick.wav", "kick.wav", "kick", "Drums.wav"},
        {"Intro/Intro.final.wav", "Intro.final.wav", "Intro.final", "Intro"},
        {"Live/Intro/deep.wav", "deep.wav", "deep", "Intro"},
    };
    ASSERT_EQ(s->trackList().size(), std::size(rows));
    for (const auto& r : rows) {
        const auto* t = byRelative(*s, r.relativePath);
        ASSERT_TRUE(t) << r.relativePath;
        EXPECT_EQ(t->fileName, r.fileName);
        EXPECT_EQ(t->title, r.title);
        EXPECT_EQ(t->folder, r.folder);
        EXPECT_EQ(t->path, (root / r.relativePath).string());
        EXPECT_EQ(t->rootId, s->rootRecords()[0].id);
        EXPECT_EQ(t->fileSize, std::int64_t(fs::file_size(t->path)));
        EXPECT_GT(t->modified, 1e9);
    }
    EXPECT_NEAR(byRelative(*s, "SONG.WAV")->duration, 0.5, 1e-6);
    EXPECT_EQ(s->status(), "Library: 4 tracks · 1 root · scanned manual");
    EXPECT_TRUE(s->lastScan());
}

TEST_F(ScanTest, StatusCountsTracksAndRoots) {
    auto s = makeService();
    scan(*s);
    EXPECT_EQ(s->status(), "Library: 0 tracks · 0 roots · scanned manual");
    EXPECT_TRUE(fs::exists(snapshot())) << "an empty scan writes the file too";

    wav(dir("A") / "one.wav");
    s->addRoot(dir("A"), true);
    scan(*s, "sync");
    EXPECT_EQ(s->status(), "Library: 1 tracks · 1 root · scanned sync");

    s->addRoot(dir("B"), true);
    settle(*s); // the scan the new root queued
    bool done = false;
    s->scanAll("manual", [&] { done = true; });
    EXPECT_EQ(s->status(), "Scanning library… (manual)");
    // A second request while one runs starts nothing and leaves the status alone.
    s->scanAll("sync");
    EXPECT_EQ(s->status(), "Scanning library… (manual)");
    ASSERT_TRUE(settleUntil([&] { return done; }, kScanGuard));
    EXPECT_EQ(s->status(), "Library: 1 tracks · 2 roots · scanned manual");
}

TEST_F(ScanTest, PathsBelowTheRootAreTakenByWholeComponents) {
    // The root's name recurs deeper in the tree: only the leading root folder is taken off, and only
    // the root folder itself gives the empty folder.
    struct Row {
        const char* root;
        const char* file;
        const char* relativePath;
        const char* folder;
    } rows[] = {
        {"/m", "/m/x/m/a.wav", "x/m/a.wav", "m"},
        {"/m/", "/m/a.wav", "a.wav", ""},
        {"/srv/Music", "/srv/Music/Live/Music/x.wav", "Live/Music/x.wav", "Music"},
        {"/srv/Music", "/srv/Music/x.wav", "x.wav", ""},
        {"/srv/Music", "/srv/Musical/x.wav", "x.wav", "Musical"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(library::relativePathBelow(r.file, r.root), r.relativePath) << r.file;
        EXPECT_EQ(library::folderName(r.file, r.root), r.folder) << r.file;
    }
    // And through a real scan, where "Add All in Folder" reads the groups.
    const fs::path root = dir("Music");
    wav(root / "Live" / "Music" / "x.wav");
    wav(root / "top.wav");
    auto s = makeService();
    s->addRoot(root, true);
    scan(*s);
    const auto* deep = byRelative(*s, "Live/Music/x.wav");
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->folder, "Music");
    const auto groups = s->folderGroups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].folder, "(root)");
    EXPECT_EQ(groups[0].tracks.size(), 1u);
    EXPECT_EQ(groups[1].folder, "Music");
}

TEST_F(ScanTest, IdsStayAcrossRescansAndEditsAndChangeWithARename) {
    const fs::path root = dir("Music");
    wav(root / "a.wav", 0.25);
    wav(root / "b.wav");
    auto s = makeService();
    s->addRoot(root, true);
    scan(*s);
    const Uuid a = byRelative(*s, "a.wav")->id, b = byRelative(*s, "b.wav")->id;
    EXPECT_NE(a, b);

    scan(*s);
    EXPECT_EQ(byRelative(*s, "a.wav")->id, a) << "unchanged rescan";
    wav(root / "a.wav", 1.0); // edited in place
    scan(*s);
    EXPECT_EQ(byRelative(*s, "a.wav")->id, a) << "edited in place";
    EXPECT_NEAR(byRelative(*s, "a.wav")->duration, 1.0, 1e-6);
    fs::rename(root / "b.wav", root / "c.wav");
    scan(*s);
    ASSERT_TRUE(byRelative(*s, "c.wav"));
    EXPECT_NE(byRelative(*s, "c.wav")->id, b) << "renamed";
}

TEST_F(ScanTest, DurationStaysWhenAFileTurnsUnreadable) {
    const fs::path root = dir("Music");
    wav(root / "good.wav", 0.75);
    writeText(root / "never.wav", "not audio at all");
    auto s = makeService();
    s->addRoot(root, true);
    scan(*s);
    EXPECT_NEAR(byRelative(*s, "good.wav")->duration, 0.75, 1e-6);
    EXPECT_EQ(byRelative(*s, "never.wav")->duration, 0);
    writeText(root / "good.wav", "damaged now");
    scan(*s);
    EXPECT_NEAR(byRelative(*s, "good.wav")->duration, 0.75, 1e-6);
    EXPECT_EQ(byRelative(*s, "good.wav")->fileSize, 11);
}

TEST_F(ScanTest, OverlappingRootsListAFileOncePerRootWithIdsOfTheirOwn) {
    const fs::path outer = dir("Music");
    wav(outer / "Inner" / "x.wav");
    auto s = makeService();
    s->addRoot(outer, true);
    scan(*s);
    const Uuid first = s->trackList().at(0).id;
    s->addRoot(outer / "Inner", true);
    scan(*s);
    ASSERT_EQ(s->trackList().size(), 2u);
    const auto ids = std::set<Uuid>{s->trackList()[0].id, s->trackList()[1].id};
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_TRUE(ids.count(first));
    scan(*s);
    EXPECT_EQ((std::set<Uuid>{s->trackList()[0].id, s->trackList()[1].id}), ids);
}

TEST_F(ScanTest, BadInputGivesAClearStatusAndKeepsEveryRoot) {
    // A root that vanished, a folder without read rights, a folder link looping back, a WAV cut short,
    // a pipe named like a sound.
    const fs::path gone = dir("Gone");
    const fs::path locked = dir("Locked");
    wav(locked / "secret.wav");
    const fs::path loop = dir("Loop");
    wav(loop / "a.wav");
    fs::create_directory_symlink(loop, loop / "again");
    wav(loop / "cut.wav", 1.0);
    fs::resize_file(loop / "cut.wav", 44 + 200);
    test::Fifo fifo(loop / "pipe.wav");
    ASSERT_TRUE(fifo.made());

    auto s = makeService();
    for (const auto& f : {gone, locked, loop})
        s->addRoot(f, true);
    scan(*s);
    fs::remove_all(gone);
    ::chmod(locked.c_str(), 0);
    // The walk itself, guarded: a read left waiting on the pipe would be let go and reported.
    ASSERT_TRUE(fifo.returnsWithoutAWriter(
        [&] { library::scanRoots(s->rootRecords(), WaveformAnalyzer::quickDurationOfOpen); }));
    bool done = false;
    s->scanAll("manual", [&] { done = true; });
    ASSERT_TRUE(settleUntil([&] { return done; }, kScanGuard));
    ::chmod(locked.c_str(), 0755);
    s->waitForWrites();

    std::set<std::string> found;
    for (const auto& t : s->trackList())
        found.insert(t.relativePath);
    EXPECT_TRUE(found.count("a.wav"));
    EXPECT_TRUE(found.count("cut.wav"));
    EXPECT_FALSE(found.count("again/a.wav")) << "folder links are not followed";
    EXPECT_FALSE(found.count("pipe.wav"));
    EXPECT_GE(byRelative(*s, "cut.wav")->duration, 0);
    if (::geteuid() != 0) {
        EXPECT_EQ(s->status(), "Library: 2 tracks · 3 roots · scanned manual · can’t read Gone, Locked");
    } else {
        // Read rights do not stop root: only the vanished folder is unreadable.
        EXPECT_EQ(s->status(), "Library: 3 tracks · 3 roots · scanned manual · can’t read Gone");
    }
    EXPECT_EQ(s->rootRecords().size(), 3u);
    auto again = makeService();
    EXPECT_EQ(again->rootRecords().size(), 3u) << "no stored root lost";
}

TEST_F(ScanTest, AFolderOfManySoundsKeepsNameOrderAndEachFileItsOwnDuration) {
    // More files in one folder than are read together, each with its own length; links beside them.
    const fs::path root = dir("Many");
    constexpr int count = 70;
    for (int i = count; i >= 1; --i)
        wav(root / ("Take " + std::to_string(i) + ".wav"), 0.01 * i);
    wav(root / "Sub" / "inner.wav", 0.2);
    fs::create_symlink(root / "Take 3.wav", root / "Link.wav");
    fs::create_symlink(root / "gone.wav", root / "Dangling.wav");
    fs::create_directory_symlink(root / "Sub", root / "Folder link.wav");
    LibraryRoot r;
    r.id = Uuid::random();
    r.path = root.string();

    // With the pool free, and with every pool thread busy (the scan then reads every batch itself).
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "pool busy" : "pool free");
        QThreadPool* pool = QThreadPool::globalInstance();
        std::atomic<bool> release{false};
        if (busy)
            for (int i = 0; i < pool->maxThreadCount(); ++i)
                pool->start([&release] {
                    while (!release)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                });
        const auto result = library::scanRoots({r}, WaveformAnalyzer::quickDurationOfOpen);
        release = true;
        pool->waitForDone();
        ASSERT_EQ(result.tracks.size(), std::size_t(count + 2));
        EXPECT_EQ(result.tracks[0].fileName, "Link.wav"); // a link to a file counts as that file
        EXPECT_NEAR(result.tracks[0].duration, 0.03, 1e-9);
        for (int i = 1; i <= count; ++i) {
            const auto& t = result.tracks[std::size_t(i)];
            EXPECT_EQ(t.fileName, "Take " + std::to_string(i) + ".wav");
            EXPECT_EQ(t.relativePath, t.fileName);
            EXPECT_EQ(t.folder, "");
            EXPECT_NEAR(t.duration, 0.01 * i, 1e-9) << t.fileName;
            EXPECT_EQ(result.fingerprints.at(t.path), (library::FileStamp{t.modified, t.fileSize}));
        }
        EXPECT_EQ(result.tracks.back().relativePath, "Sub/inner.wav");
        EXPECT_EQ(result.tracks.back().folder, "Sub");
        EXPECT_EQ(result.fingerprints.size(), result.tracks.size());
        EXPECT_FALSE(library::fingerprintsDiffer({r}, result.fingerprints));
    }
}

} // namespace
} // namespace qv::libtest
