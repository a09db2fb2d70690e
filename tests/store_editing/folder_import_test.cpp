// Many files onto the current page: the spill fills exactly the planned cells in order, asks before any
// file is replaced, reports progress while the probes run off the main thread, and copes with big,
// unreadable and changing folders.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "EditingRig.h"
#include "platform/settings/SettingsStore.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/media/MediaOps.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

// Makes `n` files whose lengths grow by 0.1 s, so Track 3 lasts 0.3 s and each file can be told by
// title and by length. They come back in number order, which the tests rely on for the expected
// pads.
std::vector<fs::path> wavs(test::EditingRig& rig, const std::string& folder, int n) {
    std::vector<fs::path> out;
    for (int i = 1; i <= n; ++i)
        out.push_back(rig.wav(folder + "/Track " + std::to_string(i) + ".wav", 0.1 * i));
    return out;
}

// Also true when no import has started, so tests that start from a folder add a check on the last
// pad to be filled.
bool importDone(test::EditingRig& rig) { return !rig.store->media().importProgress().active; }

} // namespace

TEST(FolderImport, SpillFillsThePlannedCellsInOrderPassingPlaceholders) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    store.editing().setBoardGrid(4, 3, false); // 12 pads
    // Changing the grid is an undoable edit; clearing the history here lets the later count of 1
    // stand for the spill alone.
    store.document().resetHistory();
    rig.put(4, [](SoundButton& b) { b.kind = ButtonKind::placeholder; });
    const auto files = wavs(rig, "Set", 4);
    // Keeps a copy of the progress at each change signal, because by the end only the final state
    // could be read from the store.
    std::vector<MediaOps::ImportProgress> seen;
    QObject::connect(&store.media(), &MediaOps::importProgressChanged,
                     [&] { seen.push_back(store.media().importProgress()); });

    rig.prompter->alertAnswers.push_back("Fill Pads");
    store.media().spillAudioFiles(files, rig.padId(2), "Set");
    EXPECT_EQ(rig.prompter->alertsAsked.back().title, "Fill 4 empty pads?");
    EXPECT_TRUE(store.media().importProgress().active) << "the probes run off the main thread";
    ASSERT_TRUE(rig.until([&] { return importDone(rig); }));
    // Four files from pad 2 take 2 and 3, pass the placeholder on 4, and go on to 5 and 6.
    const std::size_t expectedCells[] = {2, 3, 5, 6};
    for (std::size_t k = 0; k < 4; ++k) {
        const auto b = rig.pad(expectedCells[k]);
        EXPECT_EQ(b.title, "Track " + std::to_string(k + 1));
        EXPECT_EQ(b.subtitle, "Set");
        EXPECT_NEAR(b.duration, 0.1 * double(k + 1), 1e-3);
        EXPECT_EQ(b.markOut, b.duration);
    }
    EXPECT_EQ(rig.pad(4).kind, ButtonKind::placeholder);
    // The placeholder moves the run on by one pad; pad 7 would be filled only if the spill went
    // too far.
    EXPECT_FALSE(rig.pad(7).filePath);
    EXPECT_EQ(rig.undoSteps(), 1);
    EXPECT_EQ(rig.undoLabel(), "Undo Import files");
    EXPECT_EQ(store.shell().statusMessage(), "Spilled 4 from Set");
    // The selection goes to the first pad filled, not the last.
    EXPECT_EQ(store.playback().selectedButtonId(), rig.padId(2));
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const auto& p) { return p.active && p.total == 4; }));
    // The last signal must report the end, or a progress display fed by it would never close.
    EXPECT_FALSE(seen.back().active);
}

