// The mode pills, stop-all, the master volume and the page playlist, heard on the device where they
// change what sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "engine/AudioEngine.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "support/LitPills.h"
#include "support/PlaybackRig.h"

using namespace qv;
using namespace qv::test;

namespace {

// Presses the playback controls as an operator would and checks the outcome on up to three sides:
// the status message, the state that the store and engine report, and the sound captured from the
// simulated device. Tests share the store `s` and the `rig` from the base fixture; sound moves on
// only when a test calls `rig.advance`. Times given to `rig.levelAt` count from the last
// `clearCapture`, or from the start of the test if there was none, so where the capture is cleared
// decides what a reading means. `Playlist` extends the fixture with a page of short pads, each at
// its own level.
class ModePills : public PlaybackTest {
protected:
    // Looks a pill up by its label, which lets a test compare what is shown as lit with what
    // `isOn` and the engine report.
    bool lit(const char* name) const { return litByName(s->playback().modes(), name); }
};

TEST_F(ModePills, MultiPlayAndCueSwitchTogether) {
    s->playback().modes().toggle(ModePillID::cue);
    EXPECT_FALSE(s->playback().modes().multiPlay());
    EXPECT_EQ(s->shell().statusMessage(), "Cue mode · single voice");
    s->playback().modes().toggle(ModePillID::multiPlay);
    EXPECT_EQ(s->shell().statusMessage(), "Multi-Play ON · layer cues");
    EXPECT_TRUE(s->playback().modes().isOn(ModePillID::multiPlay));
    EXPECT_FALSE(s->playback().modes().isOn(ModePillID::cue));
    // Multi-Play and Cue exclude each other and one of them is always on here: pressing the lit
    // Multi-Play does not leave both off but falls back to Cue.
    s->playback().modes().toggle(ModePillID::multiPlay);
    EXPECT_EQ(s->shell().statusMessage(), "Cue mode · single voice");
    EXPECT_TRUE(s->playback().modes().isOn(ModePillID::cue));
    EXPECT_TRUE(lit("Cue"));
    EXPECT_FALSE(lit("Multi-Play"));

    // Cue is on at this point, so the multi-play seen next can only come from Rapid Fire.
    s->playback().modes().toggle(ModePillID::rapidFire);
    EXPECT_TRUE(s->playback().modes().multiPlay());
    EXPECT_TRUE(lit("Rapid Fire"));
    s->playback().modes().toggle(ModePillID::rapidFire);
    EXPECT_FALSE(lit("Rapid Fire"));
    EXPECT_TRUE(s->playback().modes().multiPlay()) << "turning Rapid Fire off leaves multi-play on";
}

TEST_F(ModePills, FadePillsRaiseAShortDefaultAndAutoFadeDrivesFadeOut) {
    // The first argument picks the fade: false is fade-out, true is fade-in. A default of 0.02 s
    // is too short to be heard as a fade, so pressing the pill lifts it to 1.0 s.
    s->playback().modes().setFadeDefault(false, 0.02);
    s->playback().modes().toggle(ModePillID::fadeOut);
    EXPECT_EQ(s->shell().statusMessage(), "Fade Out mode · 1.0s");
    EXPECT_DOUBLE_EQ(s->engine().fadeOutDefault(), 1.0);
    EXPECT_TRUE(s->engine().autoFade());
    s->playback().modes().toggle(ModePillID::fadeOut);
    EXPECT_EQ(s->shell().statusMessage(), "Fade Out mode off");
    EXPECT_FALSE(s->engine().autoFade());

    // Fade Out is lit by hand first and Auto Fade is added on top, so the pill has two possible
    // reasons to be lit. The steps below take them away in turn.
    s->playback().modes().toggle(ModePillID::fadeOut);
    s->playback().modes().toggleAutoFade();
    EXPECT_TRUE(lit("Fade Out"));
    s->playback().modes().toggle(ModePillID::fadeOut); // off by hand while Auto Fade stays lit
    EXPECT_TRUE(s->engine().autoFade());
    // Lit by hand again, so that switching Auto Fade off has a Fade Out to take with it.
    s->playback().modes().toggle(ModePillID::fadeOut);
    s->playback().modes().toggleAutoFade();
    EXPECT_FALSE(lit("Fade Out")) << "Auto Fade takes Fade Out with it, even one lit by hand";
    EXPECT_FALSE(s->engine().autoFade());

    s->playback().modes().setFadeDefault(true, 0);
    s->playback().modes().toggle(ModePillID::fadeIn);
    EXPECT_EQ(s->shell().statusMessage(), "Fade In mode · 1.0s");
    s->playback().modes().toggle(ModePillID::fadeIn);
    EXPECT_EQ(s->shell().statusMessage(), "Fade In mode off");
}

TEST_F(ModePills, DuckLowersBedsAndReportsTheFraction) {
    const auto bed = rig.cachedPad(0, "Bed", 0.5f, 5);
    // 0.355 lies between two whole percentages: the message shows 35, while the sound must follow
    // the exact fraction, 0.5 * 0.355 = 0.1775.
    s->playback().modes().setDuckAmount(0.355f);
    s->playback().fire(bed);
    rig.advance(0.1);
    s->playback().modes().toggle(ModePillID::duck);
    EXPECT_EQ(s->shell().statusMessage(), "Duck ON · beds @ 35%");
    EXPECT_TRUE(s->playback().modes().isOn(ModePillID::duck));
    // Runs the capture to 0.3 s. The reading at 0.25 s is 0.15 s after the press, which leaves the
    // level time to settle.
    rig.advance(0.2);
    EXPECT_NEAR(rig.levelAt(0.25), 0.5f * 0.355f, 2e-3);
    s->playback().modes().toggle(ModePillID::duck);
    EXPECT_EQ(s->shell().statusMessage(), "Duck off");
}

TEST_F(ModePills, PausePausesEveryVoiceInPlaceAndResumesThem) {
    // A rising ramp tells where in its file a voice is: 0.5 per second.
    const auto rampPath = (rig.media / "ramp.wav").string();
    // Four seconds of samples climbing evenly to just under 0.5, so the level gives the position:
    // 1.0 s into the file is 0.5 * 1.0 / 4 = 0.125.
    std::vector<float> ramp(std::size_t(4 * StoreRig::kRate));
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 0.5f * float(double(i) / StoreRig::kRate) / 4.0f;
    writeWav(rampPath, {ramp, ramp}, int(StoreRig::kRate), 32, true);
    rig.cache(rampPath);
    const auto r = rig.soundPad(0, "Ramp", rampPath, 4);
    const auto b = rig.cachedPad(1, "B", 0.25f, 4);
    const auto c = rig.cachedPad(2, "C", 0.125f, 4);
    for (const auto& p : {r, b, c})
        s->playback().fire(p, true);
    rig.advance(1.0);
    s->playback().modes().togglePause();
    EXPECT_TRUE(s->playback().modes().paused());
    EXPECT_TRUE(lit("Pause"));
    // A second spent paused separates holding from running on unheard. Had the ramp kept moving,
    // it would resume at 0.25 and the sum would be 0.625 instead of 0.5.
    rig.advance(1.0);
    EXPECT_NEAR(rig.levelAt(1.5), 0.0f, 1e-6);
    s->playback().modes().togglePause();
    EXPECT_FALSE(lit("Pause"));
    // Makes time 0.0 the moment of resuming, so the first reading shows where each voice picked
    // up.
    rig.hardware->clearCapture();
    rig.advance(0.1);
    // The ramp goes on from 1.0 s into its file (0.125), the others at their levels.
    EXPECT_NEAR(rig.levelAt(0.0), 0.125f + 0.375f, 0.01) << "all three go on where they were";
}

TEST_F(ModePills, OneShotPillsFlashForAFifthOfASecond) {
    s->playback().modes().toggle(ModePillID::next);
    EXPECT_TRUE(lit("Next"));
    rig.advance(0.25);
    EXPECT_FALSE(lit("Next"));
    // Shuffle is a lasting switch, unlike Next: it must still be lit long after a flash would have
    // ended.
    s->playback().modes().toggle(ModePillID::shuffle);
    rig.advance(0.5);
    EXPECT_TRUE(lit("Shuffle"));
}

TEST_F(ModePills, ResetPageStopsEverythingAtOnce) {
    // Five seconds outlast the test, so silence later on cannot come from the pad reaching its
    // end.
    const auto a = rig.cachedPad(0, "A", 0.5f, 5);
    s->playback().fire(a);
    s->playback().setPlaylistIndex(3);
    rig.advance(0.1);
    s->playback().modes().toggle(ModePillID::resetPage);
    EXPECT_EQ(s->shell().statusMessage(), "Page reset");
    EXPECT_EQ(s->playback().playlistIndex(), 0);
    // Drops the 0.1 s heard before the reset. `firstAbove` gives a negative result when no sample
    // exceeds the threshold, which is how silence is checked here.
    rig.hardware->clearCapture();
    rig.advance(0.1);
    EXPECT_LT(rig.firstAbove(1e-4f), 0);
}

TEST_F(ModePills, StopAllFadesOverTheDefaultAndClearsTheRunningStates) {
    const auto a = rig.cachedPad(0, "A", 0.5f, 5);
    s->playback().fire(a);
    // Both running states are set directly, without starting a playlist or a stack, because only
    // their clearing is under test.
    s->playback().setPlaylistActive(true);
    s->stacks().setStackRunning(true);
    // With a default of zero the stop would have no fade; `stopAllSounds(true)` raises it to 1.0
    // s, as the Fade Out pill does.
    s->playback().modes().setFadeDefault(false, 0);
    rig.advance(0.1);
    rig.hardware->clearCapture();
    s->playback().stopAllSounds(true);
    EXPECT_DOUBLE_EQ(s->engine().fadeOutDefault(), 1.0);
    EXPECT_FALSE(s->playback().playlistActive());
    EXPECT_FALSE(s->stacks().stackRunning());
    EXPECT_EQ(rig.video->stops, 1);
    EXPECT_EQ(rig.midi->count(MidiEvent::panic), 1);
    rig.advance(1.2);
    // Halfway through the one-second fade the pad must be clearly below its 0.5 but still audible.
    // The wide bounds leave the shape of the fade open; a straight line would give 0.25.
    EXPECT_GT(rig.levelAt(0.5), 0.1f);
    EXPECT_LT(rig.levelAt(0.5), 0.4f);
    EXPECT_NEAR(rig.levelAt(1.1), 0.0f, 1e-6);
}

TEST_F(ModePills, StopAllWhilePausedStopsWithoutResuming) {
    const auto a = rig.cachedPad(0, "A", 0.5f, 5);
    s->playback().fire(a);
    rig.advance(0.1);
    s->playback().modes().togglePause();
    // Cleared while paused, so any sound found later was let out by the stop itself.
    rig.hardware->clearCapture();
    s->playback().stopAllSounds(true);
    rig.advance(1.2);
    EXPECT_LT(rig.firstAbove(1e-4f), 0) << "a paused voice is not heard again on its way out";
    EXPECT_FALSE(s->playback().modes().paused());
}

TEST_F(ModePills, MasterVolumeIsClampedAndIgnoresWhatIsNotANumber) {
    struct Case {
        float given;
        float expected;
    };
    // The order matters: 0.4 comes before the two non-finite values because they must leave the
    // last good volume in place. Infinity is ignored too, not clamped to 1.0 as 1.7 is.
    for (const Case c :
         {Case{1.7f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.4f, 0.4f}, Case{std::numeric_limits<float>::quiet_NaN(), 0.4f},
          Case{std::numeric_limits<float>::infinity(), 0.4f}}) {
        s->playback().modes().setMasterVolume(c.given);
        EXPECT_FLOAT_EQ(s->playback().modes().masterVolume(), c.expected) << c.given;
        EXPECT_FLOAT_EQ(s->engine().masterVolume(), c.expected) << c.given;
    }
    const auto a = rig.cachedPad(0, "A", 0.5f, 1);
    s->playback().fire(a);
    rig.advance(0.1);
    const float heard = rig.levelAt(0.05);
    s->playback().modes().setMasterVolume(std::numeric_limits<float>::quiet_NaN()); // as a remote request may send it
    // Both readings are taken 0.05 s into their capture, one before the bad value and one after
    // it, while the same one-second pad sounds.
    rig.hardware->clearCapture();
    rig.advance(0.1);
    EXPECT_FLOAT_EQ(rig.levelAt(0.05), heard) << "the level stays as it was";
}

TEST_F(ModePills, InstantPlaySwitchesAndIsSaved) {
    // The starting state is read, not assumed, so the test holds whichever way the setting begins.
    const bool before = s->playback().modes().instantPlay();
    s->playback().modes().toggleInstantPlay();
    EXPECT_EQ(s->playback().modes().instantPlay(), !before);
    EXPECT_EQ(rig.settings->boolValue("qv.instantPlay"), !before);
    EXPECT_EQ(s->shell().statusMessage(), before ? "Instant OFF · arrows/click select · Space stacks/pauses"
                                                 : "Instant ON · click fires · arrows select · Space stacks/pauses");
}

TEST_F(ModePills, AQuantizeGridOrTempoChoiceSwitchesQuantizeOnAndNamesIt) {
    struct Case {
        // A set grid makes the case a grid choice and leaves `bpm` unused; an empty one makes it a
        // tempo choice.
        std::optional<QuantizeGrid> grid;
        int bpm = 0;
        const char* status;
    };
    const Case cases[] = {{QuantizeGrid::sixteenth, 0, "Quantize grid · 1/16 Note"},
                          {QuantizeGrid::bar, 0, "Quantize grid · 1 Bar"},
                          {std::nullopt, 128, "Quantize · 128 BPM"},
                          {std::nullopt, 90, "Quantize · 90 BPM"}};
    // From quantize off and on: a choice switches it on, never toggles it.
    for (const bool onBefore : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.status) + (onBefore ? " (was on)" : " (was off)"));
            // Each round starts from beat and 120, values no case chooses, so a change to the half
            // that was not chosen would show. Choosing bar must give bar and still 120; choosing
            // 128 must give 128 and still beat.
            s->playback().modes().setQuantizeGrid(QuantizeGrid::beat);
            s->playback().modes().setQuantizeBPM(120);
            s->playback().modes().setQuantizeStack(onBefore);
            if (c.grid)
                s->playback().modes().chooseQuantizeGrid(*c.grid);
            else
                s->playback().modes().chooseQuantizeBPM(c.bpm);
            EXPECT_TRUE(s->playback().modes().quantizeStack());
            EXPECT_TRUE(rig.settings->boolValue("qv.quantizeStack"));
            EXPECT_EQ(s->playback().modes().quantizeGrid(), c.grid.value_or(QuantizeGrid::beat));
            EXPECT_EQ(s->playback().modes().quantizeBPM(), c.grid ? 120 : c.bpm);
            EXPECT_EQ(s->shell().statusMessage(), c.status);
        }
}

