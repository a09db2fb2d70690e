// The library sync and library tracks, the theme, the Audio Editor session's homes and rendered audio.
#include <gtest/gtest.h>

#include "EditingRig.h"
#include "engine/AudioEngine.h"
#include "store/core/DraftWriter.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/files/ShowFileQueue.h"
#include "store/media/MediaOps.h"
#include "store/persistence/ProjectPackage.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"
#include "support/HeldDraftWriter.h"
#include "support/SaveAndWait.h"

using namespace qv;

namespace {

// A duration of 0 stands for a length not known yet. The folder is only the last component of the
// parent, so lib/Encore/beta.wav gives "Encore".
LibraryTrack trackOf(const std::filesystem::path& p, double duration = 0) {
    LibraryTrack t;
    t.path = p.string();
    t.fileName = p.filename().string();
    t.title = p.stem().string();
    t.folder = p.parent_path().filename().string();
    t.duration = duration;
    return t;
}

// The tracks are ensured before tracks[0] is touched. One default clip, without a file, is enough
// for the session to count as having content.
MiniDawSession sessionWithClip() {
    MiniDawSession s = MiniDawSession::blank("Mix");
    s.ensureFourTracks();
    s.tracks[0].clips.emplace_back();
    return s;
}

} // namespace

TEST(LibrarySync, RelinkingIsAnUndoableEditAndEveryRootIsListedOnce) {
    test::EditingRig rig;
    auto library = std::make_shared<PlainPlaybackLibrary>();
    rig.services.library = library;
    auto& store = rig.startBlank();
    const auto a = rig.wav("lib/Alpha.wav", 0.2);
    const auto b = rig.wav("lib/Beta.wav", 0.2);
    const auto laterB = rig.wav("lib/Encore/beta.wav", 0.2);
    const auto echo = rig.wav("lib/Écho.wav", 0.2);
    // The library's own rule: letter case beyond ASCII, and the later of two tracks of one name.
    library->trackList = {trackOf(a), trackOf(b), trackOf(echo), trackOf(laterB)};
    library->addRoot(rig.folder / "lib", true);
    // The pads point at paths that don't exist, so a match can come only from the file name. Pads
    // 0, 1 and 3 differ from their tracks in folder or letter case, and Gamma has no track at all,
    // which gives the 3 relinked and 1 missing below.
    rig.put(0, [](SoundButton& x) { x.filePath = "/gone/alpha.WAV"; });
    rig.put(1, [](SoundButton& x) { x.filePath = "/gone/Beta.wav"; });
    rig.put(2, [](SoundButton& x) { x.filePath = "/gone/Gamma.wav"; });
    rig.put(3, [](SoundButton& x) { x.filePath = "/gone/éCHO.wav"; });

    store.media().syncLibrary();
    rig.settle();
    // The wait must come before the pads are read: until the file checks are back, they may still
    // hold the old paths.
    store.media().waitForChecks(); // the pads' files are asked about off the main thread
    EXPECT_EQ(library->scanReasons.size(), 1u);
    EXPECT_EQ(rig.pad(0).filePath, a.string());
    // Beta.wav and Encore/beta.wav are the same name once case is ignored. The Encore one comes
    // last in trackList, so it wins.
    EXPECT_EQ(rig.pad(1).filePath, laterB.string());
    EXPECT_EQ(rig.pad(3).filePath, echo.string());
    EXPECT_EQ(store.shell().statusMessage(), "Library sync: relinked 3 · 1 still missing");
    EXPECT_FALSE(store.shell().isShown(ShellState::Sheet::showMissingMedia));
    EXPECT_EQ(rig.undoLabel(), "Undo Library sync");
    EXPECT_TRUE(store.document().isDirty());
    EXPECT_EQ(store.document().show().libraryFolders,
              std::vector<std::string>{(rig.folder / "lib").lexically_normal().string()});

    // Nothing is left to relink, as only Gamma is still missing. This time the sheet opens, while
    // the sync that relinked three pads left it closed. The root is already in the show's folders
    // and is not added again.
    store.media().syncFromLibrary();
    store.media().waitForChecks();
    EXPECT_EQ(store.shell().statusMessage(), "Library sync: 1 still missing — open Media Sync…");
    EXPECT_TRUE(store.shell().isShown(ShellState::Sheet::showMissingMedia));
    EXPECT_EQ(store.document().show().libraryFolders.size(), 1u);
    EXPECT_EQ(rig.undoSteps(), 1) << "a sync that changes nothing is no step";

    // A pad with no path is not a missing one, so clearing Gamma's path leaves all cues linked.
    // The 4 in the message are the entries of trackList, not pads.
    rig.put(2, [](SoundButton& x) { x.filePath.reset(); });
    store.media().syncFromLibrary();
    store.media().waitForChecks();
    EXPECT_EQ(store.shell().statusMessage(), "Library sync: all cues linked (4 tracks indexed)");
}