TEST(FolderImport, PadsThatHoldFilesAreReplacedOnlyAfterTheQuestionThatNamesThem) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    store.editing().setBoardGrid(4, 3, false);
    store.document().resetHistory();
    rig.put(3, [](SoundButton& b) { b.kind = ButtonKind::placeholder; });
    // Files 1..3 from pad 2 land on pads 2, 4 and 5: pad 5 lies past the plain range and must be named.
    rig.put(5, [](SoundButton& b) {
        b.title = "Anthem";
        b.filePath = "/m/anthem.wav";
    });
    const auto files = wavs(rig, "Drop", 3);
    rig.prompter->alertAnswers.push_back("Cancel");
    const ShowSet before = store.document().show();
    store.media().spillAudioFiles(files, rig.padId(2), "Drop");
    // Pads 2 and 4 hold no file, so only pad 5 counts as replaced although three pads are written.
    EXPECT_EQ(rig.prompter->alertsAsked.back().title, "Replace 1 existing pad?");
    EXPECT_NE(rig.prompter->alertsAsked.back().message.find("Anthem"), std::string::npos);
    EXPECT_EQ(store.shell().statusMessage(), "Spill cancelled");
    EXPECT_EQ(store.document().show(), before);
    EXPECT_EQ(rig.undoSteps(), 0);
    // The question comes before the probes start, so a cancel leaves no import running.
    EXPECT_FALSE(store.media().importProgress().active);

    rig.prompter->alertAnswers.push_back("Replace & Spill");
    store.media().spillAudioFiles(files, rig.padId(2), "Drop");
    ASSERT_TRUE(rig.until([&] { return importDone(rig); }));
    EXPECT_EQ(rig.pad(5).title, "Track 3");

    // Pushed past the page end by placeholders: counted as left.
    rig.put(10, [](SoundButton& b) { b.kind = ButtonKind::placeholder; });
    rig.put(11, [](SoundButton& b) { b.kind = ButtonKind::placeholder; });
    // The list keeps the earlier alerts, so an unchanged size is the sign that nothing was asked.
    const auto asked = rig.prompter->alertsAsked.size();
    // The page has 12 pads. From pad 9 only pad 9 is free, as 10 and 11 are placeholders, so one
    // of three files lands and 2 are left.
    store.media().spillAudioFiles(wavs(rig, "Tail", 3), rig.padId(9), "Tail");
    EXPECT_EQ(rig.prompter->alertsAsked.size(), asked) << "one file onto an empty pad asks nothing";
    ASSERT_TRUE(rig.until([&] { return importDone(rig); }));
    EXPECT_EQ(store.shell().statusMessage(), "Spilled 1 · 2 left (page full)");
}

// The plan fixes a pad for each file before the probes run, and each pad is checked again when the
// results are written.
TEST(FolderImport, APadThatTookAFileWhileTheProbesRanKeepsIt) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    rig.prompter->alertAnswers.push_back("Fill Pads");
    store.media().spillAudioFiles(wavs(rig, "Race", 3), rig.padId(0), "Race");
    ASSERT_TRUE(store.media().importProgress().active);
    auto b = rig.pad(1);
    b.title = "Mine";
    b.filePath = "/m/mine.wav";
    // Stands for the user filling a planned pad during the import: pad 1 was free when the
    // question was answered.
    store.editing().updateButton(b, true); // while the worker runs
    store.editing().selectPage(0);
    ASSERT_TRUE(rig.until([&] { return importDone(rig); }));
    EXPECT_EQ(rig.pad(1).title, "Mine");
    EXPECT_EQ(rig.pad(0).title, "Track 1");
    // Track 2 lost its pad and is counted as left. It doesn't push Track 3 along, which stays on
    // the pad planned for it.
    EXPECT_EQ(rig.pad(2).title, "Track 3");
    EXPECT_EQ(store.shell().statusMessage(), "Spilled 2 · 1 left (page full)");
}

