// The real library under a real store on the dummy backend: the library sync scans, then relinks the
// show's missing pads and lists the roots in the show; a folder import adds its folder as a root; a root
// that stops answering is marked and the others sync.
#include "LibraryKit.h"
#include "store/document/ShowDocument.h"
#include "store/media/MediaOps.h"
#include "store/shell/ShellState.h"
#include "support/StoreRig.h"

namespace qv::libtest {
namespace {

TEST(LibraryOnTheStore, SyncRelinksMissingPadsFromAFreshScan) {
    test::StoreRig rig;
    const fs::path music = rig.folder / "Music";
    const fs::path kick = wav(music / "Drums" / "kick.wav", 0.5);
    MediaLibraryOptions options;
    options.duration = WaveformAnalyzer::quickDurationOfOpen;
    options.pollIntervalMs = 0;
    auto library = std::make_shared<MediaLibraryService>(std::move(options));
    rig.services.library = library;
    AppStore& store = rig.start();
    library->addRoot(music, true);
    ASSERT_TRUE(settleUntil([&] { return !library->isScanning() && library->lastScan(); }, kScanGuard));
    EXPECT_EQ(library->snapshotFile(), QuorvalePaths::applicationSupportRoot() / "media-library.json");

    ShowSet show = store.document().show();
    auto& pad = show.groups.at(0).pages.at(0).buttons.at(0);
    pad.filePath = (rig.folder / "Old" / "KICK.wav").string();
    pad.kind = ButtonKind::sound;
    pad.title = "Kick";
    store.document().setShow(std::move(show));
    // A file that arrives after the last scan: the sync's own scan must see it.
    const fs::path snare = wav(music / "snare.wav");
    ShowSet withSnare = store.document().show();
    withSnare.groups.at(0).pages.at(0).buttons.at(1).filePath = "/gone/Snare.wav";
    withSnare.groups.at(0).pages.at(0).buttons.at(1).kind = ButtonKind::sound;
    store.document().setShow(std::move(withSnare));

    store.media().syncLibrary();
    ASSERT_TRUE(settleUntil([&] { return store.shell().statusMessage().rfind("Library sync:", 0) == 0; }, kScanGuard));
    const auto& buttons = store.document().show().groups.at(0).pages.at(0).buttons;
    EXPECT_EQ(buttons.at(0).filePath, kick.string());
    EXPECT_EQ(buttons.at(1).filePath, snare.string());
    EXPECT_EQ(store.shell().statusMessage(), "Library sync: relinked 2 · 0 still missing");
    const auto& folders = store.document().show().libraryFolders;
    EXPECT_NE(std::find(folders.begin(), folders.end(), music.string()), folders.end());
    EXPECT_EQ(library->status(), "Library: 2 tracks · 1 root · scanned sync");
}

TEST(LibraryOnTheStore, ARootThatStopsAnsweringIsMarkedAndTheOthersSync) {
    test::StoreRig rig;
    const fs::path music = rig.folder / "Music";
    const fs::path kick = wav(music / "kick.wav");
    auto nas = std::make_shared<HungMount>();
    nas->folder = rig.folder / "NAS";
    wav(nas->folder / "crowd.wav");
    nas->block();
    MediaLibraryOptions options;
    options.duration = HungMount::reader(nas);
    options.pollIntervalMs = 0;
    options.startupScan = false;
    options.answerBoundMs = 300;
    auto library = std::make_shared<MediaLibraryService>(std::move(options));
    rig.services.library = library;
    AppStore& store = rig.start();
    const Uuid musicRoot = library->addRoot(music, true).id, nasRoot = library->addRoot(nas->folder, true).id;
    ASSERT_TRUE(settleUntil([&] { return !library->isScanning() && library->lastScan(); }, kScanGuard));
    EXPECT_FALSE(library->isAnswering(nasRoot));
    EXPECT_TRUE(library->isAnswering(musicRoot));
    EXPECT_EQ(library->status(), "Library: 1 tracks · 2 roots · scanned root added · not answering: NAS");

    // Later syncs run, passing the root over, and relink from the others.
    ShowSet show = store.document().show();
    auto& pad = show.groups.at(0).pages.at(0).buttons.at(0);
    pad.filePath = "/gone/kick.wav";
    pad.kind = ButtonKind::sound;
    store.document().setShow(std::move(show));
    store.media().syncLibrary();
    ASSERT_TRUE(settleUntil([&] { return store.shell().statusMessage().rfind("Library sync:", 0) == 0; }, kScanGuard));
    EXPECT_EQ(store.document().show().groups.at(0).pages.at(0).buttons.at(0).filePath, kick.string());
    EXPECT_EQ(library->status(), "Library: 1 tracks · 2 roots · scanned sync · not answering: NAS");
    // The poll looks at the roots that answer.
    wav(music / "snare.wav");
    bool polled = false;
    library->pollIfNeeded([&] { polled = true; });
    ASSERT_TRUE(settleUntil([&] { return polled; }, kScanGuard));
    EXPECT_EQ(library->trackList().size(), 2u);

    // Once the mount answers again, the next scan takes the root back.
    nas->release();
    ASSERT_TRUE(settleUntil(
        [&] {
            bool scanned = false;
            library->scanAll("manual", [&] { scanned = true; });
            return settleUntil([&] { return scanned; }, kScanGuard) && library->isAnswering(nasRoot);
        },
        kScanGuard));
    EXPECT_EQ(library->trackList().size(), 3u);
    EXPECT_EQ(library->status(), "Library: 3 tracks · 2 roots · scanned manual");

    // Quitting while a walk is blocked does not wait for it.
    nas->block();
    library->scanAll("manual");
    ASSERT_TRUE(settleUntil([&] { return !library->isAnswering(nasRoot); }, kScanGuard));
    library->scanAll("manual");
    rig.store.reset();
    rig.services.library.reset();
    library.reset();
    nas->release();
}

} // namespace
} // namespace qv::libtest