TEST(LibrarySync, TracksGoToTheFirstBlankSoundPadThenAnyFreeOne) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    store.editing().setBoardGrid(3, 3, false);
    // All nine pads are filled first, so that only the three changed below have no file: pad 2 has
    // a title, pad 5 is blank apart from its hotkey, and pad 7 is a placeholder.
    for (std::size_t i = 0; i < 9; ++i)
        rig.put(i, [](SoundButton& b) { b.filePath = "/m/x.wav"; });
    rig.put(2, [](SoundButton& b) {
        b.filePath.reset();
        b.title = "Named";
    });
    rig.put(5, [](SoundButton& b) {
        b.filePath = "";
        b.title = "";
        b.hotkey = "k";
    });
    rig.put(7, [](SoundButton& b) {
        b.filePath.reset();
        b.kind = ButtonKind::placeholder;
    });
    const auto w = rig.wav("lib/Walk.wav", 0.6);
    // Pad 5 is taken before pad 2 although it comes later, because pad 2 has a title of its own.
    // The hotkey does not stop a pad from being blank, and it survives the assignment.
    store.media().assignLibraryTrackToNextEmpty(trackOf(w));
    EXPECT_EQ(rig.pad(5).title, "Walk");
    EXPECT_EQ(rig.pad(5).hotkey, "k");
    // The track came with duration 0, so the length arrives later from a background measurement.
    // The test has to poll for it before it dereferences markOut.
    ASSERT_TRUE(rig.until([&] { return rig.pad(5).duration > 0; })) << "measured off the main thread";
    EXPECT_NEAR(*rig.pad(5).markOut, 0.6, 1e-3) << "a track of unknown length is probed";
    EXPECT_EQ(store.shell().statusMessage(), "Added “Walk” to Main");
    EXPECT_EQ(store.playback().selectedButtonId(), rig.padId(5));
    // The given length of 9 differs from the file's real 0.6 on purpose: the pad showing 9 proves
    // that a known length is used as it is. With no blank pad left, the titled pad 2 is now good
    // enough.
    store.media().assignLibraryTrackToNextEmpty(trackOf(w, 9));
    EXPECT_EQ(rig.pad(2).filePath, w.string());
    EXPECT_EQ(rig.pad(2).duration, 9);
    const int steps = rig.undoSteps();
    // Only pad 7 is still without a file, and a placeholder is not offered to tracks. The refusal
    // changes the status message but adds no undo step.
    store.media().assignLibraryTrackToNextEmpty(trackOf(w));
    EXPECT_EQ(store.shell().statusMessage(), "Current page is full — add a page or clear a button");
    EXPECT_EQ(rig.undoSteps(), steps);

    // The theme id decides whether anything changed. The id is the current one here, so the
    // different name "Same" makes no step.
    store.editing().applyTheme(store.document().show().themeId, "Same");
    EXPECT_EQ(rig.undoSteps(), steps);
    store.editing().applyTheme("night", "Night");
    EXPECT_EQ(store.shell().statusMessage(), "Theme: Night");
    EXPECT_EQ(rig.undoSteps(), steps + 1);
}