TEST(FolderImport, TheSpillWritesThePageItPlannedEvenWhenAnotherPageIsShownMeanwhile) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    store.editing().addPage();
    store.editing().selectPage(0);
    // Read after switching back to page 0, so this is the page the spill plans for.
    const Uuid planned = store.document().currentPage().id;
    rig.prompter->alertAnswers.push_back("Fill Pads");
    store.media().spillAudioFiles(wavs(rig, "Late", 2), rig.padId(0), "Late");
    // Switches the page before the results are written; a spill that looked up the current page
    // only then would fill page 1.
    store.editing().selectPage(1);
    ASSERT_TRUE(rig.until([&] { return importDone(rig); }));
    const auto& pages = store.document().show().groups[0].pages;
    EXPECT_EQ(pages[0].id, planned);
    EXPECT_EQ(pages[0].buttons[0].title, "Track 1");
    // The same pad position on the page now shown must stay empty.
    EXPECT_FALSE(pages[1].buttons[0].filePath);
}

TEST(FolderImport, AFolderBecomesARootAndSpillsFromTheFirstFreePad) {
    test::EditingRig rig;
    auto library = std::make_shared<PlainPlaybackLibrary>();
    rig.services.library = library;
    auto& store = rig.startBlank();
    // Pads 0 to 2 each count as occupied in a different way: by a file, as a placeholder, and by a
    // path that is present but empty. The first free pad is therefore 3.
    rig.put(0, [](SoundButton& b) { b.filePath = "/m/taken.wav"; });
    rig.put(1, [](SoundButton& b) { b.kind = ButtonKind::placeholder; });
    rig.put(2, [](SoundButton& b) { b.filePath = ""; }); // an empty path is not absent
    wavs(rig, "Walk-ins", 3);
    // A hidden folder inside the imported one. Its file must not be picked up, so three tracks
    // fill pads 3 to 5 and pad 6 stays empty.
    fs::create_directories(rig.folder / "Walk-ins/.cache");
    rig.wav("Walk-ins/.cache/hidden.wav", 0.1);
    rig.prompter->alertAnswers.push_back("Fill Pads");
    store.media().importFolderToPage(rig.folder / "Walk-ins");
    ASSERT_TRUE(rig.until([&] { return importDone(rig) && rig.pad(5).filePath; }));
    EXPECT_EQ(rig.pad(3).title, "Track 1");
    EXPECT_EQ(rig.pad(3).filePath, (rig.folder / "Walk-ins/Track 1.wav").string()) << "referenced in place";
    EXPECT_FALSE(rig.pad(6).filePath);
    ASSERT_EQ(library->rootList.size(), 1u);
    EXPECT_EQ(store.document().show().libraryFolders, std::vector<std::string>{(rig.folder / "Walk-ins").string()});
    EXPECT_GE(library->scanReasons.size(), 1u);

    fs::create_directories(rig.folder / "Empty");
    store.media().importFolderToPage(rig.folder / "Empty");
    ASSERT_TRUE(rig.until([&] { return importDone(rig); }));
    EXPECT_EQ(store.shell().statusMessage(), "No audio files in folder");
    // The folder is added to the show's library folders even when it has no audio in it.
    EXPECT_EQ(store.document().show().libraryFolders.size(), 2u);
}

