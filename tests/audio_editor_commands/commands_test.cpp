// The Audio Editor's commands over a real store: clipboard, duplicate, slice, delete with undo and redo,
// Space playback and its stop, the In and Out markers, and the status line's time text.
#include "CommandsRig.h"

#include "audio_editor/MiniDawClipOps.h"
#include "audio_editor/MiniDawCommands.h"
#include "audio_editor/MiniDawExport.h"
#include "audio_editor/MiniDawImport.h"
#include "model/UIPrefs.h"
#include "platform/settings/Settings.h"

#include <cmath>
#include <functional>
#include <limits>

namespace qv::test {
namespace {

using namespace qv::audioeditor;

// Keeps the order of the stack, so back() is the label of the latest step.
std::vector<std::string> undoLabels(const ShowDocument& document) {
    std::vector<std::string> labels;
    for (const auto& step : document.history().undoStack())
        labels.push_back(step.label);
    return labels;
}

// Rounding to hundredths has to carry into the minute: 59.994 stays 0:59.99, while 59.999 becomes
// 1:00.00 and not 0:60.00. Minutes run on past the hour, and negative, NaN and infinite input
// reads as zero.
TEST(AudioEditorFormatTime, TextsWithTheMinuteCarried) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0:00.00"},
        {-2, "0:00.00"},
        {std::nan(""), "0:00.00"},
        {61.5, "1:01.50"},
        {125.5, "2:05.50"},
        {59.994, "0:59.99"},
        {59.999, "1:00.00"},
        {119.999, "2:00.00"},
        {3599.996, "60:00.00"},
        {std::numeric_limits<double>::infinity(), "0:00.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(audioeditor::formatTime(c.seconds), c.text) << c.seconds;
}

using AudioEditorCommands = CommandsRig;

TEST_F(AudioEditorCommands, CopyThenPasteAtThePlayheadWithFadesCut) {
    // The clipboard is still empty and no clip is selected, so both commands must only explain
    // themselves in the status line.
    pasteClipboardAtPlayhead(*state);
    EXPECT_EQ(state->statusLocal, "Clipboard empty · Ctrl+C / Ctrl+X first");
    copySelectedClip(*state);
    EXPECT_EQ(state->statusLocal, "Select a clip first · Ctrl+C");

    MiniDawClip source = makeClip("Hit", 1, 10);
    // Two fades of 6 s add up to 12 s on a clip of 10 s. The pasted copy must come back with 4.9 s
    // each, 9.8 s together, so that they no longer overlap.
    source.fadeIn = source.fadeOut = 6;
    place(source, 1);
    copySelectedClip(*state);
    EXPECT_EQ(state->statusLocal, "Copied “Hit” · Ctrl+V paste · Ctrl+D at track end");
    // The clipboard remembers the source channel by index; the paste below lands there, and the
    // status counts from one, so index 1 reads as channel 2.
    EXPECT_EQ(state->clipClipboardTrackIndex, 1);

    preview->setPlayhead(7);
    pasteClipboardAtPlayhead(*state);
    ASSERT_EQ(clips(1).size(), 2u);
    // Clips are ordered by start, so the copy at 7 follows the source at 1. The reference points
    // into the session and must not be used after the next paste.
    const MiniDawClip& pasted = clips(1)[1];
    EXPECT_NE(pasted.id, source.id);
    EXPECT_DOUBLE_EQ(pasted.timelineStart, 7);
    EXPECT_DOUBLE_EQ(pasted.fadeIn, 4.9);
    EXPECT_DOUBLE_EQ(pasted.fadeOut, 4.9);
    EXPECT_EQ(state->selectedClipId, pasted.id);
    EXPECT_EQ(state->statusLocal, "Pasted “Hit” @ 7.00s · channel 2");
    EXPECT_EQ(undoLabels(document()).back(), "Audio Editor · paste");

    // A playhead before the start pastes at 0.
    preview->setPlayhead(-4);
    pasteClipboardAtPlayhead(*state);
    // The third clip starts at 0 and so sorts ahead of those at 1 and 7.
    EXPECT_DOUBLE_EQ(clips(1).front().timelineStart, 0);
}

TEST_F(AudioEditorCommands, CutLeavesTheClipOnTheClipboard) {
    const Uuid id = place(makeClip("Bed", 2, 4));
    // A selection tied to the clip by its id; it has to go when the clip does, or it would name a
    // clip that is no longer there.
    state->editSelection = MiniDawEditSelection{MiniDawEditSelection::Clip{0, id}, 2.5, 3};
    cutSelectedClip(*state);
    EXPECT_TRUE(clips().empty());
    EXPECT_FALSE(state->editSelection);
    ASSERT_TRUE(state->clipClipboard);
    // The cut clip keeps its own id on the clipboard; a new id is given when it is pasted, as the
    // paste test checks.
    EXPECT_EQ(state->clipClipboard->id, id);
    EXPECT_EQ(state->statusLocal, "Cut “Bed” · Ctrl+V to paste (same file, nondestructive)");
    // A cut is recorded as a clip deletion, so its undo step carries the delete label.
    EXPECT_EQ(undoLabels(document()).back(), "Audio Editor · delete clip");
}

TEST_F(AudioEditorCommands, DuplicateLandsAtTheClipsOwnEndEvenWithLaterClips) {
    duplicateSelectedAtTrackEnd(*state);
    EXPECT_EQ(state->statusLocal, "Select a clip (or Ctrl+C first) · Ctrl+D");

    const Uuid a = place(makeClip("A", 1, 3));
    // Placed without being selected, so A remains the clip that gets duplicated.
    place(makeClip("B", 10, 5), 0, false);
    duplicateSelectedAtTrackEnd(*state);
    ASSERT_EQ(clips().size(), 3u);
    // A runs from 1 for 3 s, so its copy starts at 4. Were the end of the last clip used, it would
    // start at 15, after B.
    EXPECT_DOUBLE_EQ(clips()[1].timelineStart, 4); // ordered by start: A, copy, B
    EXPECT_EQ(clips()[1].name, "A");
    EXPECT_EQ(state->selectedClipId, clips()[1].id);
    // The test never copies anything: duplicating puts the source clip itself on the clipboard.
    EXPECT_EQ(state->clipClipboard->id, a);
    EXPECT_EQ(state->statusLocal, "Duplicated “A” @ 4.00s · end of track (loop once)");
    EXPECT_EQ(undoLabels(document()).back(), "Audio Editor · duplicate");
}

TEST_F(AudioEditorCommands, SliceSplitsEveryChannelUnderTheSelection) {
    performSliceOnSelection(*state);
    EXPECT_EQ(state->statusLocal, "No selection · drag center of a clip (or ruler) first");

    place(makeClip("One", 0, 10), 0, false);
    place(makeClip("Two", 0, 10), 2, false);
    place(makeClip("Far", 20, 5), 3, false);
    const MiniDawSession before = state->session();
    // Given backwards on purpose: the command must put the ends in order and cut at 2 and 3.
    state->editSelection = allTracks(3, 2);
    performSliceOnSelection(*state);
    // The clip from 0 to 10 becomes 0–2, 2–3 and 3–10. With three pieces on each of two channels
    // and the untouched clip at 20, the status counts seven.
    ASSERT_EQ(clips(0).size(), 3u);
    EXPECT_DOUBLE_EQ(clips(0)[1].timelineStart, 2);
    EXPECT_DOUBLE_EQ(clips(0)[1].duration, 1);
    EXPECT_EQ(clips(2).size(), 3u);
    EXPECT_EQ(clips(3).size(), 1u);
    EXPECT_EQ(state->statusLocal, "Sliced all channels · 7 pieces · Ctrl+E") << "the untouched clip counts too";

    // Hands the slice to the store, so the undo below takes back a step that is already recorded.
    commit();
    undoInEditor(*state);
    EXPECT_EQ(state->session().tracks, before.tracks);
}

TEST_F(AudioEditorCommands, DeleteRangeUndoAndRedoRestoreTheSession) {
    performDeleteOnSelection(*state);
    EXPECT_EQ(state->statusLocal, "No selection to delete");
    // A selection of 10 ms counts as a point, which can be split at but holds no range to delete.
    state->editSelection = allTracks(2, 2.01);
    performDeleteOnSelection(*state);
    EXPECT_EQ(state->statusLocal, "Drag a range to delete · point select uses Ctrl+E to split");

    place(makeClip("Long", 0, 10), 0, false);
    place(makeClip("Inside", 3, 1), 1, false);
    // The clips must be in the store before the delete; the undo has to return to a session that
    // contains them.
    commit();
    const MiniDawSession before = state->session();
    // Again backwards, and read as 2 to 5. Long keeps 0–2 and 5–10, and the gap stays open: the
    // right part still starts at 5 instead of moving up to 2.
    state->editSelection = allTracks(5, 2);
    performDeleteOnSelection(*state);
    ASSERT_EQ(clips(0).size(), 2u);
    EXPECT_DOUBLE_EQ(clips(0)[0].end(), 2);
    EXPECT_DOUBLE_EQ(clips(0)[1].timelineStart, 5);
    EXPECT_TRUE(clips(1).empty()); // wholly inside the range
    EXPECT_EQ(state->statusLocal, "Deleted 2.00s–5.00s on all tracks");
    EXPECT_EQ(undoLabels(document()).back(), "Audio Editor · delete selection");
    const MiniDawSession after = state->session();

    commit();
    undoInEditor(*state);
    // Tracks are compared as a whole, which covers ids and fades as well as the times checked
    // above.
    EXPECT_EQ(state->session().tracks, before.tracks);
    EXPECT_EQ(state->statusLocal, "Undo/redo applied · mix restored");
    redoInEditor(*state);
    EXPECT_EQ(state->session().tracks, after.tracks);
}

TEST_F(AudioEditorCommands, UndoRightAfterAnEditKeepsTheEditForRedo) {
    place(makeClip("Quick", 0, 4));
    // Commits the single clip, so the duplicate that follows is the one edit still pending.
    commit();
    duplicateSelectedAtTrackEnd(*state);
    const MiniDawSession edited = state->session();
    // Undo before the debounced commit has handed the edit to the store.
    undoInEditor(*state);
    EXPECT_EQ(clips().size(), 1u);
    redoInEditor(*state);
    // Redo can bring the copy back only if the undo first recorded the pending edit instead of
    // dropping it.
    EXPECT_EQ(state->session().tracks, edited.tracks);
}

TEST_F(AudioEditorCommands, CommandsThatChangeNothingRecordNoStepAndKeepRedo) {
    place(makeClip("A", 0, 4), 0, false);
    place(makeClip("B", 6, 2), 1, false);
    // Puts the markers in their reset state before the baseline, so that the reset in the table
    // below has nothing left to change.
    audioeditor::MiniDawExport::of(*state).resetMarkers();
    commit();
    setMarkIn(*state, 2);
    commit();
    // Leaves one step to redo and the In marker back at 0. A command that recorded a step would
    // clear that redo, which is what the loop watches for.
    undoInEditor(*state);
    const MiniDawSession session = state->session();
    const int depth = document().undoDepth();
    ASSERT_EQ(document().history().redoDepth(), 1);

    struct Case {
        const char* what;
        std::function<void()> command;
        std::string status;
    };
    // A covers 0–4 on channel 0 and B covers 6–8 on channel 1, so 10–12 and 4.5–5.5 touch neither.
    // The channel case asks for 1–3 on channel 1 only: A has audio there, but on the other
    // channel, so it must not count.
    const Case cases[] = {
        {"Ctrl+E where no clip lies",
         [&] {
             state->editSelection = allTracks(10, 12);
             performSliceOnSelection(*state);
         },
         "No clip to slice in the selection · Ctrl+E"},
        {"Delete over an empty stretch",
         [&] {
             state->editSelection = allTracks(4.5, 5.5);
             performDeleteOnSelection(*state);
         },
         "No clip audio in the selection to delete"},
        {"Delete over one channel's empty stretch",
         [&] {
             state->editSelection = MiniDawEditSelection{MiniDawEditSelection::Channel{1}, 1, 3};
             performDeleteOnSelection(*state);
         },
         "No clip audio in the selection to delete"},
        {"In where it is", [&] { setMarkIn(*state, 0); }, "In marker → 0:00.00"},
        {"Reset markers already reset", [&] { audioeditor::MiniDawExport::of(*state).resetMarkers(); },
         audioeditor::MiniDawExport::kResetStatus},
        {"import of no media",
         [&] { audioeditor::MiniDawImport::of(*state).addFiles({rig.folder / "notes.txt"}, 0, 1); },
         "Could not place dropped files"},
    };
    for (const Case& c : cases) {
        c.command();
        rig.advance(1); // past the coalescing window: a step now would be a step of its own
        EXPECT_EQ(state->statusLocal, c.status) << c.what;
        EXPECT_EQ(state->session().tracks, session.tracks) << c.what;
        EXPECT_EQ(document().undoDepth(), depth) << c.what;
        EXPECT_EQ(document().history().redoDepth(), 1) << c.what << ": redo kept";
    }
    // Redoing the marker proves the kept step still works, not merely that it is still counted.
    redoInEditor(*state);
    EXPECT_DOUBLE_EQ(state->session().exportIn, 2) << "the redo survived them all";

    // Where there is something to change, each command is one step.
    state->editSelection = allTracks(1, 2);
    performSliceOnSelection(*state);
    // One step is the redone In marker and the other is the slice of A at 1 and 2.
    EXPECT_EQ(document().undoDepth(), depth + 2);
    EXPECT_EQ(undoLabels(document()).back(), "Audio Editor · slice");
}

TEST_F(AudioEditorCommands, ClipDeleteAsksAndDontAskAgainSticks) {
    const Uuid id = place(makeClip("Keep", 0, 4));
    // Cancel is answered with the box ticked: the clip must stay, yet the choice not to be asked
    // again must be stored all the same.
    rig.prompter->alertAnswers = {"Cancel"};
    rig.prompter->checkBoxAnswers = {true};
    deleteSelectedClipWithConfirm(*state);
    ASSERT_EQ(rig.prompter->alertsAsked.size(), 1u);
    const StoreAlert& asked = rig.prompter->alertsAsked.front();
    EXPECT_EQ(asked.title, "Delete clip “Keep”?");
    EXPECT_EQ(asked.buttons, (std::vector<std::string>{"Delete", "Cancel"}));
    EXPECT_EQ(asked.checkBoxTitle, "Don’t ask again");
    EXPECT_EQ(clips().size(), 1u);
    EXPECT_FALSE(UIPrefs::confirmMiniDawClipDelete());

    // Selects the clip again so the second delete has a target whatever the cancelled one left
    // selected.
    state->selectedClipId = id;
    deleteSelectedClipWithConfirm(*state);
    EXPECT_EQ(rig.prompter->alertsAsked.size(), 1u); // not asked again
    EXPECT_TRUE(clips().empty());
    EXPECT_EQ(state->statusLocal, "Deleted “Keep” · file kept");
}

TEST_F(AudioEditorCommands, SpacePlaysTheSelectionThenStopsBackAtItsStart) {
    place(makeClip("Song", 0, 30), 0, false);
    state->editSelection = allTracks(2, 5);
    // The playhead at 9 lies outside the selection from 2 to 5, so playback has to begin at 2.
    preview->setPlayhead(9);
    toggleSpacePlayback(*state);
    ASSERT_EQ(preview->plays.size(), 1u);
    EXPECT_DOUBLE_EQ(preview->plays[0].from, 2);
    EXPECT_EQ(preview->plays[0].until, 5.0);
    EXPECT_EQ(preview->plays[0].loop, false);
    EXPECT_EQ(state->statusLocal, "Play selection · 0:02.00–0:05.00");

    // Moves the running position to 3.5, so that a return to 2 on stopping can be told from
    // staying put.
    preview->live = 3.5;
    toggleSpacePlayback(*state);
    EXPECT_FALSE(preview->isPlaying());
    EXPECT_DOUBLE_EQ(preview->playhead(), 2);
    EXPECT_EQ(state->statusLocal, "Stopped · back to selection 0:02.00 · Space = play");

    // With the preference off, stopping leaves the playhead where it was heard last, here 3.5.
    Settings::standard().set(UIPrefs::Key::audioEditorPauseReturnsToSelection, false);
    toggleSpacePlayback(*state);
    preview->live = 3.5;
    toggleSpacePlayback(*state);
    EXPECT_DOUBLE_EQ(preview->playhead(), 3.5);
    EXPECT_EQ(state->statusLocal, "Stopped · 0:03.50 · Space = play");
}

TEST_F(AudioEditorCommands, SpaceStartsWhereTheRulesSay) {
    // A playhead inside the range starts where it is. A range of 10 ms is a point: it is ignored,
    // and playback runs from the playhead with no end. A loop of 20 ms is stretched to 50 ms, so
    // 1.00–1.02 plays as 1.00–1.05. A null status leaves the text unchecked.
    const struct {
        bool loop;
        double a, b, head;
        double from;
        std::optional<double> until;
        const char* status;
    } cases[] = {
        {false, 2, 5, 4, 4, 5.0, "Play selection · 0:04.00–0:05.00"},
        {false, 2, 5, 1.995, 1.995, 5.0, nullptr}, // within 10 ms of the range: starts where it is
        {false, 2, 2.01, 7, 7, std::nullopt, "Play · 0:07.00"},
        {true, 1.0, 1.02, 7, 1.0, 1.05, "Loop · 0:01.00–0:01.05"},
    };
    for (const auto& c : cases) {
        // Space toggles, so a preview still playing from the row before would be stopped instead
        // of started.
        preview->stop();
        preview->plays.clear();
        state->loopSelection = c.loop;
        state->editSelection = allTracks(c.a, c.b);
        preview->setPlayhead(c.head);
        toggleSpacePlayback(*state);
        ASSERT_EQ(preview->plays.size(), 1u);
        EXPECT_DOUBLE_EQ(preview->plays[0].from, c.from) << c.head;
        EXPECT_EQ(preview->plays[0].until.has_value(), c.until.has_value()) << c.head;
        // An end is compared only where one is expected; the line above has already checked that
        // both sides agree on having one.
        if (c.until) {
            EXPECT_NEAR(*preview->plays[0].until, *c.until, 1e-9) << c.head;
        }
        EXPECT_EQ(preview->plays[0].loop, c.loop);
        if (c.status) {
            EXPECT_EQ(state->statusLocal, c.status);
        }
    }
}

TEST_F(AudioEditorCommands, SpaceThatDoesNotStartSaysWhy) {
    // A preview that stops again at once, as one without a device does.
    QObject::connect(preview, &MiniDawPreview::isPlayingChanged, preview, [this] {
        // The check keeps the slot from calling stop() again when the signal arrives for the stop
        // itself.
        if (preview->isPlaying()) preview->stop();
    });
    toggleSpacePlayback(*state);
    EXPECT_EQ(state->statusLocal, "Nothing to play under playhead · drop audio or move playhead onto a clip");
    // A reason given by the preview takes the place of the general text about nothing lying under
    // the playhead.
    preview->note = "Playback didn't start · no output device";
    toggleSpacePlayback(*state);
    EXPECT_EQ(state->statusLocal, preview->note);
    EXPECT_FALSE(preview->isPlaying());
}

TEST_F(AudioEditorCommands, MarkersFromTheKeyboardAndTheRuler) {
    preview->setPlayhead(10);
    // An empty range is a point on the timeline, and it wins over the playhead: In goes to 3, not
    // 10.
    state->editSelection = allTracks(3, 3);
    setMarkInAtTimelineFocus(*state);
    EXPECT_DOUBLE_EQ(state->session().exportIn, 3);
    EXPECT_EQ(state->statusLocal, "In marker → 0:03.00 · selection unchanged");
    // No canvas length set: any marker fixes one at least a minute long.
    ASSERT_TRUE(state->session().fixedLength);
    EXPECT_GE(*state->session().fixedLength, 60);

    // A real range does not set the marker; In goes to the playhead at 10.
    state->editSelection = allTracks(3, 6);
    setMarkInAtTimelineFocus(*state);
    EXPECT_DOUBLE_EQ(state->session().exportIn, 10);
    // Repeated In presses are one undo step.
    EXPECT_EQ(undoLabels(document()), (std::vector<std::string>{"Audio Editor · set In"}));

    // Marker times are held between 0 and 86400 seconds, one full day.
    setMarkIn(*state, -3);
    EXPECT_DOUBLE_EQ(state->session().exportIn, 0);
    EXPECT_EQ(state->statusLocal, "In marker → 0:00.00");
    setMarkIn(*state, 90000);
    EXPECT_DOUBLE_EQ(state->session().exportIn, 86400);

    MiniDawSession s = state->session();
    s.fixedLength = 200;
    s.exportIn = 0;
    s.exportOut = 100;
    // Marks Out as placed by hand, so setting In must leave it alone instead of moving it to the
    // end of the content.
    s.exportOutUserSet = true;
    s.tracks[0].clips = {makeClip("To30", 0, 30)};
    state->setSession(s);
    setMarkIn(*state, 10);
    // In at 10 fits well within the canvas, which keeps its length of 200.
    EXPECT_DOUBLE_EQ(*state->session().fixedLength, 200);
    setMarkOut(*state, 150);
    // Out at 150 needs a longer canvas: 150 plus a minute gives 210, more than the 200 it had.
    EXPECT_DOUBLE_EQ(*state->session().fixedLength, 210);
    EXPECT_DOUBLE_EQ(state->session().exportOut, 150);
    EXPECT_TRUE(state->session().exportOutUserSet);
    EXPECT_EQ(state->statusLocal, "Out marker → 2:30.00");
    EXPECT_EQ(undoLabels(document()).back(), "Audio Editor · set Out");
}

TEST_F(AudioEditorCommands, AnAutomaticOutFollowsTheContentWhenInIsSet) {
    place(makeClip("Tail", 0, 42), 0, false);
    setMarkIn(*state, 1);
    // The content ends at 42 and the automatic Out sits 0.05 s past it. The flag stays false, as
    // setting In is no choice of Out.
    EXPECT_DOUBLE_EQ(state->session().exportOut, 42.05);
    EXPECT_FALSE(state->session().exportOutUserSet);
}

TEST_F(AudioEditorCommands, CmdFCrossfadesOverlappingClipsElseOpensTheFadePrompt) {
    MiniDawClip out = makeClip("Out", 0, 6);
    out.fadeIn = 1;
    place(out, 0, false);
    place(makeClip("In", 5, 6), 0, false);
    // Out ends at 6 and In starts at 5, so the selection covers their whole overlap. Neither clip
    // is selected; the range alone leads to the crossfade.
    state->editSelection = allTracks(4.5, 6.5);
    performCmdF(*state);
    EXPECT_FALSE(state->showFadePrompt);
    EXPECT_EQ(undoLabels(document()).back(), "Audio Editor · crossfade");
    EXPECT_GT(clips()[0].fadeOut, 0);
    EXPECT_GT(clips()[1].fadeIn, 0);

    state->selectedClipId = clips()[0].id;
    // No clips overlap here, so the command falls back to the prompt for the selected clip, filled
    // with the fade in of 1 s it already has.
    state->editSelection = allTracks(20, 22);
    performCmdF(*state);
    EXPECT_TRUE(state->showFadePrompt);
    EXPECT_DOUBLE_EQ(state->fadePromptIn, 1);
}

} // namespace
} // namespace qv::test
