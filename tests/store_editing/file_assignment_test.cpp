// One file onto one pad: the replace question, bad files, the library path rule and copies, a warm
// cache after assignment, the stereo auto-fix, placeholders and the waveform studio.
#include <gtest/gtest.h>

#include <fstream>

#include "EditingRig.h"
#include "engine/AudioEngine.h"
#include "platform/core/DetachedPool.h"
#include "platform/core/ShareWork.h"
#include "store/document/ShowDocument.h"
#include "store/media/MediaOps.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "support/EventLoop.h"
#include "support/Fifo.h"
#include "support/StalledFiles.h"

using namespace qv;
namespace fs = std::filesystem;

TEST(FileAssignment, ReplacingAFileAsksAndCancelChangesNothing) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    const auto first = rig.wav("root/First.wav", 0.5);
    store.media().assignFile(rig.padId(0), first, false);
    store.media().waitForLibraryCopy();
    EXPECT_EQ(store.shell().statusMessage(), "Loaded First");
    EXPECT_EQ(rig.undoLabel(), "Undo Assign audio");
    EXPECT_EQ(store.playback().selectedButtonId(), rig.padId(0));
    // The end mark comes from the measured length, here 0.5 s, and is set along with the file.
    EXPECT_NEAR(*rig.pad(0).markOut, 0.5, 1e-6);

    const auto second = rig.wav("root/Second.wav", 0.04);
    // Pad 0 now holds First, so the second assignment asks. The answer must be waiting in the
    // prompter before the call.
    rig.prompter->alertAnswers.push_back("Cancel");
    const ShowSet before = store.document().show();
    store.media().assignFile(rig.padId(0), second, false);
    store.media().waitForLibraryCopy();
    EXPECT_EQ(store.shell().statusMessage(), "Replace cancelled");
    EXPECT_EQ(store.document().show(), before);
    EXPECT_EQ(rig.prompter->alertsAsked.back().message, "“First” will be replaced with “Second”.");

    rig.prompter->alertAnswers.push_back("Replace");
    store.media().assignFile(rig.padId(0), second, false);
    store.media().waitForLibraryCopy();
    EXPECT_EQ(store.shell().statusMessage(), "Replaced with Second");
    EXPECT_EQ(rig.undoLabel(), "Undo Replace audio");
    EXPECT_FALSE(rig.pad(0).markOut) << "a file of 0.05 s or less plays to its end";

    // A placeholder that still carries a path separates two rules: its kind decides whether the
    // question is asked, its path decides which undo label is used.
    rig.put(1, [](SoundButton& b) {
        b.kind = ButtonKind::placeholder;
        b.filePath = "/x.wav";
    });
    // Counted beforehand, because the alerts from the steps above stay in the list.
    const auto asked = rig.prompter->alertsAsked.size();
    store.media().assignFile(rig.padId(1), first, false);
    store.media().waitForLibraryCopy();
    EXPECT_EQ(rig.prompter->alertsAsked.size(), asked);
    EXPECT_EQ(rig.pad(1).kind, ButtonKind::sound);
    EXPECT_EQ(rig.undoLabel(), "Undo Replace audio"); // it had a file
}

TEST(FileAssignment, AFileThatIsNotAudioOrCannotBeReadLeavesThePadAlone) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    std::ofstream(rig.folder / "notes.txt") << "setlist";
    const ShowSet before = store.document().show();
    // A drop is judged by the kind of file and gets its own message, while the direct assignment
    // below fails on reading and says so.
    store.media().handleExternalDrop({rig.folder / "notes.txt"}, rig.padId(0));
    store.media().waitForLibraryCopy();
    EXPECT_EQ(store.shell().statusMessage(), "“notes.txt” is not an audio file — the pad is unchanged");
    store.media().assignFile(rig.padId(0), rig.folder / "missing.wav", false);
    store.media().waitForLibraryCopy();
    EXPECT_EQ(store.shell().statusMessage(), "“missing.wav” can’t be read — the pad is unchanged");
    EXPECT_EQ(store.document().show(), before);
    // Neither failure may record a step, not even one that changes nothing.
    EXPECT_EQ(rig.undoSteps(), 0);
    // Audio under another name still counts: it opens as audio.
    fs::copy_file(rig.wav("real.wav", 0.3), rig.folder / "real.dat");
    // The title is the file name without its extension, so "real" shows that this file was
    // accepted where the text file was not.
    store.media().assignFile(rig.padId(0), rig.folder / "real.dat", false);
    store.media().waitForLibraryCopy();
    EXPECT_EQ(rig.pad(0).title, "real");
}

