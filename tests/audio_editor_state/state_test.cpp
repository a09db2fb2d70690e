// The Audio Editor's state: its timeline length, the session it opens with, the debounced commit and
// bottom-chrome refresh on the store clock, undo, the playhead parked after a stop, and what closing does.
#include "EditorRig.h"

#include "engine/waveform/WaveformAnalyzer.h"
#include "store/core/MiniDawPreview.h"
#include "store/media/MediaIntegrity.h"
#include "model/json/JsonCodec.h"
#include "store/files/ShowFileQueue.h"
#include "store/media/MediaIntegrity.h"
#include "store/persistence/ProjectPackage.h"
#include "store/shell/Sheet.h"
#include "support/LoadAndWait.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace qv::test {
namespace {

using audioeditor::MiniDawEditorState;

// Each row builds a blank mix and reads back the length worked out for it. The expected values fit
// one rule: the later of the clip's end and the out mark plus 60 s of room, at least the fixed
// length and at least 60 s, capped at 86400 s. The third row reaches 86390 + 60 = 86450 and is cut
// to 86400; the fourth takes its mark, 200 + 60 = 260, over the clip that ends at 10.
TEST(AudioEditorState, TimelineSecondsTable) {
    struct Row {
        const char* what;
        std::optional<double> fixedLength;
        double clipEnd; // 0: no clip
        double exportIn, exportOut;
        double expected;
    };
    const Row rows[] = {
        {"empty, no marks, no fixed length", std::nullopt, 0, 0, 0, 60},
        {"fixed hour beyond the content", 3600, 100, 0, 0, 3600},
        {"content at the day's end", 3600, 86390, 0, 0, 86400},
        {"marks beyond the content", std::nullopt, 10, 5, 200, 260},
        {"short fixed length, no content", 5, 0, 0, 0, 60},
    };
    EditorRig rig;
    for (const auto& row : rows) {
        MiniDawSession s = MiniDawSession::blank("Mix");
        s.fixedLength = row.fixedLength;
        s.exportIn = row.exportIn;
        s.exportOut = row.exportOut;
        // The clip starts 10 s before clipEnd and lasts 10 s, so 86390 means a start of 86380. A
        // row with content needs a clipEnd of at least 10, or the clip would start before zero.
        if (row.clipEnd > 0) s.tracks[0].clips.push_back(EditorRig::clip("c", row.clipEnd - 10, 10));
        EXPECT_DOUBLE_EQ(rig.make(s).timelineSeconds(), row.expected) << row.what;
    }
}

// The name of the chosen mix tells which side won. The stored mix wins with strictly more clips, 5
// against 3, or when the show has no mix; a tie, 5 against 5 or 0 against 0, goes to the show. A
// failure message prints -1 for a show without a mix.
TEST(AudioEditorState, OpeningTakesTheShowsSessionUnlessTheStoresHasMoreClips) {
    struct Row {
        int stored;
        std::optional<int> shown;
        const char* winner;
    };
    const Row rows[] = {{5, 3, "store"}, {5, 5, "show"}, {3, 5, "show"}, {2, std::nullopt, "store"}, {0, 0, "show"}};
    for (const auto& row : rows) {
        std::optional<MiniDawSession> shown;
        if (row.shown) shown = EditorRig::withClips(*row.shown, "show");
        MiniDawSession chosen = MiniDawEditorState::chooseSession(EditorRig::withClips(row.stored, "store"), shown);
        EXPECT_EQ(chosen.name, row.winner) << row.stored << " vs " << row.shown.value_or(-1);
        EXPECT_EQ(chosen.tracks.size(), 4u);
    }
}

TEST(AudioEditorState, OpeningLoadsTheShowsMixAndRunsTheLayoutSteps) {
    EditorRig rig;
    // Five clips go into the show's copy of the mix. After appear() the same five have to be found
    // both in the editor's session and in the store's current one.
    rig.store->document().editShow([](ShowSet& show) { show.miniDawSession = EditorRig::withClips(5, "show"); });
    auto& state = rig.make();
    std::vector<std::string> steps;
    double seeded = 0;
    bool typing = true;
    // The hooks have to be in place before appear(), which calls them. They write their names into
    // one list, so the order of the calls is checked as well as the calls themselves.
    state.layout.syncTrackHeights = [&](double h) {
        seeded = h;
        steps.push_back("heights");
    };
    state.layout.installKeyMonitor = [&] { steps.push_back("keys"); };
    state.layout.isTypingInTextField = [&] { return typing; };
    state.layout.dropTextFocus = [&] { steps.push_back("unfocus"); };
    state.layout.warmWaveformOverviews = [&] { steps.push_back("overviews"); };
    state.layout.warmPreviewMedia = [&] { steps.push_back("media"); };
    state.mixNameFocused = true;
    state.transportKeyboardActive = false;
    rig.fake->head = 7.5;

    state.appear();
    EXPECT_EQ(state.session().name, "show");
    EXPECT_EQ(EditorRig::clipCount(state.session()), 5);
    EXPECT_EQ(EditorRig::clipCount(rig.store->document().miniDawSession()), 5);
    EXPECT_EQ(state.selectedTrackId, state.session().tracks[0].id);
    EXPECT_DOUBLE_EQ(state.zoomFocusTime, 7.5);
    // The height comes to (400 - 28 - 12) * 0.25 = 360 * 0.25 = 90, a quarter of what 28 and 12
    // leave of 400.
    EXPECT_DOUBLE_EQ(seeded, (400 - 28 - 12) * 0.25);
    EXPECT_EQ(state.statusLocal, "Restored mix · 5 clip(s) · Space = play/pause · Alt+drag copy");
    // The list has no "unfocus" yet, although the typing hook already answers true: leaving the
    // text field is queued and not part of the opening itself.
    EXPECT_EQ(steps, (std::vector<std::string>{"heights", "keys", "overviews", "media"}));
    EXPECT_TRUE(state.mixNameFocused) << "text entry is left on the next turn";
    EXPECT_FALSE(rig.store->document().isDirty()) << "opening marks nothing changed";

    // Waiting zero seconds is enough to run what appear() queued. The typing hook still answers
    // true, so the focus is dropped through its hook, and the transport takes over the keyboard.
    rig.wait(0);
    EXPECT_FALSE(state.mixNameFocused);
    EXPECT_TRUE(state.transportKeyboardActive);
    EXPECT_EQ(steps.back(), "unfocus");
}

TEST(AudioEditorState, OpeningAnEmptyMixSaysHowToStart) {
    EditorRig rig;
    auto& state = rig.make();
    int unfocused = 0;
    int seeded = 0;
    state.layout.syncTrackHeights = [&](double) { ++seeded; };
    state.layout.isTypingInTextField = [] { return false; };
    state.layout.dropTextFocus = [&] { ++unfocused; };
    // By the arithmetic of the opening test this height would leave 30 - 28 - 12 = -10 for the
    // tracks, so the height hook must not be called at all.
    state.timelineViewportH = 30; // too short to seed heights from
    state.transportKeyboardActive = false;
    state.appear();
    rig.wait(0);
    EXPECT_EQ(state.statusLocal, "Audio Editor · drop audio · Space = play/pause · mix saves with project");
    EXPECT_EQ(seeded, 0);
    // With nobody typing there is no focus to drop and the hook stays uncalled, yet the transport
    // still gets the keyboard.
    EXPECT_EQ(unfocused, 0);
    EXPECT_TRUE(state.transportKeyboardActive);
}

TEST(AudioEditorState, ARunThatEndsByItselfOnAProblemSaysSoInsteadOfItsPlayStatus) {
    EditorRig rig;
    auto& state = rig.make(EditorRig::withClips(1));
    state.statusLocal = "Play · 0:00.0";
    rig.fake->playing = true;
    // Setting a field of the fake sends no signal, and the signals carry no value. Each step
    // therefore changes the field first and emits afterwards, so that a listener reading the
    // preview back finds the new state.
    rig.fake->note = "Could not open the audio under the playhead";
    emit rig.fake->transportNoteChanged();
    EXPECT_EQ(state.statusLocal, "Play · 0:00.0") << "a note while the run plays leaves the status";
    rig.fake->playing = false;
    emit rig.fake->isPlayingChanged();
    // This is the same note that was ignored a moment ago. What differs is that playing is now
    // false, and that lets the note replace the play status.
    emit rig.fake->transportNoteChanged();
    EXPECT_EQ(state.statusLocal, "Could not open the audio under the playhead");
    state.statusLocal = "Stopped";
    rig.fake->note.clear();
    emit rig.fake->transportNoteChanged();
    EXPECT_EQ(state.statusLocal, "Stopped") << "a cleared note says nothing";
}

// Both delays count from the last edit of the burst: the commit falls due at 0.12 s and the chrome
// refresh after 0.15 s and by 0.16 s. The clock moves only when the test moves it, so the steps
// can be as small as 0.01 s.
TEST(AudioEditorState, ABurstOfEditsCommitsItsLastValueOnceAndRefreshesTheChromeOnce) {
    EditorRig rig;
    auto& state = rig.make();
    std::vector<double> committed;
    QObject::connect(&rig.store->document(), &ShowDocument::miniDawSessionChanged, [&] {
        committed.push_back(rig.store->document().miniDawSession().fixedLength.value_or(-1));
    });
    int epochs = 0;
    QObject::connect(&state, &MiniDawEditorState::bottomChromeChanged, [&] { ++epochs; });

    for (int i = 0; i < 10; ++i) {
        MiniDawSession s = state.session();
        s.fixedLength = 100 + i;
        state.setSession(s);
        // The edits are 0.05 s apart, so the burst lasts 9 * 0.05 = 0.45 s, well over the 0.12 s
        // delay. If an edit did not restart the delay, a value from the middle would be committed.
        // No wait follows the tenth edit, so the waits below count from it.
        if (i < 9) rig.wait(0.05);
    }
    rig.wait(0.11);
    EXPECT_TRUE(committed.empty()) << "nothing reaches the store before 0.12 s after the last edit";
    rig.wait(0.01);
    ASSERT_FALSE(committed.empty());
    // Comparing as a set allows the signal to come more than once for the commit. What counts is
    // that no value other than the last one, 100 + 9 = 109, was seen in the store.
    EXPECT_EQ(std::set<double>(committed.begin(), committed.end()), std::set<double>{109});
    EXPECT_EQ(epochs, 0);
    EXPECT_EQ(state.bottomChromeEpoch, 0u);
    rig.wait(0.03);
    EXPECT_EQ(epochs, 0) << "0.15 s after the last edit";
    // So far 0.11 + 0.01 + 0.03 = 0.15 s have passed since the last edit. This step makes it 0.16
    // s, and the refresh arrives once for all ten edits.
    rig.wait(0.01);
    EXPECT_EQ(epochs, 1);
    EXPECT_EQ(state.bottomChromeEpoch, 1u);
    rig.wait(1);
    EXPECT_EQ(epochs, 1);

    // An equal value is no change.
    state.setSession(state.session());
    rig.wait(1);
    EXPECT_EQ(epochs, 1);
}

TEST(AudioEditorState, QuietSessionChangesSkipTheChromeRefreshButStillCommit) {
    EditorRig rig;
    auto& state = rig.make();
    // The counter goes down by one for each session change, and a change that uses it up skips the
    // refresh but not the commit. Two skips cover the loop's volumes 0.5 and 0.6; the later change
    // to 0.9 finds the counter at zero and refreshes as usual.
    state.processorQuiet.skips = 2;
    for (int i = 0; i < 2; ++i) {
        MiniDawSession s = state.session();
        s.tracks[0].volume = 0.5 + 0.1 * i;
        state.setSession(s);
    }
    EXPECT_EQ(state.processorQuiet.skips, 0);
    // Half a second is past both the commit and the refresh delay, so an epoch still at 0 means
    // the refresh was skipped and is not merely pending.
    rig.wait(0.5);
    EXPECT_EQ(state.bottomChromeEpoch, 0u);
    EXPECT_DOUBLE_EQ(rig.store->document().miniDawSession().tracks[0].volume, 0.6);

    MiniDawSession s = state.session();
    s.tracks[0].volume = 0.9;
    state.setSession(s);
    rig.wait(0.5);
    EXPECT_EQ(state.bottomChromeEpoch, 1u);
    EXPECT_DOUBLE_EQ(rig.store->document().miniDawSession().tracks[0].volume, 0.9);
}

TEST(AudioEditorState, UndoRestoresTheMixAndKeepsOnlyASelectionThatStillExists) {
    EditorRig rig;
    auto& state = rig.make();
    state.appear();
    // Adds one clip as an undo step of its own. beginEdit() comes before setSession(), while the
    // state still holds the mix without the clip, since that is what the undo goes back to. The
    // 0.2 s wait lets the commit and the refresh run before the next step. The returned id serves
    // to select the clip.
    const auto edit = [&](const std::string& name, double start) {
        state.beginEdit("Audio Editor · add " + name);
        MiniDawSession s = state.session();
        MiniDawClip c = EditorRig::clip(name, start, 1);
        s.tracks[0].clips.push_back(c);
        state.setSession(s);
        rig.wait(0.2);
        return c.id;
    };
    const Uuid a = edit("a", 0);
    const Uuid b = edit("b", 2);

    state.selectedClipId = b;
    // Undoing the second step takes the mix from two clips to one. The selected id then names no
    // clip, so it has to be cleared, while the track selection lands on the first track.
    ASSERT_TRUE(rig.store->document().undo());
    EXPECT_EQ(EditorRig::clipCount(state.session()), 1);
    EXPECT_FALSE(state.selectedClipId) << "the clip the undo removed is no longer selected";
    EXPECT_EQ(state.statusLocal, "Undo/redo applied · mix restored");
    EXPECT_EQ(state.selectedTrackId, state.session().tracks[0].id);

    ASSERT_TRUE(rig.store->document().redo());
    // The redo has brought the second clip back. This time the first clip is selected, which the
    // next undo leaves in place, so the selection has to survive. The status is overwritten to
    // prove that the undo writes its text again.
    state.selectedClipId = a;
    state.statusLocal = "other";
    const auto epoch = state.bottomChromeEpoch;
    ASSERT_TRUE(rig.store->document().undo());
    EXPECT_EQ(state.selectedClipId, a);
    EXPECT_EQ(state.statusLocal, "Undo/redo applied · mix restored");
    // No clock step lies between the undo and this check, so the refresh after an undo does not go
    // through the delay that ordinary edits have.
    EXPECT_EQ(state.bottomChromeEpoch, epoch + 1) << "the chrome redraws at once";
    rig.wait(0.5);
    // A delayed commit that still carried the two-clip mix would have run by now and put the
    // undone clip back into the store.
    EXPECT_EQ(EditorRig::clipCount(rig.store->document().miniDawSession()), 1);
}

TEST(AudioEditorState, StoppingParksThePlayheadAtTheSelectionStartWhenAsked) {
    struct Row {
        const char* what;
        bool preference;
        bool selection;
        double expected;
    };
    const Row rows[] = {
        {"preference on, selection 12 s to 5 s", true, true, 5},
        {"preference off", false, true, 12},
        {"no selection", true, false, 12},
    };
    for (const auto& row : rows) {
        // A rig for each row keeps one row's preference and selection out of the next. The
        // preference is set before the state is made.
        EditorRig rig;
        rig.settings->setBool("qv.ui.audioEditorPauseReturnsToSelection", row.preference);
        auto& state = rig.make(EditorRig::withClips(2));
        // The selection runs backwards, from 12 s to 5 s, so its start has to be the smaller of
        // the two ends. Play also begins at 12, so a playhead left alone reads 12 and a parked one
        // reads 5.
        if (row.selection) state.editSelection = MiniDawEditSelection{MiniDawEditSelection::AllTracks{}, 12, 5};
        state.preview().play(state.session(), 12);
        state.preview().stop();
        EXPECT_DOUBLE_EQ(state.preview().playhead(), row.expected) << row.what;
    }
}

TEST(AudioEditorState, ClosingJustAfterAnEditCommitsAndPersistsIt) {
    EditorRig rig;
    const auto document = rig.folder / "Gig" / "Gig.quorvale";
    std::filesystem::create_directories(document.parent_path());
    // The sidecar read back further down is located from this path, so the document has to be set
    // and its folder created before the editor closes.
    rig.store->document().setSetURL(document);
    auto& state = rig.make();
    state.appear();
    rig.store->shell().setShown(ShellState::Sheet::showMiniDaw, true);
    rig.store->shell().setShown(ShellState::Sheet::showUndoHistory, true);
    auto* keys = new QObject;
    QCoreApplication::instance()->installEventFilter(keys);
    // From here the state has the filter in its charge: closing must clear the pointer and delete
    // the object. The QPointer turns null when the object dies, which is how the deletion is seen.
    state.keyMonitor = keys;
    QPointer<QObject> watch = keys;
    // Peaks the editor's waveforms filled the analyser with.
    const auto wav = rig.folder / "tone.wav";
    writeWav(wav, {std::vector<float>(4800, 0.5f)}, 48000, 16);
    ASSERT_TRUE(WaveformAnalyzer::peaks(wav.string(), 64));
    // Checked before closing, so that the empty cache found later is known to have been cleared
    // rather than never filled.
    ASSERT_GT(WaveformAnalyzer::peaksCacheSize(), 0u);

    MiniDawSession s = state.session();
    s.name = "Late edit";
    s.tracks[1].clips.push_back(EditorRig::clip("tone", 1, 0.1, wav.string()));
    state.setSession(s);
    // After 0.05 s the 0.12 s commit delay is still running. The edit is not in the store yet, so
    // disappear() has to commit it at once instead of leaving it to the timer.
    rig.wait(0.05);
    state.disappear();

    EXPECT_EQ(rig.store->document().miniDawSession().name, "Late edit");
    ASSERT_TRUE(rig.store->document().show().miniDawSession);
    EXPECT_EQ(rig.store->document().show().miniDawSession->name, "Late edit");
    EXPECT_TRUE(rig.store->document().isDirty());
    rig.store->files().queue().waitForSaves(); // the sidecar is written on the save queue
    const auto sidecar = ProjectPackage::loadMiniDawSessionSidecar(document, MediaIntegrity::resolvedPath);
    ASSERT_TRUE(sidecar) << "a saved project keeps the mix in its Audio Editor folder";
    EXPECT_EQ(sidecar->name, "Late edit");
    EXPECT_EQ(rig.fake->releases, 1);
    EXPECT_EQ(WaveformAnalyzer::peaksCacheSize(), 0u);
    EXPECT_FALSE(state.keyMonitor);
    // An object handed to deleteLater() dies when its DeferredDelete event is delivered. No event
    // loop is running here to do that, so the test delivers it by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watch) << "the key filter is gone";
    EXPECT_FALSE(rig.store->shell().isShown(ShellState::Sheet::showMiniDaw));
    EXPECT_FALSE(rig.store->shell().isShown(ShellState::Sheet::showUndoHistory));

    // Neither the commit that was pending nor a late change of the closed editor (an import finishing)
    // overwrites what the store holds by then.
    rig.store->editing().commitMiniDawSession(MiniDawSession::blank("Newer"));
    MiniDawSession late = state.session();
    late.name = "Late import";
    state.setSession(late);
    // One second outlasts the commit delay, so a timer left from before the close or one started
    // by the late change would have fired. The closed state keeps the late value for itself, and
    // the store stays as it is.
    rig.wait(1);
    EXPECT_EQ(rig.store->document().miniDawSession().name, "Newer");
    EXPECT_EQ(state.session().name, "Late import");
}

TEST(AudioEditorState, AClosedEditorsLateEditsAreNoStepsOfTheShow) {
    EditorRig rig;
    auto& state = rig.make();
    state.appear();
    state.disappear();
    const MiniDawSession open = rig.store->document().openMiniDawSession();
    MiniDawSession late = state.session();
    late.name = "Late import";
    state.beginEdit("Audio Editor · place clip");
    // Two ways of recording a step are tried after the close: beginEdit() just above, and this
    // write, which puts its step off to the next turn. settle() runs that turn, so a step queued
    // there would show in the undo depth.
    state.writeEdit(late, "Audio Editor · import", std::nullopt, MiniDawEditorState::UndoAt::nextTurn);
    rig.settle();
    EXPECT_EQ(state.session().name, "Late import");
    EXPECT_EQ(rig.store->document().openMiniDawSession(), open);
    EXPECT_EQ(rig.store->document().undoDepth(), 0);
}

TEST(AudioEditorState, AStoredMixWithATimeOutOfRangeIsRefusedWhereItIsRead) {
    EditorRig rig;
    const auto folder = rig.folder / "Gig";
    std::filesystem::create_directories(folder);
    MiniDawSession crafted = EditorRig::withClips(1, "Crafted");
    // The value is finite and can be written as plain JSON, so it takes a range check on reading
    // to stop it. The limit of 366 days is 366 * 86400 = 31622400 s.
    crafted.tracks[0].clips[0].timelineStart = -1e300;
    // The text names the field by its path within the mix. In a show document the mix is nested,
    // so the expected message puts "miniDawSession." in front.
    const std::string refusal = "tracks[0].clips[0].timelineStart: time -1e+300 s is out of range (at most 366 days "
                                "either way)";
    const auto write = [](const std::filesystem::path& path, const auto& value) {
        std::ofstream(path, std::ios::binary) << *json::encodePretty(value).text;
    };

    // In the show document: the show is refused and the one open stays.
    ShowSet show = ShowSet::empty("Gig");
    show.miniDawSession = crafted;
    write(folder / "Crafted.quorvale", show);
    const std::string open = rig.store->document().show().name;
    test::openAndWait(rig.store->files(), folder / "Crafted.quorvale");
    EXPECT_EQ(rig.store->shell().statusMessage(),
              "Load failed: Crafted.quorvale cannot be opened as a show (miniDawSession." + refusal + ")");
    EXPECT_EQ(rig.store->document().show().name, open);

    // In the project's Audio Editor folder: the show opens without that mix and says why.
    show.miniDawSession.reset();
    const auto document = folder / "Gig.quorvale";
    write(document, show);
    // The folders have to exist before the sidecar is written, because an ofstream creates none
    // and would fail without a word.
    ProjectPackage::ensureProjectScaffold(document);
    write(ProjectPackage::sidecarPath(document), crafted);
    test::openAndWait(rig.store->files(), document);
    const std::string status = rig.store->shell().statusMessage();
    EXPECT_NE(status.find(" · Audio Editor session not read: " + refusal), std::string::npos) << status;
    EXPECT_EQ(rig.store->document().show().name, "Gig");
    EXPECT_NE(rig.store->document().miniDawSession().name, "Crafted");
}

TEST(AudioEditorState, TheUndoHistoryShowsOnlyOverTheEditorAndItsDismissalLowersTheFlag) {
    EditorRig rig;
    auto& state = rig.make();
    auto& shell = rig.store->shell();
    int notices = 0;
    QObject::connect(&state, &MiniDawEditorState::undoHistoryShownChanged, [&] { ++notices; });
    shell.setShown(ShellState::Sheet::showUndoHistory, true);
    EXPECT_FALSE(state.undoHistoryShown()) << "not without the editor";
    shell.setShown(ShellState::Sheet::showMiniDaw, true);
    EXPECT_TRUE(state.undoHistoryShown());
    // Each of the two flags sent a notice, even the first, when the answer stayed false. A
    // listener therefore has to ask undoHistoryShown() again and not take a notice as a flip.
    EXPECT_EQ(notices, 2);

    state.setUndoHistoryShown(false);
    EXPECT_FALSE(shell.isShown(ShellState::Sheet::showUndoHistory));
    EXPECT_TRUE(shell.isShown(ShellState::Sheet::showMiniDaw));
    // Raising the flag through the editor has no effect, while lowering it does, and lowering it
    // twice does no harm.
    state.setUndoHistoryShown(true);
    EXPECT_FALSE(shell.isShown(ShellState::Sheet::showUndoHistory)) << "only the store opens the history";
    state.setUndoHistoryShown(false);
    EXPECT_FALSE(state.undoHistoryShown());
}

TEST(AudioEditorState, TheStoresPreviewPlaysAOneClipMixAndStops) {
    EditorRig rig;
    const auto wav = rig.folder / "one.wav";
    writeWav(wav, {std::vector<float>(48000, 0.25f), std::vector<float>(48000, 0.25f)}, 48000, 16);
    MiniDawSession session = MiniDawSession::blank("Mix");
    session.tracks[0].clips.push_back(EditorRig::clip("one", 0, 1, wav.string()));
    // The state is declared after the rig and so is destroyed before it, which matters because it
    // works on the rig's store.
    MiniDawEditorState state(rig.groups(), rig.store->makeMiniDawPreview(), session);
    int changes = 0;
    QObject::connect(&state.preview(), &MiniDawPreview::isPlayingChanged, [&] { ++changes; });

    state.preview().play(state.session(), 0);
    // play() can return while the file is still being opened, so the test waits until no file is
    // warming before it moves the clock.
    ASSERT_TRUE(rig.waitFor([&] { return state.preview().warmingFiles() == 0; }));
    // The clip holds 48000 frames at 48000 Hz, one second, so 0.1 s in the run cannot have ended
    // by itself.
    rig.advance(0.1);
    EXPECT_TRUE(state.preview().isPlaying()) << state.preview().transportNote();
    EXPECT_GE(changes, 1);
    state.preview().stop();
    rig.advance(0.1);
    EXPECT_FALSE(state.preview().isPlaying());
    state.disappear();
}

} // namespace
} // namespace qv::test