TEST(MiniDawSession, OnlyContentChangesReachTheShowAndDirtyIt) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    // The session is taken out of a copy of the show, which is then set whole, so the checks below
    // start from a show that stores none.
    auto show = store.document().show();
    show.miniDawSession.reset();
    store.document().setShow(show);

    MiniDawSession empty = MiniDawSession::blank("Mix");
    // Two tracks without clips are no content. The show therefore stays without a session and
    // clean, while the document's own working session is filled up to four tracks.
    empty.tracks.resize(2);
    store.editing().commitMiniDawSession(empty);
    EXPECT_FALSE(store.document().show().miniDawSession);
    EXPECT_FALSE(store.document().isDirty());
    EXPECT_EQ(store.document().miniDawSession().tracks.size(), 4u);

    // The clock is moved on so that the stamp on the committed session can be told from the time
    // the show was started. The commit stamps the stored session with the rig's clock.
    rig.clock->advance(10);
    store.editing().commitMiniDawSession(sessionWithClip());
    ASSERT_TRUE(store.document().show().miniDawSession);
    EXPECT_EQ(store.document().show().miniDawSession->modifiedAt, rig.clock->now());
    EXPECT_TRUE(store.document().isDirty());

    store.document().setIsDirty(false);
    auto redated = *store.document().show().miniDawSession;
    // Only the date differs from the stored session, by 50 seconds. The commit must leave the show
    // equal and clean, yet the working session takes the new date.
    redated.modifiedAt.secondsSince1970 += 50;
    const auto stored = store.document().show();
    store.editing().commitMiniDawSession(redated);
    EXPECT_EQ(store.document().show(), stored);
    EXPECT_FALSE(store.document().isDirty());
    EXPECT_EQ(store.document().miniDawSession().modifiedAt, redated.modifiedAt);

    // Syncing goes the other way for dates: with equal content, the working session falls back to
    // the stored date, undoing the 50 seconds.
    store.editing().syncMiniDawSessionWithoutDirtying(redated);
    EXPECT_EQ(store.document().miniDawSession().modifiedAt, stored.miniDawSession->modifiedAt)
        << "the stored dates win";
    auto other = redated;
    // A new clip is a content change, so the sync does write it to the show, but without setting
    // the dirty flag. None of the session calls up to here has made an undo step.
    other.tracks[1].clips.emplace_back();
    store.editing().syncMiniDawSessionWithoutDirtying(other);
    EXPECT_EQ(store.document().show().miniDawSession->tracks[1].clips.size(), 1u);
    EXPECT_FALSE(store.document().isDirty());
    EXPECT_EQ(rig.undoSteps(), 0);

    // A show never saved: no folders, no sidecar, but the draft is written at once.
    rig.waitForWrites();
    std::error_code ec;
    // The folder is removed only after pending writes are done, since a late one could put the
    // draft back and let the last check pass without persistMiniDawSession having written
    // anything.
    std::filesystem::remove_all(rig.workingDraftFolder(), ec);
    store.editing().persistMiniDawSession(other, "close");
    rig.waitForWrites();
    EXPECT_TRUE(std::filesystem::exists(rig.workingDraftFolder() / "working-draft.quorvale.json"));
}

// The editor's clips from outside the project are copied in on the save queue: closing the editor returns
// before they are, and the session takes the copies' paths once they are in.
TEST(MiniDawSession, ClosingTheEditorCopiesItsClipsIntoTheProjectOffTheMainThread) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    const auto project = rig.folder / "Mix" / "Mix.quorvale";
    // The show is saved first because the copied clips go into a folder beside the project file,
    // which an unsaved show doesn't have.
    ASSERT_TRUE(test::saveAsAndWait(store.files(), project, false));
    const auto vox = rig.wav("drive/vox.wav", 0.5);
    auto session = store.document().miniDawSession();
    MiniDawClip clip;
    clip.filePath = vox.string();
    clip.duration = 0.5;
    session.tracks[0].clips.push_back(clip);

    const auto copy = project.parent_path() / "Audio Editor" / "vox.wav";
    {
        // Holding the save writer makes the order visible: persistMiniDawSession has returned, but
        // the copy is not there and the clip keeps its outside path. The inner scope ends the hold
        // before waitForSaves is called.
        test::HeldDraftWriter held(store.files().queue().saveWriter());
        store.editing().persistMiniDawSession(session, "close");
        EXPECT_FALSE(std::filesystem::exists(copy)) << "the copy waits for the save queue";
        EXPECT_EQ(store.document().miniDawSession().tracks[0].clips.at(0).filePath, vox.string());
    }
    store.files().queue().waitForSaves();
    EXPECT_TRUE(std::filesystem::exists(copy));
    // The new path must reach both the working session and the one stored in the show. If only one
    // were updated, the other would still point at the file outside the project.
    EXPECT_EQ(store.document().miniDawSession().tracks[0].clips.at(0).filePath, copy.string());
    ASSERT_TRUE(store.document().show().miniDawSession);
    EXPECT_EQ(store.document().show().miniDawSession->tracks[0].clips.at(0).filePath, copy.string());
    EXPECT_TRUE(std::filesystem::exists(ProjectPackage::sidecarPath(project)));
}