TEST(FileAssignment, FilesOutsideTheLibraryAreCopiedUnderAFreeNameAndRootsCompareWholeFolders) {
    test::EditingRig rig;
    auto library = std::make_shared<PlainPlaybackLibrary>();
    // Files under `Show` are used where they are; those outside it are copied into the library
    // folder first. The three sources below test where that border runs.
    library->addRoot(rig.folder / "Show", true);
    rig.services.library = library;
    auto& store = rig.startBlank();

    const auto inRoot = rig.wav("Show/Inside.wav", 0.2);
    store.media().assignFile(rig.padId(0), inRoot, false);
    store.media().waitForLibraryCopy();
    EXPECT_EQ(rig.pad(0).filePath, inRoot.string());

    // "Showtime" begins with the text "Show", so comparing paths as plain strings would wrongly
    // take this file as inside the root.
    const auto sibling = rig.wav("Showtime/Intro.wav", 0.2, {0.5f, 0.5f});
    store.media().assignFile(rig.padId(1), sibling, false);
    store.media().waitForLibraryCopy();
    const auto copy = MediaOps::libraryCopyFolder() / "Intro.wav";
    EXPECT_EQ(rig.pad(1).filePath, copy.string()) << "a sibling folder whose name starts the same is outside";

    // This has the same file name as the sibling but other audio: "Intro.wav" is already used in
    // the library folder, so the copy becomes "Intro 2.wav" and the first copy stays untouched.
    const auto other = rig.wav("Elsewhere/Intro.wav", 0.3, {0.25f, 0.25f});
    store.media().assignFile(rig.padId(2), other, false);
    store.media().waitForLibraryCopy();
    EXPECT_EQ(rig.pad(2).filePath, (MediaOps::libraryCopyFolder() / "Intro 2.wav").string());
    store.media().assignFile(rig.padId(3), sibling, false);
    store.media().waitForLibraryCopy();
    EXPECT_EQ(rig.pad(3).filePath, copy.string()) << "the same audio reuses its copy";

    // A library folder that cannot be written: the pad keeps what it had, and the line says so.
    fs::permissions(MediaOps::libraryCopyFolder(), fs::perms::owner_read | fs::perms::owner_exec);
    // Taken after three pads were filled, so the comparison covers those pads as well as pad 4.
    const ShowSet before = store.document().show();
    store.media().assignFile(rig.padId(4), rig.wav("Elsewhere/Locked.wav", 0.2), false);
    store.media().waitForLibraryCopy();
    // Write permission comes back as soon as the attempt is over, since files can't be removed
    // from a folder without it.
    fs::permissions(MediaOps::libraryCopyFolder(), fs::perms::owner_all);
    if (!fs::exists(MediaOps::libraryCopyFolder() / "Locked.wav")) { // root writes anywhere
        EXPECT_EQ(store.document().show(), before);
        // Searching backwards from position 0 can match only at the start, so this checks the
        // beginning of the message and leaves its ending open.
        EXPECT_EQ(store.shell().statusMessage().rfind("Couldn’t copy “Locked.wav” into the library", 0), 0u)
            << store.shell().statusMessage();
    }
}

