// The Cue Editor's model on a real store and engine (dummy device): the working copy stays private until
// Play, Save or an explicit write; edits emit one change and reach sounding voices only when they say so;
// the sheet's transport, loop, reset, cancel and save operations; following other editors of the pad.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

#include "CueEditorTest.h"
#include "editors/cue/CueEditorModel.h"
#include "store/edits/ShowEditing.h"
#include "store/files/ShowFiles.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv {
namespace {

using Sheet = ShellState::Sheet;
using Push = CueEditorModel::Push;

// Gives these cases their own suite name; the rig, open(), stored() and levelNow() come from the
// base.
struct CueModelTest : test::CueEditorTest {};

TEST(AEMRightTabs, RawValuesAreTheLabelsAndOnlyTheyLookUp) {
    // In the order of kAEMRightTabs and with an entry for each tab, since the loop indexes both
    // lists with the same i.
    const char* labels[] = {"EQ", "Image", "Dynamics", "FX", "MIDI", "Video"};
    for (std::size_t i = 0; i < kAEMRightTabs.size(); ++i) {
        EXPECT_EQ(rawValue(kAEMRightTabs[i]), labels[i]);
        EXPECT_EQ(aemRightTab(labels[i]), kAEMRightTabs[i]);
    }
    // Near misses in case and spacing, and the empty text: the lookup must not fold or trim.
    for (const char* other : {"eq", "image", "", "EQ ", "Fx"})
        EXPECT_FALSE(aemRightTab(other).has_value()) << other;
    EXPECT_EQ(CueEditorModel::freqs.front(), "31");
    EXPECT_EQ(CueEditorModel::freqs[7], "1k");
    EXPECT_EQ(CueEditorModel::freqs.back(), "16k");
}

// Follows one pad through three edits, comparing the signal count, the level heard and the pad in
// the show after them.
TEST_F(CueModelTest, AnEditEmitsOnceWritesNothingAndIsHeardOnlyWhenItSaysSo) {
    const auto pad = rig.cachedPad(0, "Tone", 0.5f, 4.0);
    auto model = open(pad);
    const int depth = s->document().undoDepth();
    s->playback().fire(pad);
    ASSERT_TRUE(s->engine().isButtonPlaying(pad.id));
    EXPECT_NEAR(levelNow(), 0.5f, 0.01f);

    QSignalSpy changed(model.get(), &CueEditorModel::changed);
    // Had this been pushed, the level would be 0.5 × 0.5 = 0.25, so the unchanged 0.5 shows that
    // the voice was left alone.
    model->edit([](SoundButton& b) { b.effects.volume = 0.5f; }, Push::none);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_NEAR(levelNow(), 0.5f, 0.01f) << "not pushed: the voice keeps its level";

    // The volume scales the tone's own level: 0.5 × 0.25 = 0.125. It replaces the 0.5 set before
    // rather than multiplying with it.
    model->edit([](SoundButton& b) { b.effects.volume = 0.25f; }, Push::live);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_NEAR(levelNow(), 0.125f, 0.01f) << "pushed: the voice follows at once";

    model->edit([](SoundButton& b) { b.effects.volume = 0.25f; }, Push::live);
    EXPECT_EQ(changed.count(), 2) << "an edit that changes nothing says nothing";

    // pad was taken before the edits, so this compares the whole stored value, not just the
    // volume.
    EXPECT_EQ(stored(pad), pad) << "the show still holds the pad as it was";
    EXPECT_EQ(s->document().undoDepth(), depth);

    model->setRightTab(AEMRightTab::fx);
    // The repeated tab adds no signal: two edits, one new tab and one solo make the 4 below.
    model->setRightTab(AEMRightTab::fx);
    model->setAemSolo(true);
    EXPECT_EQ(changed.count(), 4) << "view state: one change per new value";
}

TEST_F(CueModelTest, PlayThenCancelKeepsWhatPlayWroteAsOneEditPadStep) {
    const auto pad = rig.cachedPad(0, "Tone", 0.5f, 4.0);
    auto model = open(pad);
    const int depth = s->document().undoDepth();
    model->edit([](SoundButton& b) { b.markIn = 1.0; }, Push::none);
    // Play stores the working copy before it fires, which is the one undo step this test counts.
    // From here markIn 1.0 counts as stored.
    model->play();
    EXPECT_TRUE(s->engine().isButtonPlaying(pad.id));
    model->edit([](SoundButton& b) { b.markIn = 2.0; }, Push::none);
    // Cancel asks about the edit Play did not store: Cancel keeps editing, Don't Save drops it.
    rig.prompter->alertAnswers = {"Cancel", "Don’t Save"};
    // Takes the first answer, "Cancel"; the second cancel() below takes "Don’t Save".
    model->cancel();
    EXPECT_TRUE(s->shell().isShown(Sheet::showAEM)) << "Cancel in the question keeps the editor";
    // ASSERT, because back() on an empty list would be undefined.
    ASSERT_EQ(rig.prompter->alertsAsked.size(), 1u);
    EXPECT_EQ(rig.prompter->alertsAsked.back().title, "Save the changes to “Tone”?");
    EXPECT_EQ(rig.prompter->alertsAsked.back().buttons, (std::vector<std::string>{"Save", "Don’t Save", "Cancel"}));
    model->cancel();
    EXPECT_FALSE(s->shell().isShown(Sheet::showAEM));
    EXPECT_DOUBLE_EQ(stored(pad).markIn, 1.0) << "Play's write stays, the later edit is dropped";
    // One step for Play; neither the refused nor the completed cancel() adds another.
    EXPECT_EQ(s->document().undoDepth(), depth + 1);
    EXPECT_EQ(s->document().undoMenuTitle(), "Undo Edit pad");
}

// The editor asked for on another pad while it holds a change: the change is asked about (Save or Don't
// Save, the editor is leaving) and the sheet opens again on the new pad. Another show asked for asks the
// editor's own question first (Cancel keeps the show, Save writes into the show that goes); a pad taken
// out of the show takes its editor with it, asking nothing.
TEST_F(CueModelTest, AnotherPadsEditorAsksAboutTheChangeAndAPadThatGoesClosesItsEditor) {
    const auto a = rig.cachedPad(0, "Alpha", 0.5f, 4.0);
    const auto b = rig.cachedPad(1, "Bravo", 0.5f, 4.0);
    auto model = open(a);
    model->edit([](SoundButton& pad) { pad.markIn = 1.25; }, Push::none);
    rig.prompter->alertAnswers = {"Save"};
    // Asks for Bravo while the model on Alpha is still alive with its unsaved mark, so the
    // question comes from within this call.
    s->shell().openCueEditor(b.id);
    ASSERT_EQ(rig.prompter->alertsAsked.size(), 1u);
    EXPECT_EQ(rig.prompter->alertsAsked.back().title, "Save the changes to “Alpha”?");
    // No Cancel here: the other pad's editor opens either way, and only the fate of the change is
    // left to decide.
    EXPECT_EQ(rig.prompter->alertsAsked.back().buttons, (std::vector<std::string>{"Save", "Don’t Save"}));
    EXPECT_DOUBLE_EQ(stored(a).markIn, 1.25);
    EXPECT_TRUE(s->shell().isShown(Sheet::showAEM));
    EXPECT_EQ(s->shell().editingButton()->id, b.id);

    const auto c = rig.cachedPad(2, "Charlie", 0.5f, 4.0);
    // open() runs while the previous model still exists, and the assignment destroys that one
    // afterwards. Its change was saved above, so this raises no question and the count stays at 1.
    model = open(c);
    model->edit([](SoundButton& pad) { pad.title = "Gone with its pad"; }, Push::none);
    // The blank button takes the place of Charlie, so the show no longer holds the id being
    // edited.
    s->document().editShow([](ShowSet& show) { show.groups[0].pages[0].buttons[2] = SoundButton{}; });
    EXPECT_FALSE(s->shell().isShown(Sheet::showAEM)) << "the pad left the show";
    EXPECT_EQ(rig.prompter->alertsAsked.size(), 1u) << "nothing is asked about a pad that is gone";

    model = open(b);
    model->edit([](SoundButton& pad) { pad.title = "Gone with the show"; }, Push::none);
    const std::string show = s->document().show().name;
    rig.prompter->alertAnswers = {"Cancel"};
    s->files().newShow(false);
    ASSERT_EQ(rig.prompter->alertsAsked.size(), 2u);
    // The question names the title of the working copy; the show still calls this pad "Bravo".
    EXPECT_EQ(rig.prompter->alertsAsked.back().title, "Save the changes to “Gone with the show”?");
    EXPECT_EQ(rig.prompter->alertsAsked.back().buttons, (std::vector<std::string>{"Save", "Don’t Save", "Cancel"}));
    EXPECT_TRUE(s->shell().isShown(Sheet::showAEM)) << "Cancel keeps the editor";
    EXPECT_EQ(s->document().show().name, show) << "and the show";
    EXPECT_EQ(s->shell().statusMessage(), "Kept editing: no blank show was started");

    rig.prompter->alertAnswers = {"Save", "Don’t Save"}; // the editor's, then the show's own question
    s->files().newShow(false);
    // Two more than before: the editor's question comes first, and the show's own follows only
    // once the editor has let go.
    ASSERT_EQ(rig.prompter->alertsAsked.size(), 4u);
    // rfind with position 0 matches only at the start, so this tests the beginning of the title
    // and leaves the rest open.
    EXPECT_EQ(rig.prompter->alertsAsked.back().title.rfind("Save changes before", 0), 0u);
    EXPECT_FALSE(s->shell().isShown(Sheet::showAEM));
    EXPECT_NE(s->document().show().name, show);
}

// Nothing typed since Play or the opening: Cancel closes at once. Saved in the question, the edit is stored.
TEST_F(CueModelTest, CancelAsksOnlyAboutChangesNotStoredAndSaveThereStoresThem) {
    const auto pad = rig.cachedPad(0, "Tone", 0.5f, 4.0);
    auto model = open(pad);
    model->setRightTab(AEMRightTab::fx); // view state is no change of the pad
    model->cancel();
    EXPECT_FALSE(s->shell().isShown(Sheet::showAEM));
    EXPECT_TRUE(rig.prompter->alertsAsked.empty());

    model = open(pad);
    // The same close as above, now with one value that differs from the stored pad, which is
    // enough to bring up the question.
    model->edit([](SoundButton& b) { b.markIn = 1.5; }, Push::none);
    rig.prompter->alertAnswers = {"Save"};
    model->cancel();
    EXPECT_EQ(rig.prompter->alertsAsked.size(), 1u);
    EXPECT_FALSE(s->shell().isShown(Sheet::showAEM));
    EXPECT_DOUBLE_EQ(stored(pad).markIn, 1.5);
}

TEST_F(CueModelTest, SaveWritesPushesClosesAndReports) {
    const auto pad = rig.cachedPad(0, "Tone", 0.5f, 4.0);
    auto model = open(pad);
    // Fired before the edit, so the voice starts with the old effects and only the push in save()
    // can change its level.
    s->playback().fire(pad);
    model->edit(
        [](SoundButton& b) {
            b.title = "Renamed";
            b.markOut = 3.0;
            b.effects.volume = 0.5f;
        },
        Push::none);
    model->save();
    EXPECT_FALSE(s->shell().isShown(Sheet::showAEM));
    // The status line uses the new title, not the one the pad was opened with.
    EXPECT_EQ(s->shell().statusMessage(), "Saved cue edits \u2014 Renamed");
    EXPECT_EQ(stored(pad).title, "Renamed");
    EXPECT_EQ(stored(pad).markOut, 3.0);
    EXPECT_EQ(s->document().undoMenuTitle(), "Undo Edit pad");
    // Tone level 0.5 times the saved volume 0.5.
    EXPECT_NEAR(levelNow(), 0.25f, 0.01f) << "the sounding voice takes the saved effects";
}

TEST_F(CueModelTest, SaveWithoutCustomTrimStoresTheWholeFile) {
    const auto pad = rig.cachedPad(0, "Tone", 0.5f, 4.0);
    // The order matters. The first round stores 1.0 to 2.5, so in the second the edit repeats
    // stored values, and switching custom trim off is what brings back 0 to 4.0.
    for (const bool custom : {true, false}) {
        auto model = open(pad);
        model->edit(
            [](SoundButton& b) {
                b.markIn = 1.0;
                b.markOut = 2.5;
            },
            Push::none);
        // Set after the marks are edited: save() goes by the switch, whatever marks the copy holds
        // by then.
        model->setCustomTrim(custom);
        model->save();
        EXPECT_DOUBLE_EQ(stored(pad).markIn, custom ? 1.0 : 0.0) << custom;
        EXPECT_EQ(stored(pad).markOut, custom ? 2.5 : 4.0) << custom;
    }
}

TEST_F(CueModelTest, ResetCueChangesOnlyTheCopyUntilSave) {
    auto pad = rig.cachedPad(0, "Tone", 0.5f, 4.0);
    // Gives the pad a value to lose in each group that the reset touches, and a subtitle that it
    // must keep. The returned pad, as the show now holds it, is the reference for the comparisons
    // below.
    pad = rig.editPad(0, [](SoundButton& b) {
        b.markIn = 1;
        b.markOut = 2;
        b.loop = true;
        b.subtitle = "Sub";
        b.effects.eqEnabled = true;
        b.effects.reverbOn = true;
        b.effects.fadeIn = 0.5;
    });
    // The cancelled round comes first because it leaves the stored pad untouched; after a saved
    // one there would be nothing left to reset.
    for (const bool save : {false, true}) {
        auto model = open(pad);
        // Switched off first, so that the check below shows the reset turning it on again.
        model->setCustomTrim(false);
        model->resetCue();
        EXPECT_TRUE(model->customTrim());
        const SoundButton& b = model->button();
        EXPECT_DOUBLE_EQ(b.markIn, 0);
        // The reset sets the mark-out to the length of the pad, 4.0, instead of leaving it unset.
        EXPECT_EQ(b.markOut, 4.0);
        EXPECT_FALSE(b.loop);
        EXPECT_EQ(b.effects, CueEffects::flat());
        EXPECT_EQ(b.subtitle, "Sub") << "title, subtitle, file and the rest stay";
        EXPECT_EQ(b.filePath, pad.filePath);
        EXPECT_EQ(stored(pad), pad) << "nothing is written by the reset itself";
        save ? model->save() : model->cancel();
        if (save) {
            EXPECT_EQ(stored(pad).effects, CueEffects::flat());
            EXPECT_FALSE(stored(pad).loop);
            EXPECT_DOUBLE_EQ(stored(pad).markIn, 0);
        } else {
            EXPECT_EQ(stored(pad), pad);
        }
    }
}

TEST_F(CueModelTest, LoopButtonsChangeOnlyTheCopy) {
    // The file lasts 0.5 s while the pad claims 10.02 s. The loop buttons reckon with the duration
    // in the copy, which the cases below replace at will.
    const auto pad = rig.soundPad(0, "Short", rig.tone("short.wav", 0.5f, 0.5), 10.02);
    auto model = open(pad);
    struct Case {
        double markIn;
        std::optional<double> markOut;
        double duration;
        double expectOut;
    } cases[] = {
        {10, std::nullopt, 10.02, 10.02}, // the duration wins over mark-in + 0.05
        {10, 10.01, 10.02, 10.02},
        {2, 3, 10, 3},
        {2, 2.01, 10, 2.05}, // at least mark-in + 0.05
        {0, std::nullopt, 10, 10},
    };
    // The mark-out, or the duration if there is none, is raised to at least mark-in + 0.05 and
    // then capped at the duration. For 10, 10.01 and 10.02 that gives 10.05, cut to 10.02; for 2,
    // 2.01 and 10 it gives 2.05.
    for (const Case& c : cases) {
        model->edit(
            [&](SoundButton& b) {
                b.markIn = c.markIn;
                b.markOut = c.markOut;
                b.duration = c.duration;
                // Cleared in each round, so loopEnd() has to switch the loop on every time.
                b.loop = false;
            },
            Push::none);
        model->loopEnd();
        EXPECT_NEAR(*model->button().markOut, c.expectOut, 1e-9) << c.markIn << " " << c.duration;
        EXPECT_TRUE(model->button().loop);
    }
    model->edit([](SoundButton& b) { b.markIn = -1; }, Push::none);
    // A mark-in before the start of the file is brought up to 0.
    model->loopStart();
    EXPECT_DOUBLE_EQ(model->button().markIn, 0);
    // The loop is on at this point, so the first toggle ends it and the second brings it back.
    model->toggleLoopSelection();
    EXPECT_FALSE(model->button().loop);
    model->toggleLoopSelection();
    EXPECT_TRUE(model->button().loop);
    EXPECT_EQ(stored(pad), pad);
}

TEST_F(CueModelTest, PlayRepairsTheMarkOutBeforeWritingAndFiring) {
    const auto pad = rig.cachedPad(0, "Tone", 0.5f, 4.0);
    struct Case {
        double markIn;
        std::optional<double> markOut;
        std::optional<double> expectOut;
    } cases[] = {
        {3, 1, 4.0},             // mark-in past mark-out: the file's length
        {0, std::nullopt, 4.0},  // unset: the file's length
        {1, 2, 2.0},             // a good span stays
    };
    for (const Case& c : cases) {
        // Opens on what the round before stored; the edit sets both marks, so that history does
        // not matter.
        auto model = open(pad);
        model->edit(
            [&](SoundButton& b) {
                b.markIn = c.markIn;
                b.markOut = c.markOut;
            },
            Push::none);
        // The repair has to come before the write: the copy and the stored pad are both checked
        // and must agree. For marks 3 and 1 both end at 4.0.
        model->play();
        EXPECT_EQ(model->button().markOut, c.expectOut) << c.markIn;
        EXPECT_EQ(stored(pad).markOut, c.expectOut) << c.markIn;
        EXPECT_TRUE(s->engine().isButtonPlaying(pad.id));
        // Leaves no voice for the next round, whose Play would otherwise meet a pad that is still
        // sounding.
        model->stop();
        EXPECT_FALSE(s->engine().isButtonPlaying(pad.id));
    }
}

// The model is opened on A, but its transport acts on the engine as a whole, so B is paused and
// stopped with it.
TEST_F(CueModelTest, StopAndPauseActOnEveryVoiceAndSoloSilencesTheOthers) {
    const auto a = rig.cachedPad(0, "A", 0.25f, 4.0);
    const auto b = rig.cachedPad(1, "B", 0.25f, 4.0);
    auto model = open(a);
    s->playback().fire(a);
    s->playback().fire(b);
    ASSERT_EQ(s->engine().voices().size(), 2u);
    model->pause();
    EXPECT_TRUE(s->engine().isPaused());
    EXPECT_NEAR(levelNow(), 0.0f, 1e-6);
    model->pause();
    EXPECT_FALSE(s->engine().isPaused());
    // Both voices are back: 0.25 + 0.25 = 0.5. A single one would give 0.25.
    EXPECT_NEAR(levelNow(), 0.5f, 0.01f);
    // Paused again so that stop() is tested from the paused state; a pause left behind would hold
    // up the next cue.
    model->pause();
    model->stop();
    EXPECT_EQ(s->engine().voices().size(), 0u);
    EXPECT_FALSE(s->engine().isPaused()) << "Stop ends the pause";

    s->playback().fire(a);
    s->playback().fire(b);
    model->setAemSolo(true);
    // A is already sounding. With solo on, Play clears both voices and starts A anew, which leaves
    // exactly one.
    model->play();
    EXPECT_FALSE(s->engine().isButtonPlaying(b.id));
    EXPECT_TRUE(s->engine().isButtonPlaying(a.id)) << "the pad starts fresh rather than taking its second press";
    EXPECT_EQ(s->engine().voices().size(), 1u);
}

TEST_F(CueModelTest, AppearingMeasuresAnUnknownLengthAndNeverWritesZero) {
    const auto path = rig.tone("three.wav", 0.5f, 3.0);
    // A file that exists but lasts 0 s: its measured length must not be taken as a known one.
    const auto empty = rig.tone("empty.wav", 0.5f, 0.0);
    struct Case {
        const char* name;
        std::string path;
        double duration;
        std::optional<double> markOut;
        double expectDuration;
        std::optional<double> expectOut;
    } cases[] = {
        {"unknown length", path, 0, std::nullopt, 3.0, 3.0},
        {"unknown length, mark out kept", path, 0, 2.0, 3.0, 2.0},
        {"known length", path, 5, std::nullopt, 5, std::nullopt},
        {"missing file", (rig.media / "gone.wav").string(), 0, 7.0, 0, 7.0},
        {"missing file, no mark out", (rig.media / "gone.wav").string(), -1, std::nullopt, -1, std::nullopt},
        {"0 s file", empty, 0, std::nullopt, 0, std::nullopt},
    };
    // Only a duration of 0 or less is measured. The known 5 stays although the file lasts 3 s, and
    // a failed measurement leaves 0 or -1 as it was. A measured length also fills an unset
    // mark-out, but never replaces one that is set.
    for (const Case& c : cases) {
        const auto pad = rig.editPad(0, [&](SoundButton& b) {
            b.title = c.name;
            b.filePath = c.path;
            b.duration = c.duration;
            b.markOut = c.markOut;
        });
        // Read after editPad(), so that a step made by preparing the pad is not counted against
        // the model.
        const int depth = s->document().undoDepth();
        auto model = open(pad);
        model->appear();
        // Checked straight after appear() without waiting, so the length has to be measured within
        // that call, unlike the peaks.
        EXPECT_DOUBLE_EQ(model->button().duration, c.expectDuration) << c.name;
        EXPECT_EQ(model->button().markOut, c.expectOut) << c.name;
        EXPECT_EQ(stored(pad), pad) << c.name << ": opening writes nothing";
        EXPECT_EQ(s->document().undoDepth(), depth) << c.name;
    }
}

TEST_F(CueModelTest, PeaksLoadOnAWorkerAndALateResultIsDropped) {
    const auto pad = rig.cachedPad(0, "Tone", 0.5f, 2.0);
    auto model = open(pad);
    model->appear();
    // The peaks arrive later from the worker, so the test waits for them before reading the path
    // and the values.
    ASSERT_TRUE(rig.waitFor([&] { return model->peaks() != nullptr; }));
    EXPECT_EQ(model->peaks()->path, *pad.filePath);
    EXPECT_FALSE(model->peaks()->max.empty());

    // A file with no peaks: the model asks, and is then deleted before the answer comes.
    const auto gone = rig.editPad(1, [&](SoundButton& b) { b.filePath = (rig.media / "gone.wav").string(); });
    auto other = open(gone);
    other->loadPeaks();
    other.reset();
    // Gives the outstanding answer time to arrive while its model is already gone; reaching the
    // next line is the test.
    rig.settle();

    model->edit([](SoundButton& b) { b.filePath.reset(); }, Push::none);
    // Drops the peaks already shown within the call, without a trip to the worker.
    model->loadPeaks();
    EXPECT_EQ(model->peaks(), nullptr) << "no file, no peaks, at once";
    rig.settle();
    EXPECT_EQ(model->peaks(), nullptr) << "the earlier request's answer does not come back";
}

TEST_F(CueModelTest, TheCopyFollowsOtherEditorsOfThePadInTheirSixValuesOnly) {
    const auto pad = rig.cachedPad(0, "Tone", 0.5f, 4.0);
    const auto other = rig.cachedPad(1, "Other", 0.5f, 4.0);
    auto model = open(pad);
    model->edit(
        [](SoundButton& b) {
            b.title = "Working";
            b.effects.reverbOn = true;
        },
        Push::none);

    // Made from the pad as first opened, so it carries the old title and no reverb. Taking it
    // whole would wipe out the unsaved edits above.
    SoundButton studio = pad;
    studio.markIn = 0.5;
    studio.markOut = 3.5;
    studio.loop = true;
    studio.duration = 0; // an unknown length is not taken
    studio.effects.fadeIn = 0.25;
    studio.effects.fadeOut = 0.75;
    studio.effects.volumeEnvelope = std::vector<EnvelopePoint>{{Uuid::random(), 0.5, 0}, {Uuid::random(), 1.0, 1}};
    // Differs from the copy but is not among the values followed, so it must not come across.
    studio.effects.eqEnabled = true;
    // Writes to the same pad from outside the model, which has to pick up the change without being
    // called.
    s->editing().updateButton(studio, false);
    // The reference is read only until the next change; the checks further down ask the model
    // again.
    const SoundButton& b = model->button();
    EXPECT_DOUBLE_EQ(b.markIn, 0.5);
    EXPECT_EQ(b.markOut, 3.5);
    EXPECT_TRUE(b.loop);
    EXPECT_DOUBLE_EQ(b.effects.fadeIn, 0.25);
    EXPECT_DOUBLE_EQ(b.effects.fadeOut, 0.75);
    EXPECT_EQ(b.effects.volumeEnvelope, studio.effects.volumeEnvelope);
    EXPECT_DOUBLE_EQ(b.duration, 4.0);
    EXPECT_EQ(b.title, "Working") << "the rest of the copy stays";
    EXPECT_TRUE(b.effects.reverbOn);
    EXPECT_FALSE(b.effects.eqEnabled);

    s->shell().setEditingButton(other);
    EXPECT_DOUBLE_EQ(model->button().markIn, 0.5) << "another pad is ignored";

    // The waveform studio closes: the show's values are taken.
    s->shell().setShown(Sheet::showWaveformStudio, true);
    s->document().editShow([&](ShowSet& show) {
        // Takes the pad as the show holds it now, changes a copy and puts that back, so the
        // studio's other values survive.
        SoundButton p = *show.button(pad.id);
        p.markIn = 1.5;
        show.updateButton(p);
    });
    EXPECT_DOUBLE_EQ(model->button().markIn, 0.5) << "nothing until the studio closes";
    // Closing the studio is the signal to read the show again, which moves the copy's mark-in from
    // 0.5 to 1.5.
    s->shell().setShown(Sheet::showWaveformStudio, false);
    EXPECT_DOUBLE_EQ(model->button().markIn, 1.5);
}

TEST_F(CueModelTest, UndoWhileOpenClosesTheSheetAndDropsTheCopy) {
    const auto pad = rig.cachedPad(0, "Tone", 0.5f, 4.0);
    auto model = open(pad);
    model->edit([](SoundButton& b) { b.markIn = 1.0; }, Push::none);
    // Stores markIn 1.0 as an undo step, so that undo() below has something of this pad to take
    // back.
    model->play();
    model->edit([](SoundButton& b) { b.title = "Unsaved"; }, Push::none);
    QSignalSpy dropped(model.get(), &CueEditorModel::dropped);
    // Undo changes the pad beneath an open copy. The copy is given up without a question, because
    // storing it later would bring the undone mark back.
    ASSERT_TRUE(s->document().undo());
    EXPECT_EQ(dropped.count(), 1);
    EXPECT_FALSE(s->shell().isShown(Sheet::showAEM));
    EXPECT_DOUBLE_EQ(stored(pad).markIn, 0) << "the undo stands; no copy writes it back";
    EXPECT_EQ(stored(pad).title, "Tone");
}

// Covers both sources of the display: the marks while the pad is silent and the position of the
// voice while it sounds.
TEST_F(CueModelTest, ProgressAndRemainingFollowTheSoundingVoice) {
    const auto pad = rig.cachedPad(0, "Tone", 0.5f, 4.0);
    auto model = open(pad);
    model->edit(
        [](SoundButton& b) {
            b.markIn = 1.0;
            b.markOut = 3.0;
        },
        Push::none);
    EXPECT_DOUBLE_EQ(model->fullFileProgress(), 0);
    // Nothing sounds yet, so the remaining time is the marked span, 3.0 - 1.0.
    EXPECT_DOUBLE_EQ(model->remainingPreview(), 2.0);
    model->play();
    // One second from mark-in 1.0 puts the voice at 2.0 s, leaving 3.0 - 2.0 = 1 s. Progress is
    // measured against the 4 s file, not the marked span.
    rig.advance(1.0);
    EXPECT_NEAR(model->fullFileProgress(), 0.5, 0.02) << "half of 1…3 s is 2 s of 4 s";
    EXPECT_NEAR(model->remainingPreview(), 1.0, 0.05);
    // With mark-out still at 3.0 the span would be 3.0 - 5.0 = -2; once the voice has stopped, the
    // result must be held at 0.
    model->edit([](SoundButton& b) { b.markIn = 5.0; }, Push::none);
    model->stop();
    EXPECT_DOUBLE_EQ(model->remainingPreview(), 0) << "never negative";
}

} // namespace
} // namespace qv