TEST_F(ModePills, VideoPillOpensAndClosesTheDesk) {
    s->playback().modes().toggle(ModePillID::video);
    EXPECT_TRUE(s->playback().modes().isOn(ModePillID::video));
    s->playback().modes().toggle(ModePillID::video);
    EXPECT_FALSE(s->playback().modes().isOn(ModePillID::video));
    EXPECT_EQ(s->shell().statusMessage(), "Video desk closed");
}

// ---- The page playlist -----------------------------------------------------------------------------

class Playlist : public ModePills {
protected:
    /// Four playable pads at levels 0.1 … 0.4 in slots 0, 2, 5, 7; the slots between hold no audio.
    void SetUp() override {
        // The base setup has to run first, as the pads below are made through its rig.
        ModePills::SetUp();
        const int where[] = {0, 2, 5, 7};
        for (int k = 0; k < 4; ++k)
            pads.push_back(rig.cachedPad(where[k], "P" + std::to_string(k), 0.1f * float(k + 1), 0.3));
        rig.editPad(3, [](SoundButton& b) { b.filePath = ""; }); // an empty path is no audio
    }
    // Kept in page order, so `pads[k]` is the pad at playlist index k. The index counts playable
    // pads, not slots: index 2 is the pad in slot 5.
    std::vector<SoundButton> pads;
};