TEST(FolderImport, FoldersWithThousandsOfFilesOrWithoutReadRights) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    const fs::path big = rig.folder / "Big";
    fs::create_directories(big);
    // The files hold no bytes, so nothing can be decoded from them; they still get pads and
    // titles, which keeps 3000 of them cheap to make.
    for (int i = 0; i < 3000; ++i)
        std::ofstream(big / ("clip " + std::to_string(i) + ".wav")) << "";
    rig.prompter->alertAnswers.push_back("Fill Pads");
    store.media().importFolderToPage(big);
    // A blank show's page has 48 pads, so pad 47 is the last to be filled and 3000 - 48 = 2952
    // files are left.
    ASSERT_TRUE(rig.until([&] { return importDone(rig) && rig.pad(47).filePath; }));
    EXPECT_EQ(store.shell().statusMessage(), "Spilled 48 · 2952 left (page full)");
    EXPECT_EQ(rig.pad(0).title, "clip 0");
    // Needs numbers in names sorted by value: in plain text order "clip 10" would come before
    // "clip 2", and pad 47 would hold another clip.
    EXPECT_EQ(rig.pad(47).title, "clip 47");

    const fs::path locked = rig.folder / "Locked";
    rig.wav("Locked/a.wav", 0.1);
    fs::permissions(locked, fs::perms::none);
    // Root can read a folder whatever its permissions say, so the check runs only if access really
    // is denied.
    if (::access(locked.c_str(), R_OK) != 0) {
        const ShowSet before = store.document().show();
        store.media().importFolderToPage(locked);
        ASSERT_TRUE(rig.until([&] { return importDone(rig); }));
        EXPECT_EQ(store.shell().statusMessage().rfind("Can’t read “Locked”", 0), 0u) << store.shell().statusMessage();
        EXPECT_EQ(store.document().show(), before);
    }
    // Restored whether or not the check ran, since a folder without permissions can't be listed
    // and emptied afterwards.
    fs::permissions(locked, fs::perms::owner_all);
}

TEST(FolderImport, DropsAssignOrSpillByWhatWasDropped) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    const auto files = wavs(rig, "Drops", 3);
    std::ofstream(rig.folder / "readme.txt") << "x";

    // With spilling off, a drop of three files uses the first one and leaves the neighbouring pads
    // alone.
    store.playback().modes().setFolderDropSpill(false);
    store.media().handleExternalDrop(files, rig.padId(0));
    store.media().waitForLibraryCopy();
    EXPECT_EQ(rig.pad(0).title, "Track 1");
    EXPECT_FALSE(rig.pad(1).filePath);

    store.playback().modes().setFolderDropSpill(true);
    rig.prompter->alertAnswers.push_back("Fill Pads");
    // The text file is passed over and the folder is replaced by its three tracks, which fill pads
    // 10 to 12.
    store.media().handleExternalDrop({rig.folder / "readme.txt", rig.folder / "Drops"}, rig.padId(10));
    ASSERT_TRUE(rig.until([&] { return importDone(rig) && rig.pad(12).filePath; }));
    EXPECT_EQ(rig.pad(10).title, "Track 1");
    EXPECT_EQ(rig.pad(12).title, "Track 3");
    EXPECT_TRUE(store.document().isDirty());

    rig.prompter->alertAnswers.push_back("Fill Pads");
    // Loose files spill just like a folder. They have no folder name to show, so the question
    // calls them "2 files".
    store.media().handleExternalDrop({files[1], files[2]}, rig.padId(20));
    ASSERT_TRUE(rig.until([&] { return importDone(rig) && rig.pad(21).filePath; }));
    EXPECT_EQ(rig.prompter->alertsAsked.back().message,
              "Drop “2 files” will place 2 sounds starting at the target pad.");
}

TEST(FolderImport, AutomaticCueNumbersFollowTheSettings) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    // Only the first step has a number; the two after it are empty and must be skipped, not
    // treated as the point to count from.
    std::vector<StackStep> steps(3);
    steps[0].cueNumber = "4";
    EXPECT_EQ(store.stacks().autoCueNumber(steps), "5") << "from the last numbered step";
    // The increment is changed on a running store, so the setting has to be read at each call.
    // Zero would repeat the number "4", so it counts as 1.
    rig.settings->setDouble("qv.ui.stacks.numberIncrement", 0);
    EXPECT_EQ(store.stacks().autoCueNumber(steps), "5");
    rig.settings->setDouble("qv.ui.stacks.numberIncrement", 10);
    // 4 plus an increment of 10.
    EXPECT_EQ(store.stacks().autoCueNumber(steps), "14");
    rig.settings->setBool("qv.ui.stacks.autoNumber", false);
    // With automatic numbers off there is no value at all, even though a numbered step and an
    // increment of 10 are still there.
    EXPECT_FALSE(store.stacks().autoCueNumber(steps));
}