TEST(FileAssignment, TheAssignedFileIsDecodedAheadAndAFileWrittenAgainIsDecodedAfresh) {
    test::EditingRig rig;
    auto library = std::make_shared<PlainPlaybackLibrary>();
    library->addRoot(rig.folder / "root", true);
    rig.services.library = library;
    auto& store = rig.startBlank();
    const auto path = rig.wav("root/Cue.wav", 0.5, {0.5f, 0.5f});
    store.media().assignFile(rig.padId(0), path, false);
    store.media().waitForLibraryCopy();
    // Nothing has been played yet, so a cached buffer can only come from the assignment. The file
    // lies inside the root, which is why the pad and the cache use its original path.
    ASSERT_TRUE(rig.until([&] { return store.engine().bufferIfCached(path.string()).has_value(); }))
        << "the first fire finds the file decoded";
    // Length and channel count stay the same, so only the content and the file's timestamp differ
    // from the first version.
    rig.wav("root/Cue.wav", 0.5, {0.2f, 0.2f}); // the same name, other audio
    // Pad 1 is still empty, so this assignment raises no replace question.
    store.media().assignFile(rig.padId(1), path, false);
    store.media().waitForLibraryCopy();
    // The wait alone can't tell the old buffer from the new one; the level heard below decides
    // that.
    ASSERT_TRUE(rig.until([&] { return store.engine().bufferIfCached(path.string()).has_value(); }));
    // Drops what was captured earlier, so that the peak belongs to this play alone.
    rig.hardware->clearCapture();
    store.engine().play(rig.pad(1), true);
    rig.advance(0.2);
    const auto out = rig.channel(0);
    // The old audio peaks at 0.5 and the new at 0.2, so 0.3 separates them with room for small
    // differences in level.
    EXPECT_LT(*std::max_element(out.begin(), out.end()), 0.3f) << "the new audio plays, not the old decode";
}

// A bumper re-rendered under the same name outside the library and assigned again: the pad plays the new
// render from its own copy, and the pad that still has the old one keeps it.
TEST(FileAssignment, AFileAssignedAgainAfterItChangedPlaysItsNewAudio) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    const auto bumper = rig.wav("renders/music60.wav", 0.5, {0.5f, 0.5f});
    store.media().assignFile(rig.padId(0), bumper, false);
    store.media().assignFile(rig.padId(1), bumper, false);
    store.media().waitForLibraryCopy();
    rig.wav("renders/music60.wav", 0.5, {0.2f, 0.2f}); // the same size and name, other audio
    rig.prompter->alertAnswers.push_back("Replace");
    store.media().assignFile(rig.padId(1), bumper, false);
    store.media().waitForLibraryCopy();
    // Different paths mean the new render got a copy of its own. Had it overwritten the first
    // copy, pad 0 would change its sound too.
    ASSERT_NE(rig.pad(1).filePath, rig.pad(0).filePath);

    // Pad 1 must play the 0.2 render and pad 0 the 0.5 one; a peak above 0.3 counts as loud.
    const struct {
        int pad;
        bool loud; // the first render (0.5), not the second (0.2)
    } plays[] = {{1, false}, {0, true}};
    for (const auto& p : plays) {
        SCOPED_TRACE(p.pad);
        store.engine().play(rig.pad(p.pad), true);
        // Its file is read first on a loaded machine: what it plays is heard once it sounds.
        ASSERT_TRUE(rig.until([&] { return store.engine().isButtonPlaying(rig.pad(p.pad).id); }));
        // Cleared only once the voice is running, so the 0.2 s that follow hold this pad's sound
        // and not the wait for its file.
        rig.hardware->clearCapture();
        rig.advance(0.2);
        const auto out = rig.channel(0);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(*std::max_element(out.begin(), out.end()) > 0.3f, p.loud);
        // The file lasts 0.5 s and only about 0.2 s has been heard, so without a stop its rest
        // would run into the next pad's capture.
        store.engine().stopAllVoices();
        rig.advance(0.1);
    }
}