TEST_F(Playlist, SkipWrapsToTheFirstPad) {
    EXPECT_EQ(s->playback().playablePads().size(), 4u);
    s->playback().setPlaylistIndex(3);
    s->playback().playlistSkip();
    EXPECT_EQ(s->playback().playlistIndex(), 0);
    EXPECT_TRUE(s->engine().isButtonPlaying(pads[0].id));
}

TEST_F(Playlist, AnIndexLeftFromALongerPageStartsFromTheTop) {
    // The last valid index is 3. An index out of range goes back to 0 and is not wrapped, since 9
    // % 4 = 1 would start P1.
    s->playback().setPlaylistIndex(9);
    s->playback().modes().toggle(ModePillID::playlist);
    EXPECT_EQ(s->playback().playlistIndex(), 0);
    EXPECT_TRUE(s->engine().isButtonPlaying(pads[0].id));
}

TEST_F(Playlist, PlaysThePagePadAfterPadFromTheSelection) {
    s->playback().setSelectedButtonId(pads[1].id);
    s->playback().modes().toggle(ModePillID::playlist);
    EXPECT_TRUE(s->playback().playlistActive());
    // P1 sounds from 0 to 0.3 s, P2 to 0.6, P3 to 0.9, and then P0 is playing when the second
    // ends. Reading near the middle of each pad keeps small start delays from mattering.
    rig.advance(1.0);
    // P1, P2, P3 back to back, each 0.3 s (give or take the block each start waits for).
    EXPECT_NEAR(rig.levelAt(0.15), 0.2f, 1e-3);
    EXPECT_NEAR(rig.levelAt(0.45), 0.3f, 1e-3);
    EXPECT_NEAR(rig.levelAt(0.75), 0.4f, 1e-3);
    EXPECT_EQ(s->playback().nowPlaying().nextUpTitle(), "P1") << "the run wrapped to P0; P1 is next";
}