TEST(MiniDawSession, EditorsOpenOnTheRightPad) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    // With no pad selected and no pad holding a file there is nothing to edit, so only a message
    // appears.
    store.editing().openCueEditor();
    EXPECT_EQ(store.shell().statusMessage(), "Select a sound button to edit");
    EXPECT_FALSE(store.shell().isShown(ShellState::Sheet::showAEM));
    const auto wav = rig.wav("aem.wav", 1.0);
    rig.put(3, [&](SoundButton& b) { b.filePath = wav.string(); });
    rig.put(4, [&](SoundButton& b) { b.filePath = wav.string(); });
    // Pad 0 is selected but empty, so the playing pad 4 is edited, ahead of pad 3, which has a
    // file too but is silent. The selection stays on pad 0.
    store.playback().setSelectedButtonId(rig.padId(0)); // selected, no file
    store.engine().play(rig.pad(4), true);
    ASSERT_TRUE(rig.until([&] { return store.engine().isButtonPlaying(rig.padId(4)); }));
    store.editing().openCueEditor();
    EXPECT_EQ(store.shell().editingButton()->id, rig.padId(4));
    EXPECT_EQ(store.playback().selectedButtonId(), rig.padId(0));
    // Both pools are stopped and the selection is cleared, so neither can decide the choice. The
    // editor then falls back to pad 3, the first with a file, and this time selects it.
    store.engine().hardStopPool(false);
    store.engine().hardStopPool(true);
    store.playback().setSelectedButtonId(std::nullopt);
    store.editing().openCueEditor();
    EXPECT_EQ(store.shell().editingButton()->id, rig.padId(3));
    EXPECT_EQ(store.playback().selectedButtonId(), rig.padId(3));
    store.editing().openMiniDaw();
    EXPECT_TRUE(store.shell().isShown(ShellState::Sheet::showMiniDaw));
    EXPECT_EQ(store.document().miniDawSession().tracks.size(), 4u);
}

TEST(RenderedImport, TheFirstEmptySoundPadTakesTheFileAndAStackStepFollows) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    store.editing().setBoardGrid(3, 3, false);
    // The history is cleared after the grid change, so the set-up does not count among the steps
    // of the imports.
    store.document().resetHistory();
    rig.put(0, [](SoundButton& b) { b.kind = ButtonKind::placeholder; });
    // An empty path counts as no file, so pad 1 is the first free sound pad after the placeholder
    // on pad 0. Its hotkey and volume show below what an import keeps and what it resets.
    rig.put(1, [](SoundButton& b) {
        b.filePath = "";
        b.hotkey = "m";
        b.effects.volume = 0.3f;
    });
    // A mark out is set only for audio longer than 0.05 seconds: exactly 0.05 gets none, 0.06
    // does.
    struct Case {
        double seconds;
        bool markOut;
    } cases[] = {{0.04, false}, {0.05, false}, {0.06, true}};
    for (const auto& c : cases) {
        // The empty title makes the pad take the file's stem, "Mix". Each pass fills one more pad,
        // so the three land on pads 1, 2 and 3.
        const auto id = store.editing().importRenderedAudioToBoard(rig.wav("Mix.wav", c.seconds), "", "Mini DAW");
        ASSERT_TRUE(id);
        const auto pad = *store.document().show().button(*id);
        EXPECT_EQ(pad.title, "Mix");
        EXPECT_EQ(pad.subtitle, "Mini DAW");
        EXPECT_EQ(pad.markOut.has_value(), c.markOut) << c.seconds;
    }
    EXPECT_EQ(rig.pad(1).hotkey, "m");
    // The hotkey belongs to the pad and stays, while the old volume of 0.3 is replaced by flat
    // effects along with the audio.
    EXPECT_EQ(rig.pad(1).effects, CueEffects::flat());
    EXPECT_EQ(store.shell().statusMessage(), "Mini DAW → Board · Mix");

    store.editing().importRenderedAudioToStack(rig.wav("Take 1.wav", 0.3), "Take 1", "Audio Recorder");
    EXPECT_EQ(store.view().workspaceMode(), WorkspaceMode::stacks);
    EXPECT_EQ(store.shell().statusMessage(), "Audio Recorder → Stack · Take 1");
    // This reference points into the show's stacks, so it is read only before the next edits; the
    // check at the end fetches the steps again.
    const auto& steps = store.document().show().stacks->front().steps;
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].title, "Take 1");
    EXPECT_EQ(store.stacks().selectedStackStepId(), steps[0].id);
    EXPECT_EQ(rig.undoLabel(), "Undo Add stack step");

    // Every pad now has a file, and a stack import needs a free pad as well. The mode is set back
    // to board so that the refused import can be seen to add no step and leave the workspace
    // alone.
    for (std::size_t i = 0; i < 9; ++i)
        rig.put(i, [](SoundButton& b) { b.filePath = "/m/full.wav"; });
    store.view().setWorkspaceMode(WorkspaceMode::board);
    store.editing().importRenderedAudioToStack(rig.wav("Late.wav", 0.3), "", "Mini DAW");
    EXPECT_EQ(store.shell().statusMessage(), "No empty pad — free a pad or add a page first");
    EXPECT_EQ(store.document().show().stacks->front().steps.size(), 1u);
    EXPECT_EQ(store.view().workspaceMode(), WorkspaceMode::board);
}