TEST(FileAssignment, HardPannedFilesGetTheSuggestedModeUnlessThePadMovedOn) {
    test::EditingRig rig;
    auto library = std::make_shared<PlainPlaybackLibrary>();
    library->addRoot(rig.folder / "root", true);
    rig.services.library = library;
    auto& store = rig.startBlank();
    // The right channel is silent, which is what makes the analysis suggest another channel mode.
    const auto left = rig.wav("root/Left.wav", 1.0, {0.6f, 0.0f});
    store.media().assignFile(rig.padId(0), left, false);
    store.media().waitForLibraryCopy();
    // The analysis comes back after the assignment is done, so the test waits on the pad's mode
    // and not on the copy.
    ASSERT_TRUE(rig.until([&] { return rig.pad(0).effects.channelMode != ChannelMode::stereo; }));
    // The fix works through the channel mode alone and leaves pan at its centre.
    EXPECT_EQ(rig.pad(0).effects.pan, 0.0f);
    EXPECT_NE(store.shell().statusMessage().find("Loaded Left · auto "), std::string::npos)
        << store.shell().statusMessage();
    EXPECT_EQ(rig.undoSteps(), 1) << "the fix belongs to the assignment's step";

    // Both channels carry sound here, unevenly, so this file has to stay in stereo.
    const auto stereo = rig.wav("root/Wide.wav", 1.0, {0.5f, 0.2f});
    store.media().assignFile(rig.padId(1), left, false);
    store.media().waitForLibraryCopy();
    rig.prompter->alertAnswers.push_back("Replace");
    store.media().assignFile(rig.padId(1), stereo, false); // before the first analysis is back
    // The late result for Left must have had its chance to arrive before the mode is checked. With
    // an earlier check, a result applied to the wrong file could go unnoticed.
    ASSERT_TRUE(test::settleUntil([] { return ShareWork::allThreads() == 0; })); // both analyses are back
    rig.settle();
    EXPECT_EQ(rig.pad(1).effects.channelMode, ChannelMode::stereo);
}

TEST(FileAssignment, PlaceholdersRelinksAndTheWaveformStudio) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    rig.put(0, [](SoundButton& b) {
        b.title = "Old";
        b.filePath = "/gone/old.wav";
        b.hotkey = "h";
        b.colorOverride = 7;
        b.duration = 4;
    });
    // The test creates no file at this path, so there is no new length to measure; the pad keeps
    // its 4 s instead of dropping to zero.
    store.media().relinkButton(rig.padId(0), "/new/old.wav");
    EXPECT_EQ(rig.pad(0).duration, 4);
    EXPECT_EQ(store.shell().statusMessage(), "Relinked “Old”");

    // No pad is selected yet. Once the placeholder is selected below, the same call gets past that
    // check and stops at the missing audio with another message.
    store.media().openWaveformStudio();
    EXPECT_EQ(store.shell().statusMessage(), "Select a pad with audio first");
    store.media().makePlaceholder(rig.padId(0), "SECTION");
    // Turning a pad into a placeholder clears more than its file: the hotkey and colour set above
    // must go too, or the key would stay bound to a pad with nothing to play.
    const auto p = rig.pad(0);
    EXPECT_EQ(p.kind, ButtonKind::placeholder);
    EXPECT_EQ(p.title, "SECTION");
    EXPECT_FALSE(p.hotkey);
    EXPECT_FALSE(p.colorOverride);
    EXPECT_FALSE(p.filePath);
    store.playback().setSelectedButtonId(p.id);
    store.media().openWaveformStudio();
    EXPECT_EQ(store.shell().statusMessage(), "No audio on this pad");

    const auto wav = rig.wav("studio.wav", 0.7);
    // Only path and title are set, so the length and end mark checked below have to be measured
    // when the studio opens.
    rig.put(1, [&](SoundButton& b) {
        b.filePath = wav.string();
        b.title = "Studio";
    });
    // The id names the pad directly, so the studio opens on pad 1 although pad 0 is the selected
    // one.
    store.media().openWaveformStudio(rig.padId(1));
    EXPECT_TRUE(store.shell().isShown(ShellState::Sheet::showWaveformStudio));
    EXPECT_NEAR(store.shell().waveformStudioButton()->duration, 0.7, 1e-3);
    EXPECT_NEAR(*rig.pad(1).markOut, 0.7, 1e-3);
    EXPECT_EQ(store.shell().statusMessage(), "Waveform Studio — Studio");
}