TEST_F(Playlist, AStopAllEndsTheRunEvenForAVoiceStillFadingOut) {
    s->playback().setSelectedButtonId(pads[0].id);
    s->playback().modes().toggle(ModePillID::playlist);
    rig.advance(0.1);
    s->playback().stopAllSounds(true); // P0 reaches its end during the fade
    rig.hardware->clearCapture();
    rig.advance(1.5);
    // P0 plays at 0.1 and the quietest of the others at 0.2, so a threshold of 0.15 lets P0 fade
    // out but catches any pad that follows it.
    EXPECT_LT(rig.firstAbove(0.15f), 0) << "nothing after P0 starts";
    EXPECT_FALSE(s->engine().isPlaying());
}

TEST_F(Playlist, ShufflePlaysSomePadOfTheList) {
    s->playback().modes().toggle(ModePillID::shuffle);
    // The order is not fixed, so only the range is checked, over twice as many skips as there are
    // pads.
    for (int i = 0; i < 8; ++i) {
        s->playback().playlistSkip();
        EXPECT_GE(s->playback().playlistIndex(), 0);
        EXPECT_LT(s->playback().playlistIndex(), 4);
    }
}

TEST_F(Playlist, APageWithoutPlayablePadsDoesNothing) {
    s->document().editShow([](ShowSet& show) {
        for (auto& b : show.groups[0].pages[0].buttons)
            b.filePath.reset();
    });
    // A position other than 0 shows that neither call below moves the index when there is nothing
    // to play.
    s->playback().setPlaylistIndex(2);
    s->playback().playlistSkip();
    s->playback().startPlaylistFromSelection();
    EXPECT_EQ(s->playback().playlistIndex(), 2);
    // Starting still marks the playlist as active, although no pad could be fired.
    EXPECT_TRUE(s->playback().playlistActive());
    EXPECT_FALSE(s->engine().isPlaying());
}

} // namespace
