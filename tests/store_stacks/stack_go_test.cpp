// Cue-stack GO on the dummy device's manual clock: what each GO fires and when, measured in the device's
// output; the playhead, standby texts and refusals; and the pending work every cancel must withdraw.
#include <gtest/gtest.h>

#include "engine/AudioEngine.h"
#include "store/clocks/Clocks.h"
#include "store/command/ShowCommand.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"
#include "support/PlaybackRig.h"
#include "support/ShowOptionsEdit.h"

using namespace qv;
using namespace qv::test;

namespace {

// Presses GO on cue stacks and checks the fired sound in the captured device output, along with
// the playhead, selection, status text and running flag. Pads get different levels, so the sum at
// a moment tells which of them sound: 0.25 and 0.5 together read 0.75. Time passes when the rig is
// advanced, so checks made right after a GO see what happened inside that call. A sound may start
// up to one audio block late, and this constant is that tolerance in seconds. Tests that loop over
// cases must clear sounds, timers and playhead themselves.
constexpr double kBlockSeconds = StoreRig::kBlock / StoreRig::kRate; // seconds

class StackGo : public PlaybackTest {
protected:
    /// Seconds from the last capture clear to the first sample above `level` - 0.01, from `after` on.
    double onset(float level, double after = 0) const {
        // The 0.01 margin lets a tone count when it peaks slightly under its nominal level. If
        // nothing is loud enough the result is -1, which fails a comparison with any expected
        // time, 0 included.
        const long i = rig.firstAbove(level - 0.01f, std::size_t(after * StoreRig::kRate));
        return i < 0 ? -1 : double(i) / StoreRig::kRate;
    }
    // The front stack, whichever one is active. The tests here build their steps in it.
    const Quorvale& stack() const { return s->document().show().stacks->front(); }
    /// A second stack "Other" with one step on `pad`; the first stack stays active.
    void addOtherStack(const SoundButton& pad) {
        // Adding a stack makes it active, so the helper selects the first one again before it
        // returns. Call it before the GO, since changing the active stack ends a running sequence.
        s->stacks().addStack("Other");
        s->document().editShow([&](ShowSet& show) {
            StackStep st;
            st.buttonId = pad.id;
            st.title = pad.title;
            show.stacks->back().steps.push_back(st);
        });
        s->stacks().selectStack(stack().id);
    }
};

TEST_F(StackGo, FiresTheStepsPadAtOnceAndStandsBy) {
    const auto a = rig.cachedPad(0, "Alpha", 0.25f, 2);
    const auto b = rig.cachedPad(1, "Bravo", 0.5f, 2);
    const auto stepA = rig.addStep(a);
    const auto stepB = rig.addStep(b);

    // One GO fires the step at the playhead, moves the playhead on, selects the next step and
    // flashes the fired one. A stop step without waits leaves nothing pending, so the stack does
    // not count as running even while Alpha sounds.
    s->stacks().stackGo();
    EXPECT_EQ(s->shell().statusMessage(), "Standby · Bravo · Space = next GO");
    EXPECT_EQ(s->stacks().stackPlayhead(), 1);
    EXPECT_EQ(s->stacks().selectedStackStepId(), stepB.id);
    EXPECT_EQ(s->stacks().stackFlashStepId(), stepA.id);
    EXPECT_FALSE(s->stacks().stackRunning());
    rig.advance(0.1);
    EXPECT_NEAR(onset(0.25f), 0, kBlockSeconds); // within the first block after the key press
    EXPECT_NEAR(rig.levelAt(0.05), 0.25f, 1e-3);

    s->stacks().stackGo();
    EXPECT_EQ(s->shell().statusMessage(), "Stack complete");
    // A playhead equal to the number of steps means past the end. The selection cannot follow it
    // there.
    EXPECT_EQ(s->stacks().stackPlayhead(), 2);
    EXPECT_EQ(s->stacks().selectedStackStepId(), stepB.id); // the last step stays selected
    rig.advance(0.1);
    EXPECT_NEAR(rig.levelAt(0.15), 0.75f, 1e-3); // both sound: a stack never ends what plays

    // Past the end a GO fires nothing and only changes the status.
    s->stacks().stackGo();
    EXPECT_EQ(s->shell().statusMessage(), "Stack complete — Reset to top (or ↑)");
}

TEST_F(StackGo, RefusalsAndThePlayheadsEdges) {
    s->stacks().stackGo();
    EXPECT_EQ(s->shell().statusMessage(), "Stack empty — drop audio or Add pad");

    const auto a = rig.cachedPad(0, "Alpha", 0.25f, 1);
    auto step = rig.addStep(a);
    step.armed = false;
    s->stacks().updateStackStep(step);
    rig.addStep(a);
    // Index 0 is disarmed, so treating -3 as the top means the GO passes over it, fires index 1
    // and ends at 2.
    s->stacks().setStackPlayhead(-3); // a negative playhead counts as the top
    s->stacks().stackGo();
    EXPECT_EQ(s->stacks().stackPlayhead(), 2); // the disarmed first step was passed over
    // Puts the playhead back on the second step and disarms that one too. The GO then finds
    // nothing armed, moves to the end and says so. The next GO starts past the end and gets the
    // other text.
    s->stacks().setStackPlayhead(1);
    auto second = stack().steps[1];
    second.armed = false;
    s->stacks().updateStackStep(second);
    s->stacks().stackGo();
    EXPECT_EQ(s->shell().statusMessage(), "Stack complete (remaining disarmed)");
    EXPECT_EQ(s->stacks().stackPlayhead(), 2);
    EXPECT_FALSE(s->stacks().stackRunning());
    s->stacks().stackGo();
    EXPECT_EQ(s->shell().statusMessage(), "Stack complete — Reset to top (or ↑)");
}

TEST_F(StackGo, PreWaitDelaysTheFireOnTheRenderClock) {
    const auto a = rig.cachedPad(0, "Alpha", 0.5f, 2);
    // The third argument is the pre-wait in seconds and the fourth, where given, the post-wait.
    rig.addStep(a, StackContinueMode::stop, 0.5);
    s->stacks().stackGo();
    EXPECT_EQ(s->shell().statusMessage(), "Pre-wait · 0.5s · Alpha");
    // A pending pre-wait counts as running, and the flag drops once the step has fired and nothing
    // else is due.
    EXPECT_TRUE(s->stacks().stackRunning());
    rig.advance(1.0);
    EXPECT_NEAR(onset(0.5f), 0.5, kBlockSeconds);
    EXPECT_FALSE(s->stacks().stackRunning());
}

TEST_F(StackGo, PreWaitThresholdIsOneMillisecond) {
    const auto a = rig.cachedPad(0, "Alpha", 0.5f, 2);
    // Exactly 1 ms still fires at once; 1.1 ms is scheduled. The status shows one decimal, so that
    // short wait reads as 0.0s.
    rig.addStep(a, StackContinueMode::stop, 0.001);
    rig.addStep(a, StackContinueMode::stop, 0.0011);
    s->stacks().stackGo();
    EXPECT_TRUE(s->engine().isButtonPlaying(a.id)); // fired inside the GO call
    s->stacks().stackGo();
    EXPECT_EQ(s->shell().statusMessage(), "Pre-wait · 0.0s · Alpha");
}

TEST_F(StackGo, GoDuringAPreWaitDropsTheWaitingStep) {
    const auto a = rig.cachedPad(0, "Alpha", 0.25f, 2);
    const auto b = rig.cachedPad(1, "Bravo", 0.5f, 2);
    rig.addStep(a, StackContinueMode::stop, 1.0);
    rig.addStep(b);
    s->stacks().stackGo();
    rig.advance(0.2);
    // The playhead has already moved past Alpha when its pre-wait starts, so this GO fires Bravo
    // at 0.2 s.
    s->stacks().stackGo();
    rig.advance(2.0);
    EXPECT_NEAR(onset(0.5f), 0.2, kBlockSeconds);
    // Alpha would have sounded from 1.0 s to 3.0 s, and Bravo runs from 0.2 s to 2.2 s. At 1.5 s a
    // forgotten timer would therefore read 0.75 instead of 0.5.
    EXPECT_NEAR(rig.levelAt(1.5), 0.5f, 1e-3); // Alpha never joined
}

TEST_F(StackGo, AfterDelayCountsThePostWaitFromTheFire) {
    const auto a = rig.cachedPad(0, "Alpha", 0.25f, 10);
    const auto b = rig.cachedPad(1, "Bravo", 0.5f, 1);
    // Alpha lasts 10 s, so a continue at 2.5 s can only have been counted from its start, not from
    // its end.
    rig.addStep(a, StackContinueMode::afterDelay, 0, 2.5);
    rig.addStep(b);
    s->stacks().stackGo();
    EXPECT_EQ(s->shell().statusMessage(), "Auto-continue in 2.5s");
    EXPECT_TRUE(s->stacks().stackRunning());
    rig.advance(3.0);
    // A level of 0.7 is reached by neither pad alone. It takes 0.25 + 0.5, so this finds the
    // moment Bravo joins.
    EXPECT_NEAR(onset(0.7f), 2.5, kBlockSeconds); // Bravo joins Alpha 2.5 s after the fire
}

TEST_F(StackGo, AfterDelayWithoutPostWaitContinuesInTheSameCall) {
    const auto a = rig.cachedPad(0, "Alpha", 0.25f, 2);
    const auto b = rig.cachedPad(1, "Bravo", 0.5f, 2);
    rig.addStep(a, StackContinueMode::afterDelay);
    rig.addStep(b);
    s->stacks().stackGo();
    // Checked before the clock moves: with no post-wait both steps fire inside the one GO call.
    EXPECT_TRUE(s->engine().isButtonPlaying(a.id));
    EXPECT_TRUE(s->engine().isButtonPlaying(b.id));
    EXPECT_EQ(s->stacks().stackPlayhead(), 2);
}

TEST_F(StackGo, AfterEndFollowsWhenTheSoundEnds) {
    const auto a = rig.cachedPad(0, "Alpha", 0.25f, 0.5);
    const auto b = rig.cachedPad(1, "Bravo", 0.5f, 1);
    rig.addStep(a, StackContinueMode::afterEnd);
    rig.addStep(b);
    s->stacks().stackGo();
    EXPECT_TRUE(s->stacks().stackRunning());
    // Alpha ends at 0.5 s and Bravo would last until 1.5 s, so at 1.2 s Bravo still sounds. The
    // running flag is already off, because Bravo is a stop step with nothing to follow it.
    rig.advance(1.2);
    EXPECT_NEAR(onset(0.5f), 0.5, kBlockSeconds);
    EXPECT_NEAR(rig.levelAt(0.45), 0.25f, 1e-3);
    EXPECT_FALSE(s->stacks().stackRunning());
}

// A step whose pad cannot play is skipped with a status and the stack goes on; pads of other kinds that
// have no file are valid steps and fire.
struct SkipCase {
    const char* name;
    // Returns the step to store. Cases that change the pad instead hand the step back as it came.
    std::function<StackStep(PlaybackRig&, StackStep)> breakStep; // gets a step on a playable pad
    // The status expected when the broken step is a stop step. With auto-follow the stack moves on
    // to Bravo in the same call, so that test does not check it.
    std::string status;
};

// Runs each test below once per case, with the case from GetParam().
class StackGoSkips : public StackGo, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(StackGoSkips, AnAfterEndStepWithNothingToPlayGoesOnAtOnce) {
    const auto a = rig.cachedPad(0, "Alpha", 0.25f, 2);
    const auto b = rig.cachedPad(1, "Bravo", 0.5f, 2);
    auto step = rig.addStep(a, StackContinueMode::afterEnd);
    rig.addStep(b);
    // The step is broken after it was added on a playable pad, so the only difference from a
    // normal GO is the damage done here.
    step = GetParam().breakStep(rig, step);
    s->stacks().updateStackStep(step);
    s->stacks().stackGo();
    // No clock has moved yet. An after-end step with no voice to wait for counts as ended at once
    // and must not leave the stack waiting.
    EXPECT_TRUE(s->engine().isButtonPlaying(b.id)) << "the stack went on to Bravo";
    EXPECT_EQ(s->stacks().stackPlayhead(), 2);
    rig.advance(0.1);
    EXPECT_NEAR(rig.levelAt(0.05), 0.5f, 1e-3);
}

TEST_P(StackGoSkips, AStopStepWithNothingToPlayStandsByOnTheNext) {
    const auto a = rig.cachedPad(0, "Alpha", 0.25f, 2);
    const auto b = rig.cachedPad(1, "Bravo", 0.5f, 2);
    auto step = rig.addStep(a);
    rig.addStep(b);
    step = GetParam().breakStep(rig, step);
    s->stacks().updateStackStep(step);
    s->stacks().stackGo();
    EXPECT_EQ(s->shell().statusMessage(), GetParam().status);
    // The skipped step still uses up its turn: nothing sounds, yet the playhead moves on to Bravo.
    EXPECT_FALSE(s->engine().isPlaying());
    EXPECT_FALSE(s->stacks().stackRunning());
    EXPECT_EQ(s->stacks().stackPlayhead(), 1);
}

// A missing link, a link to an unknown pad and a pad with an empty path all report a missing pad.
// Only a path that leads to no file reports a missing file.
INSTANTIATE_TEST_SUITE_P(Cases, StackGoSkips,
                         ::testing::Values(SkipCase{"NoPadLink",
                                                    [](PlaybackRig&, StackStep st) {
                                                        st.buttonId.reset();
                                                        return st;
                                                    },
                                                    "Missing pad for “Alpha”"},
                                           SkipCase{"PadGone",
                                                    [](PlaybackRig&, StackStep st) {
                                                        st.buttonId = Uuid::random();
                                                        return st;
                                                    },
                                                    "Missing pad for “Alpha”"},
                                           SkipCase{"EmptyPath",
                                                    [](PlaybackRig& r, StackStep st) {
                                                        r.editPad(0, [](SoundButton& b) { b.filePath = ""; });
                                                        return st;
                                                    },
                                                    "Missing pad for “Alpha”"},
                                           SkipCase{"FileGone",
                                                    [](PlaybackRig& r, StackStep st) {
                                                        r.editPad(0, [](SoundButton& b) {
                                                            b.filePath = "/nowhere/alpha-gone.wav";
                                                        });
                                                        r.lookUp("/nowhere/alpha-gone.wav");
                                                        return st;
                                                    },
                                                    "Missing file for “Alpha”"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The parameter is the pad kind, so one test body covers midi, light and video pads without a
// file.
class StackGoOtherKinds : public StackGo, public ::testing::WithParamInterface<ButtonKind> {};

TEST_P(StackGoOtherKinds, FileLessCuesFireAndAnAfterEndStepGoesOn) {
    const auto cue = rig.editPad(2, [&](SoundButton& b) {
        b.title = "Cue";
        b.kind = GetParam();
        // Gives the pad a note to send on firing, so the midi and light cases leave one event to
        // count.
        b.midi->outNote = 60;
        b.midi->sendOnFire = true;
    });
    const auto b = rig.cachedPad(1, "Bravo", 0.5f, 2);
    rig.addStep(cue, StackContinueMode::afterEnd);
    rig.addStep(b);
    s->stacks().stackGo();
    EXPECT_TRUE(s->engine().isButtonPlaying(b.id));
    ASSERT_EQ(s->document().show().log.size(), 0u); // the log entry lands on the next turn
    rig.settle();
    // The log lists the newest entry first. Bravo fired after the cue and stands at index 0, so
    // the cue is at index 1.
    EXPECT_EQ(s->document().show().log.at(1).title, "Cue");
    if (GetParam() != ButtonKind::video) {
        EXPECT_EQ(rig.midi->count(MidiEvent::noteOn), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, StackGoOtherKinds,
                         ::testing::Values(ButtonKind::midi, ButtonKind::light, ButtonKind::video));

TEST_F(StackGo, AMidiOrLightPadWithAFileDoesNotHoldUpAnAutoFollowStep) {
    const auto light = rig.editPad(2, [&](SoundButton& b) {
        b.title = "Wash";
        b.kind = ButtonKind::light;
        // The file is there on purpose. A light pad does not play it as a voice, so waiting for a
        // voice to end would hold the stack for good.
        b.filePath = rig.tone("wash.wav", 0.1f, 1);
    });
    const auto b = rig.cachedPad(1, "Bravo", 0.5f, 2);
    rig.addStep(light, StackContinueMode::afterEnd);
    rig.addStep(b);
    s->stacks().stackGo();
    EXPECT_TRUE(s->engine().isButtonPlaying(b.id)) << "no voice will end for it, so it counts as ended";
}

TEST_F(StackGo, ALongChainOfInstantStepsRunsToTheEnd) {
    const auto cue = rig.editPad(2, [&](SoundButton& b) {
        b.title = "Cue";
        b.kind = ButtonKind::midi;
        b.midi->outNote = 60;
        b.midi->sendOnFire = true;
    });
    StackStep st;
    st.buttonId = cue.id;
    st.title = "Cue";
    st.continueMode = StackContinueMode::afterDelay;
    // All 500 steps go in with one edit as copies of one step, id included. Only the playhead
    // index and the count of notes can tell how far the chain got.
    s->document().editShow([&](ShowSet& show) { show.stacks->front().steps.assign(500, st); });
    s->stacks().stackGo();
    rig.advance(0.1); // deep chains finish on the next turns of the loop
    EXPECT_EQ(rig.midi->count(MidiEvent::noteOn), 500);
    EXPECT_EQ(s->stacks().stackPlayhead(), 500);
}

// Every way of ending a sequence withdraws what it left pending, the end of an auto-follow step's pad
// and a video cue's completion included: nothing starts the stack again by itself afterwards.
struct CancelCase {
    const char* name;
    // Receives the store after the GO, while the first step is still playing.
    std::function<void(AppStore&)> cancel;
};

// Each test below runs once for every route that ends a sequence.
class StackGoCancels : public StackGo, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(StackGoCancels, NothingFollowsTheEndOfAnAutoFollowStep) {
    const auto a = rig.cachedPad(0, "Alpha", 0.25f, 0.5);
    const auto b = rig.cachedPad(1, "Bravo", 0.5f, 1);
    rig.addStep(a, StackContinueMode::afterEnd);
    rig.addStep(b);
    // Needed by the route that selects another stack. It is added for the other routes too, so
    // they all start from the same show.
    addOtherStack(b);
    s->stacks().stackGo();
    // Alpha lasts 0.5 s, so the cancel at 0.2 s comes while its end is still awaited.
    rig.advance(0.2);
    GetParam().cancel(*s);
    // Counted after the cancel, so only later fires can raise it.
    const auto fired = s->document().show().log.size();
    rig.hardware->clearCapture();
    rig.advance(1.5);
    EXPECT_EQ(s->document().show().log.size(), fired) << "nothing fired after the cancel";
    // Alpha may keep sounding after some routes, but at 0.25 it stays below this threshold, while
    // Bravo at 0.5 would cross it.
    EXPECT_LT(rig.firstAbove(0.4f), 0) << "Bravo must not start";
}

TEST_P(StackGoCancels, NothingFollowsAVideoCuesCompletion) {
    const std::string clipFile = rig.tone("clip.mp4", 0.1f, 0.2);
    const auto clip = rig.editPad(2, [&](SoundButton& b) {
        b.title = "Clip";
        b.kind = ButtonKind::video;
        b.filePath = clipFile;
        // The pad's length of 1.0 s outlasts the 0.3 s before the cancel, and the 1.5 s after it
        // run well past the clip's end.
        b.duration = 1.0;
    });
    const auto b = rig.cachedPad(1, "Bravo", 0.5f, 1);
    rig.addStep(clip, StackContinueMode::afterEnd);
    rig.addStep(b);
    addOtherStack(b);
    s->stacks().stackGo();
    // The clip does not have to start inside the GO call, so the test waits for it. Cancelling
    // earlier would check a different moment.
    ASSERT_TRUE(rig.waitFor([&] { return !rig.video->played.empty(); })) << "once its file is known";
    ASSERT_EQ(rig.video->played.size(), 1u);
    rig.advance(0.3);
    GetParam().cancel(*s);
    const auto fired = s->document().show().log.size();
    rig.advance(1.5);
    EXPECT_EQ(s->document().show().log.size(), fired) << "nothing fired after the cancel";
    EXPECT_EQ(rig.video->played.size(), 1u);
}

// Covers a playhead reset, a change of stack, Esc with and without Shift, and a full stop followed
// by cancelling the timers. Give a new way of ending a sequence its own case here, so both tests
// run through it.
INSTANTIATE_TEST_SUITE_P(
    Routes, StackGoCancels,
    ::testing::Values(CancelCase{"ResetPlayhead", [](AppStore& st) { st.stacks().stackResetPlayhead(); }},
                      CancelCase{"SelectAnotherStack",
                                 [](AppStore& st) { st.stacks().selectStack(st.document().show().stacks->back().id); }},
                      CancelCase{"Esc",
                                 [](AppStore& st) {
                                     st.playback().handleShowKey({Qt::Key_Escape, Qt::NoModifier, ""});
                                 }},
                      CancelCase{"ShiftEsc",
                                 [](AppStore& st) {
                                     st.playback().handleShowKey({Qt::Key_Escape, Qt::ShiftModifier, ""});
                                 }},
                      CancelCase{"Release",
                                 [](AppStore& st) {
                                     st.playback().stopAllSounds(true);
                                     st.stacks().cancelSequenceTimers();
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StackGo, AManualGoSupersedesTheAutoFollowOfTheStepStillSounding) {
    const auto a = rig.cachedPad(0, "Alpha", 0.25f, 0.5);
    const auto b = rig.cachedPad(1, "Bravo", 0.5f, 2);
    const auto c = rig.cachedPad(2, "Charlie", 0.125f, 2);
    rig.addStep(a, StackContinueMode::afterEnd);
    rig.addStep(b);
    rig.addStep(c);
    s->stacks().stackGo();
    rig.advance(0.2);
    // Pressed at 0.2 s, so Alpha's end at 0.5 s falls inside the next second. If its follow-up
    // were still armed it would fire Charlie and push the playhead to 3.
    s->stacks().stackGo(); // Bravo, while Alpha sounds
    rig.advance(1.0);
    EXPECT_FALSE(s->engine().isButtonPlaying(c.id)) << "Alpha's end must not run a GO of its own";
    EXPECT_EQ(s->stacks().stackPlayhead(), 2);
}

TEST_F(StackGo, FadeStopOthersFadesEveryOtherVoiceButNotItsOwn) {
    // Pairs the fade-out default with the fade that results: 0 falls back to 0.8 s, 0.02 is raised
    // to 0.05 s, and 0.4 is used as it is.
    struct Case {
        double fadeOutDefault;
        double fade;
    };
    for (const Case c : {Case{0, 0.8}, Case{0.02, 0.05}, Case{0.4, 0.4}}) {
        SCOPED_TRACE(c.fadeOutDefault);
        // Each round starts silent, with no timers and an empty stack, so Alpha's remains from the
        // last case cannot be measured again.
        s->playback().stopAllSounds(false);
        s->stacks().cancelSequenceTimers();
        s->document().editShow([](ShowSet& show) { show.stacks->front().steps.clear(); });
        const auto a = rig.cachedPad(0, "Alpha", 0.25f, 5);
        const auto b = rig.cachedPad(1, "Bravo", 0.5f, 5);
        // Alpha is fired from its pad, not by the stack, so the fade must reach voices the stack
        // did not start.
        s->playback().fire(a);
        auto step = rig.addStep(b);
        step.fadeStopOthers = true;
        s->stacks().updateStackStep(step);
        s->stacks().setStackPlayhead(0);
        s->playback().modes().setFadeDefault(false, c.fadeOutDefault);
        rig.advance(0.1);
        // Clearing here makes the measured times count from the GO below.
        rig.hardware->clearCapture();
        s->stacks().stackGo();
        // The engine steps a fade 20 times, at least 10 ms apart.
        const double heard = std::max(c.fade, 0.2);
        // A 0.05 s fade still takes 20 steps of 10 ms, which is 0.2 s, so the measured time is
        // never shorter than that.
        rig.advance(heard + 0.1);
        // Halfway through, part of Alpha is still added to Bravo's 0.5. Just after the end Bravo
        // stands alone at full level, which shows that the new voice was left out of the fade.
        EXPECT_GT(rig.levelAt(heard / 2), 0.55f) << "Alpha still fading";
        EXPECT_NEAR(rig.levelAt(heard + 0.05), 0.5f, 1e-3) << "Alpha gone, Bravo whole";
        EXPECT_FALSE(s->engine().isButtonPlaying(a.id));
    }
}

TEST_F(StackGo, TheStepsTempoSetsTheGridOnlyWhileNothingPlays) {
    const auto a = rig.cachedPad(0, "Alpha", 0.25f, 5);
    // The tempo is held between 40 and 300: 20 becomes 40, 500 becomes 300, and 96 passes through.
    for (const auto& [bpm, expected] : {std::pair{20.0, 40.0}, std::pair{500.0, 300.0}, std::pair{96.0, 96.0}}) {
        // Alpha lasts 5 s and would still be playing from the previous round, in which case the
        // new tempo would be ignored.
        s->playback().stopAllSounds(false);
        s->document().editShow([](ShowSet& show) { show.stacks->front().steps.clear(); });
        auto step = rig.addStep(a);
        step.bpm = bpm;
        s->stacks().updateStackStep(step);
        s->stacks().setStackPlayhead(0);
        s->stacks().stackGo();
        EXPECT_DOUBLE_EQ(s->engine().quantizeBPM(), expected);
    }
    // The last GO left the playhead at 1, which is where this step is added. It fires while Alpha
    // plays, so its 200 is not taken and 96 stays.
    auto step = rig.addStep(a);
    step.bpm = 200;
    s->stacks().updateStackStep(step);
    s->stacks().stackGo(); // Alpha still plays
    EXPECT_DOUBLE_EQ(s->engine().quantizeBPM(), 96.0);
}

TEST_F(StackGo, StartsTheGameClockOnlyWhenBothOptionsAreOn) {
    const auto a = rig.cachedPad(0, "Alpha", 0.25f, 1);
    rig.addStep(a);
    // The pair with both options on comes last, because nothing here stops the clock again and a
    // running clock would spoil the cases after it.
    for (const auto& [enabled, autoStart] :
         {std::pair{false, false}, std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
        auto options = s->document().showOptions();
        options.gameClockEnabled = enabled;
        options.gameClockAutoStartOnStackGo = autoStart;
        test::seedShowOptions(s->document(), options);
        s->stacks().setStackPlayhead(0);
        s->stacks().stackGo();
        EXPECT_EQ(s->clocks().gameClock().running(), enabled && autoStart) << enabled << autoStart;
    }
}

TEST_F(StackGo, ANewGoRestartsTheFlash) {
    const auto a = rig.cachedPad(0, "Alpha", 0.25f, 1);
    const auto stepA = rig.addStep(a);
    const auto stepB = rig.addStep(a);
    s->stacks().stackGo();
    // The flash lasts more than 0.5 s and at most 0.75 s. The first one would run out between 0.5
    // s and 0.75 s, while the second is showing, so its clear must be withdrawn or it would blank
    // Bravo's flash early.
    rig.advance(0.5);
    EXPECT_EQ(s->stacks().stackFlashStepId(), stepA.id);
    s->stacks().stackGo();
    rig.advance(0.5);
    EXPECT_EQ(s->stacks().stackFlashStepId(), stepB.id) << "the first flash's clear never runs";
    rig.advance(0.25);
    EXPECT_EQ(s->stacks().stackFlashStepId(), std::nullopt);
}

TEST_F(StackGo, PlayheadMovesAndGoFromSelection) {
    const auto a = rig.cachedPad(0, "Alpha", 0.25f, 1);
    const auto b = rig.cachedPad(1, "Bravo", 0.5f, 1);
    rig.addStep(a);
    const auto stepB = rig.addStep(b);
    // Moves are clamped at both ends: from 0 up by one stays 0, and 5 down in a stack of two steps
    // stops at 2, just past the end.
    s->stacks().moveStackPlayhead(-1);
    EXPECT_EQ(s->stacks().stackPlayhead(), 0);
    EXPECT_EQ(s->shell().statusMessage(), "Standby · Alpha");
    s->stacks().moveStackPlayhead(5);
    EXPECT_EQ(s->stacks().stackPlayhead(), 2);
    EXPECT_EQ(s->shell().statusMessage(), "Standby past end — Reset or ↑");
    EXPECT_EQ(s->stacks().stackStandbyTitle(), "");

    // The playhead is past the end here, so Bravo can only have fired through the selection.
    s->stacks().setSelectedStackStepId(stepB.id);
    s->stacks().stackGoFromSelection();
    EXPECT_TRUE(s->engine().isButtonPlaying(b.id));
    EXPECT_FALSE(s->engine().isButtonPlaying(a.id));

    s->stacks().stackResetPlayhead();
    EXPECT_EQ(s->shell().statusMessage(), "Playhead → top");
    EXPECT_TRUE(s->engine().isButtonPlaying(b.id)) << "a reset stops nothing";
    EXPECT_EQ(s->stacks().stackStandbyTitle(), "Alpha");
    // The standby title comes from the pad first. Emptying the pad's title shows the fallback to
    // the step's own.
    rig.editPad(0, [](SoundButton& p) { p.title = ""; });
    EXPECT_EQ(s->stacks().stackStandbyTitle(), "Alpha") << "the step's title when the pad has none";

    // A selected step of another stack is ignored: GO goes from the playhead.
    s->stacks().addStack("Other");
    s->stacks().selectStack(stack().id);
    // No step has this id. The playhead goes from 0 to 1, which shows the GO ran from the top.
    s->stacks().setSelectedStackStepId(Uuid::random());
    s->stacks().stackGoFromSelection();
    EXPECT_EQ(s->stacks().stackPlayhead(), 1);
}

TEST_F(StackGo, GoFromAStepStandsByOnItThenGoesThroughTheCommandPath) {
    // Alpha, Bravo (disarmed or not), Charlie; the menu's row is Bravo's.
    struct Case {
        // Each case sets which steps are armed and names the one pad expected to sound. A null pad
        // means silence, and a null status means the text is not checked.
        const char* name;
        bool bravoArmed, charlieArmed;
        const char* sounding; // the pad that fires, or nothing
        std::int64_t playhead;
        const char* status;
    };
    for (const Case& c :
         {Case{"armed", true, true, "Bravo", 2, nullptr},
          Case{"disarmed passes to the next", false, true, "Charlie", 3, nullptr},
          Case{"nothing armed below", false, false, nullptr, 3, "Stack complete (remaining disarmed)"}}) {
        SCOPED_TRACE(c.name);
        // Each case gets its own rig and store, so no voice, playhead or recorded command carries
        // over.
        PlaybackRig fresh;
        AppStore& st = fresh.begin();
        const std::vector<SoundButton> pads{fresh.cachedPad(0, "Alpha", 0.25f, 1), fresh.cachedPad(1, "Bravo", 0.5f, 1),
                                            fresh.cachedPad(2, "Charlie", 0.75f, 1)};
        for (const auto& p : pads)
            fresh.addStep(p);
        st.document().editShow([&](ShowSet& show) {
            show.stacks->front().steps[1].armed = c.bravoArmed;
            show.stacks->front().steps[2].armed = c.charlieArmed;
        });
        const Uuid bravo = st.document().show().stacks->front().steps[1].id;
        std::vector<ShowCommand> performed;
        // Records each command the store announces, to tell a GO that went through the command
        // path from one that called the stack directly.
        QObject::connect(&st, &AppStore::commandPerformed, &st,
                         [&performed](const ShowCommand& command) { performed.push_back(command); });

        // Takes both the index and the id of the step. Standing by selects the step and its pad
        // but announces no command.
        st.stacks().setStackPlayheadToStep(1, bravo);
        EXPECT_EQ(st.stacks().stackPlayhead(), 1);
        EXPECT_EQ(st.stacks().selectedStackStepId(), bravo);
        EXPECT_EQ(st.playback().selectedButtonId(), pads[1].id);
        EXPECT_FALSE(st.stacks().stackRunning()) << "standing by fires nothing";
        EXPECT_TRUE(performed.empty());

        // Back to the top first, so that the next call has to place the playhead itself.
        st.stacks().stackResetPlayhead();
        st.stacks().stackGoFromStep(1, bravo);
        EXPECT_EQ(st.stacks().stackPlayhead(), c.playhead);
        // Exactly one GO command is expected, even when disarmed steps are passed over or nothing
        // fires.
        EXPECT_EQ(performed, std::vector<ShowCommand>{ShowCommand::of(ShowCommand::Kind::stackGo)});
        for (const auto& p : pads)
            EXPECT_EQ(st.engine().isButtonPlaying(p.id), c.sounding && p.title == c.sounding) << p.title;
        if (c.status) {
            EXPECT_EQ(st.shell().statusMessage(), c.status);
        }
    }
}

TEST_F(StackGo, TheSelectedPadFollowsThePlayheadAndTheSelectedStepWithNoViewOpen) {
    // No stacks view exists here: the store alone keeps the board selection on the standby step.
    const auto a = rig.cachedPad(0, "Alpha", 0.25f, 1);
    const auto b = rig.cachedPad(1, "Bravo", 0.5f, 1);
    const auto c = rig.cachedPad(2, "Charlie", 0.5f, 1);
    const auto stepA = rig.addStep(a);
    rig.addStep(b);
    StackStep bare; // a step without a pad
    bare.title = "Note";
    s->document().editShow([&](ShowSet& show) { show.stacks->front().steps.push_back(bare); });
    // No step uses Charlie, so any change of the selected pad must come from following the stack.
    s->playback().setSelectedButtonId(c.id);

    // From here the playhead walks over Bravo, the step without a pad and the end. Only the first
    // of these has a pad to follow, so Bravo stays selected for the rest.
    s->stacks().moveStackPlayhead(1);
    EXPECT_EQ(s->playback().selectedButtonId(), b.id) << "standby on Bravo";
    s->stacks().moveStackPlayhead(1);
    EXPECT_EQ(s->playback().selectedButtonId(), b.id) << "a step without a pad keeps the selection";
    s->stacks().moveStackPlayhead(1);
    EXPECT_EQ(s->stacks().stackPlayhead(), 3);
    EXPECT_EQ(s->playback().selectedButtonId(), b.id) << "past the end changes nothing";

    s->stacks().setSelectedStackStepId(stepA.id);
    EXPECT_EQ(s->playback().selectedButtonId(), a.id);

    // A layout drag holds every follow back; the next change after it applies again.
    s->view().setLayoutDragging(true);
    // During the drag the playhead goes to the top and then to Bravo, while the selected pad stays
    // on Alpha.
    s->stacks().stackResetPlayhead();
    s->stacks().moveStackPlayhead(1);
    EXPECT_EQ(s->playback().selectedButtonId(), a.id);
    s->view().setLayoutDragging(false);
    // Goes up and down again, so that the playhead changes after the drag. It ends on Bravo, which
    // differs from the held selection and so proves that following works again.
    s->stacks().moveStackPlayhead(-1);
    s->stacks().moveStackPlayhead(1);
    EXPECT_EQ(s->playback().selectedButtonId(), b.id);
}

TEST_F(StackGo, AStackDeletedDuringAPreWaitNeverSounds) {
    const auto a = rig.cachedPad(0, "Alpha", 0.25f, 1);
    rig.addStep(a, StackContinueMode::stop, 0.5);
    // A second stack is needed because the last one cannot be deleted.
    s->stacks().addStack("Other");
    s->stacks().selectStack(stack().id);
    s->stacks().stackGo();
    s->stacks().deleteActiveStack();
    // Runs 0.5 s past the moment the pre-wait would have fired.
    rig.advance(1.0);
    EXPECT_LT(rig.firstAbove(0.1f), 0);
    EXPECT_FALSE(s->stacks().stackRunning()); // the active stack changed: its sequence ended
}

// A chain of auto-continue steps keeps to the times it asks for, block for block, however long it is.
TEST_F(StackGo, TwoHundredStepChainKeepsItsTimingWithinABlockPerStep) {
    const auto path = rig.tone("blip.wav", 0.5f, 0.01);
    rig.cache(path);
    const auto blip = rig.soundPad(0, "Blip", path, 0.01);
    constexpr int kSteps = 200;
    // Longer than the 0.01 s sound, so there is silence between two steps and each one gives its
    // own rising edge in the capture.
    constexpr double kGap = 0.05;
    std::vector<StackStep> steps;
    for (int i = 0; i < kSteps; ++i) {
        StackStep st;
        st.buttonId = blip.id;
        st.title = "Blip";
        st.continueMode = StackContinueMode::afterDelay;
        st.postWait = kGap;
        steps.push_back(st);
    }
    // All the steps go in with one edit, where adding them one by one would take 200.
    s->document().editShow([&](ShowSet& show) { show.stacks->front().steps = steps; });
    s->stacks().stackGo();
    // The chain takes 200 * 0.05 = 10 s, and the extra half second leaves room for late steps.
    rig.advance(kSteps * kGap + 0.5);
    double worst = 0;
    int found = 0;
    const auto c = rig.channel(0);
    // Counts rising edges through half the tone's level. The first sample has no predecessor and
    // counts if it is already loud.
    for (std::size_t i = 0; i < c.size(); ++i)
        if (c[i] > 0.25f && (i == 0 || c[i - 1] <= 0.25f)) {
            // Compares each onset with its absolute time, such as 199 * 0.05 = 9.95 s for the last
            // one. Small delays that add up along the chain would show here, while a check of
            // neighbouring gaps would miss them.
            worst = std::max(worst, std::fabs(double(i) / StoreRig::kRate - found * kGap));
            ++found;
        }
    EXPECT_EQ(found, kSteps);
    // One block is the limit for the whole chain, not an allowance that grows with each step.
    EXPECT_LE(worst, kBlockSeconds);
}

TEST_F(StackGo, AnAutoFollowChainStartsEachStepWithinABlockOfThePreviousEnd) {
    constexpr int kSteps = 20;
    const auto path = rig.tone("beat.wav", 0.5f, 0.1);
    rig.cache(path);
    const auto beat = rig.soundPad(0, "Beat", path, 0.1);
    for (int i = 0; i < kSteps; ++i)
        rig.addStep(beat, StackContinueMode::afterEnd);
    s->stacks().stackGo();
    // The added 0.5 s of silence lets the last sound end inside the capture. Otherwise the last
    // run would have a start without an end and the counts below would differ.
    rig.advance(kSteps * 0.1 + 0.5);
    // Each voice plays 0.1 s; the next starts at the first block boundary after its end.
    const auto c = rig.channel(0);
    std::vector<double> starts, ends;
    for (std::size_t i = 0; i < c.size(); ++i) {
        // A run starts where the level rises above half the tone and ends at the first sample back
        // below it.
        const bool on = c[i] > 0.25f, before = i > 0 && c[i - 1] > 0.25f;
        if (on && !before) starts.push_back(double(i) / StoreRig::kRate);
        if (!on && before) ends.push_back(double(i) / StoreRig::kRate);
    }
    // Back-to-back voices merge into one run; a gap opens only where a start waited for the next block.
    ASSERT_EQ(starts.size(), ends.size());
    // The number of runs is not fixed, as voices may join without a gap, so the total sounding
    // time is summed instead.
    double sounding = 0;
    for (std::size_t k = 0; k < ends.size(); ++k) {
        sounding += ends[k] - starts[k];
        if (k + 1 < starts.size()) {
            // One sample is added to the block, because starts and ends are read at whole samples.
            EXPECT_LE(starts[k + 1] - ends[k], kBlockSeconds + 1 / StoreRig::kRate);
        }
    }
    // Twenty sounds of 0.1 s must add up to 2.0 s. A step that is cut short, overlapped or missing
    // lowers the sum beyond the 2 ms allowed.
    EXPECT_NEAR(sounding, kSteps * 0.1, 0.002) << "every step played whole";
}

} // namespace