// A file on a disk that stops answering (a stick, a share): the board stays live while it is read, its
// progress says so and Cancel ends it at once; nothing of it is left in the library when the disk answers.
TEST(FileAssignment, AFileOnADiskThatStopsAnsweringIsReadOffTheMainThreadAndCancelLeavesNothing) {
    struct Case {
        const char* name;
        bool stallLibrary; // the stick answers, the library folder's disk does not
        const char* progress;
    };
    // The two cases stop the work at its two stages: while the source is read, and while the copy
    // is written. The progress label tells which one was reached.
    for (const Case c : {Case{"the source", false, "Reading “Big.wav”…"},
                         Case{"the library", true, "Copying “Big.wav” into the library…"}}) {
        SCOPED_TRACE(c.name);
        test::EditingRig rig;
        auto& store = rig.startBlank();
        const auto file = rig.wav("Stick/Big.wav", 0.5);
        const ShowSet before = store.document().show();
        {
            // The stall lasts as long as this block. Cancel is tested inside it, and the checks
            // after it look at what the late answer leaves behind.
            test::StalledFiles disk({c.stallLibrary ? MediaOps::libraryCopyFolder() : file.parent_path()});
            store.media().assignFile(rig.padId(0), file, false);
            // The probe's answer starts the copy on the main thread: the loop turns while the disk is reached.
            ASSERT_TRUE(test::settleUntil([&] { return disk.stalledCalls() >= 1; }));
            rig.settle();
            EXPECT_TRUE(store.media().libraryCopyProgress().active);
            EXPECT_EQ(store.media().libraryCopyProgress().label, c.progress);
            EXPECT_EQ(store.document().show(), before) << "the pad takes the file only when it is there";
            // Only one library copy runs at a time: a second assignment is turned down with a
            // message and doesn't wait in a queue.
            store.media().assignFile(rig.padId(1), file, false);
            EXPECT_EQ(store.shell().statusMessage(), "A copy into the library is still running — wait for it or cancel it");

            store.media().cancelLibraryCopy();
            EXPECT_FALSE(store.media().libraryCopyProgress().active) << "at once, whatever the disk does";
            EXPECT_EQ(store.shell().statusMessage(), "Copy of “Big.wav” cancelled — the pad is unchanged");
            // The test double records paths reached from the main thread; a single one would mean
            // the board could freeze with the disk. The streamed part runs only when the check
            // fails, so front() isn't called on an empty list.
            EXPECT_TRUE(disk.mainThreadPaths().empty()) << disk.mainThreadPaths().front();
        }
        detachedPool().waitForDone(10000); // a hang guard: the stalled work has seen its cancel by now
        rig.settle();
        EXPECT_EQ(store.document().show(), before) << "the late answer goes nowhere";
        std::error_code ec;
        // is_empty sets `ec` when the folder doesn't exist, as can happen if the copy stopped at
        // the source. No folder means no leftovers, so that counts as a pass.
        EXPECT_TRUE(fs::is_empty(MediaOps::libraryCopyFolder(), ec) || ec) << "no copy, no partial file";
    }
}

// Only a regular file is copied, no more than its size: a pipe named like a sound is refused without a wait.
TEST(FileAssignment, APipeNamedLikeASoundIsRefusedWithoutWaitingOnIt) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    // Opening a pipe for reading normally blocks until someone writes to it, and nobody does here.
    // The file type must therefore be known before the open.
    test::Fifo pipe(rig.folder / "Pipe.wav");
    // A missing file gives the same message, so without a real pipe the test would pass for the
    // wrong reason.
    ASSERT_TRUE(pipe.made());
    const ShowSet before = store.document().show();
    store.media().assignFile(rig.padId(0), pipe.path(), false);
    store.media().waitForLibraryCopy();
    EXPECT_EQ(store.shell().statusMessage(), "“Pipe.wav” can’t be read — the pad is unchanged");
    EXPECT_EQ(store.document().show(), before);
}
