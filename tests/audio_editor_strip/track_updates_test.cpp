// The one path of channel changes: the live pushes, when the session is written, the strip rebuild, the
// preview restart and the undo step per channel; the fader, pan and channel-gain setters; and the level,
// preset and band arithmetic under them.
#include "StripRig.h"

#include "model/audio_editor/MiniDawTrackEdit.h"
#include "shell/widgets/ProfessionalFader.h"
#include "support/ChannelValues.h"
#include "support/FaderPointer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qv::test {
namespace {

using audioeditor::MiniDawTrackUpdates;
using Write = MiniDawTrackEdit::Write;

TEST(MiniDawTrackEditMath, OutcomesLevelsAndReadouts) {
    // The arguments are liveEQOnly, refreshStrip and commitNow, in the order updateTrack takes
    // them. commitNow decides only between the two quiet outcomes: once refreshStrip is set, or
    // liveEQOnly is off, the rows expect the same result for either value of it.
    EXPECT_EQ(MiniDawTrackEdit::outcome(true, false, true), Write::quietNow);
    EXPECT_EQ(MiniDawTrackEdit::outcome(true, false, false), Write::quietDeferred);
    EXPECT_EQ(MiniDawTrackEdit::outcome(true, true, false), Write::stripRefresh);
    EXPECT_EQ(MiniDawTrackEdit::outcome(true, true, true), Write::stripRefresh);
    EXPECT_EQ(MiniDawTrackEdit::outcome(false, true, true), Write::full);
    EXPECT_EQ(MiniDawTrackEdit::outcome(false, false, false), Write::full);

    struct Gain {
        double dB;
        std::optional<double> gain;
    };
    // Levels above +6 dB stop at kPlus6, so 10 and 6 give the same gain. Near the bottom the cut
    // to exact silence lies between -59.9, still about 0.00101, and -59.95, which is 0.
    // Not-a-number yields no gain at all, so a setter has nothing to write.
    const Gain gains[] = {{10, kPlus6}, {6, kPlus6}, {0, 1.0}, {-6, std::pow(10.0, -6.0 / 20)},
                          {-59.9, std::pow(10.0, -59.9 / 20)}, {-59.95, 0.0}, {-80, 0.0}, {kNaN, std::nullopt}};
    for (const auto& row : gains) {
        const auto gain = MiniDawTrackEdit::faderGain(row.dB);
        ASSERT_EQ(gain.has_value(), row.gain.has_value()) << row.dB;
        if (gain) {
            EXPECT_NEAR(*gain, *row.gain, 1e-12) << row.dB;
        }
    }
    EXPECT_NEAR(*MiniDawTrackEdit::faderGain(10), 1.995, 0.001);
    EXPECT_DOUBLE_EQ(MiniDawTrackEdit::faderLevelDB(0), -60);
    // A gain of 0.0001 is -80 dB by the formula, and a gain of 0 has no finite level; both are
    // held at the fader's lower end of -60.
    EXPECT_DOUBLE_EQ(MiniDawTrackEdit::faderLevelDB(0.0001), -60);
    EXPECT_NEAR(MiniDawTrackEdit::faderLevelDB(kPlus6), 6, 1e-12);

    EXPECT_EQ(MiniDawTrackEdit::levelText(MiniDawTrackEdit::faderLevelDB(kPlus6)), "+6.0 dB");
    EXPECT_EQ(MiniDawTrackEdit::levelText(-60), "\u2212\u221e");
    // The readout turns to the infinity sign at the same place where faderGain turns to 0, so the
    // text never shows a number for a silent channel or infinity for an audible one.
    EXPECT_EQ(MiniDawTrackEdit::levelText(-59.95), "\u2212\u221e");
    EXPECT_EQ(MiniDawTrackEdit::levelText(-59.9), "-59.9 dB");
    EXPECT_EQ(MiniDawTrackEdit::levelText(kNaN), "\u2212\u221e");

    // The lowest channel gain means silence, not the 0.001 that -60 dB would work out to.
    EXPECT_DOUBLE_EQ(MiniDawTrackEdit::channelGainLinear(-60), 0);
    EXPECT_DOUBLE_EQ(MiniDawTrackEdit::channelGainLinear(0), 1);
    EXPECT_DOUBLE_EQ(*MiniDawTrackEdit::clampChannelGain(40), 12);
    EXPECT_DOUBLE_EQ(*MiniDawTrackEdit::clampChannelGain(-100), -60);
    EXPECT_FALSE(MiniDawTrackEdit::clampChannelGain(kNaN));
    EXPECT_DOUBLE_EQ(*MiniDawTrackEdit::clampPan(-3), -1);
    EXPECT_FALSE(MiniDawTrackEdit::clampPan(kNaN));
}

TEST(MiniDawTrackEditMath, PresetsAndFifteenBandNormalisation) {
    struct Preset {
        const char* name;
        std::array<double, 15> gains;
    };
    const Preset presets[] = {
        {"Flat", {}},
        {"Bass+", {6, 5, 4, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"Mid+", {0, 0, 0, 1, 2, 4, 5, 5, 3, 1, 0, 0, 0, 0, 0}},
        {"Air+", {0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 6, 6}},
        {"Voice", {-3, -2, -1, 0, 2, 3, 4, 4, 3, 1, 0, -1, -1, -2, -2}},
        {"Punch", {5, 4, 2, 1, 0, 2, 3, 2, 0, 0, 0, 0, 0, 0, 0}},
        {"bass+", {}},
        {"", {}},
    };
    // Each row starts from a two-band list of 9s with the EQ off, so a preset has to replace the
    // whole list with fifteen values and switch the EQ on. Names match by exact case: "bass+" is
    // unknown and, like the empty name, gives an enabled flat curve.
    for (const auto& row : presets) {
        MiniDawEQ eq;
        eq.gainsDB = {9, 9};
        eq.enabled = false;
        MiniDawTrackEdit::applyEqPreset(eq, row.name);
        EXPECT_TRUE(eq.enabled) << row.name;
        EXPECT_EQ(eq.gainsDB, std::vector<double>(row.gains.begin(), row.gains.end())) << row.name;
    }

    struct Band {
        const char* what;
        std::vector<double> gains;
        int band;
        double value;
        std::vector<double> expected; // the first bands; the rest are 0
    };
    // setEqBand repairs the whole list as well as setting one band. In the second row twenty bands
    // of 30 dB are cut to fifteen and clamped to 12, and band 0 takes -40 clamped to -12. An index
    // outside 0 to 14 sets nothing, yet the list is still padded and the EQ enabled.
    const Band bands[] = {
        {"short list padded", {3, 4}, 5, 2.5, {3, 4, 0, 0, 0, 2.5}},
        {"long list cut, values clamped", std::vector<double>(20, 30), 0, -40, {-12, 12, 12}},
        {"band beyond the list still enables", {1}, 15, 5, {1}},
        {"negative band", {1}, -1, 5, {1}},
        {"not a number keeps the band", {0, 7}, 1, kNaN, {0, 7}},
        {"not-a-number band becomes flat", {kNaN, 2}, 1, 3, {0, 3}},
    };
    for (const auto& row : bands) {
        MiniDawEQ eq;
        eq.gainsDB = row.gains;
        eq.enabled = false;
        MiniDawTrackEdit::setEqBand(eq, row.band, row.value);
        // This must stop the test on failure, because the loop below indexes the list up to the
        // expected length.
        ASSERT_EQ(eq.gainsDB.size(), 15u) << row.what;
        EXPECT_TRUE(eq.enabled) << row.what;
        for (std::size_t i = 0; i < row.expected.size(); ++i) EXPECT_DOUBLE_EQ(eq.gainsDB[i], row.expected[i]) << row.what;
        // A band left as not-a-number fails here too, since any comparison with it is false.
        for (double g : eq.gainsDB) EXPECT_LE(std::abs(g), 12) << row.what;
    }
    // The sign comes from the value before rounding, so -0.3 reads "-0" and 0.04 reads "+0".
    EXPECT_EQ(MiniDawTrackEdit::eqBandText(-0.3), "-0");
    EXPECT_EQ(MiniDawTrackEdit::eqBandText(0.04), "+0");
    EXPECT_EQ(MiniDawTrackEdit::eqBandText(12), "+12");
}

TEST(AudioEditorTrackUpdates, OutcomeTable) {
    struct Row {
        const char* what;
        bool liveEQOnly, refreshStrip, commitNow;
        bool writtenAtOnce;
        int epochStep;
        int reapplies; // with the preview playing
    };
    // The flags alone choose the path, not the field that changes: every row sets mute.
    // refreshStrip moves the epoch by one on either path, while only rows with liveEQOnly off
    // restart the preview.
    const Row rows[] = {
        {"quiet immediate", true, false, true, true, 0, 0},
        {"deferred quiet", true, false, false, false, 0, 0},
        {"strip refresh", true, true, false, true, 1, 0},
        {"strip refresh ignores commitNow", true, true, true, true, 1, 0},
        {"full", false, false, false, true, 0, 1},
        {"full with strip", false, true, true, true, 1, 1},
    };
    for (const auto& row : rows) {
        // A fresh rig per row keeps pending writes, undo grouping and call records from leaking
        // into the next row.
        StripRig rig;
        rig.fake->playing = true;
        const auto epoch = rig.state->bottomChromeEpoch;
        const int depth = rig.store->document().undoDepth();
        rig.updates().updateTrack(1, row.liveEQOnly, row.refreshStrip, row.commitNow,
                                  [](MiniDawTrack& t) { t.mute = true; });
        // All three live pushes go out on every path, including the deferred one, where the
        // session still holds the old value at this point.
        EXPECT_EQ(rig.fake->calls, (std::vector<std::string>{"setTrackEQ", "setTrackImaging", "setTrackDynamics"}))
            << row.what;
        EXPECT_EQ(rig.track(1).mute, row.writtenAtOnce) << row.what;
        EXPECT_EQ(rig.state->bottomChromeEpoch, epoch + std::uint64_t(row.epochStep)) << row.what;
        EXPECT_EQ(rig.store->document().undoDepth(), depth) << row.what << ": undo waits for the next turn";
        rig.settle();
        EXPECT_TRUE(rig.track(1).mute) << row.what;
        EXPECT_EQ(rig.store->document().undoDepth(), depth + 1) << row.what;
        EXPECT_EQ(rig.store->document().undoMenuTitle(), "Undo Audio Editor · track") << row.what;
        // A quiet write must use up any skip it arms. One left over would swallow the strip
        // rebuild of the next change made elsewhere.
        EXPECT_EQ(rig.state->processorQuiet.skips, 0) << row.what;
        // The restart is delayed, so it can only be counted after this wait; the longer wait below
        // leaves time for a late strip rebuild and for the commit to the store.
        rig.wait(0.05);
        EXPECT_EQ(rig.fake->reapplies, row.reapplies) << row.what;
        rig.wait(0.2);
        // The write's own change never rebuilds the strip behind the operator's hand.
        EXPECT_EQ(rig.state->bottomChromeEpoch, epoch + std::uint64_t(row.epochStep)) << row.what;
        EXPECT_TRUE(rig.store->document().miniDawSession().tracks[1].mute) << row.what << ": committed";
    }
}

TEST(AudioEditorTrackUpdates, MuteWithThePreviewStoppedRestartsNothing) {
    StripRig rig;
    // With all flags off this takes the full path, the one that restarts a playing preview. Only
    // the stopped preview keeps a restart from being scheduled.
    rig.updates().updateTrack(0, false, false, false, [](MiniDawTrack& t) { t.mute = !t.mute; });
    EXPECT_TRUE(rig.track(0).mute);
    EXPECT_FALSE(rig.updates().reapplyPending());
    rig.wait(0.1);
    EXPECT_EQ(rig.fake->reapplies, 0);
}

TEST(AudioEditorTrackUpdates, NothingForBadIndexesUnchangedValuesOrNotANumber) {
    StripRig rig;
    const MiniDawSession before = rig.state->session();
    auto& u = rig.updates();
    // The channels are 0 to 3, so 4 is the first index past the end.
    for (int index : {-1, 4, 99}) {
        u.updateTrack(index, false, true, true, [](MiniDawTrack& t) { t.mute = true; });
        u.setVolumeQuiet(index, -6);
        u.setPanQuiet(index, 0.5);
        u.setChannelGainQuiet(index, -6);
        u.applyEQPreset("Bass+", index);
    }
    u.setVolumeQuiet(0, kNaN);
    u.setPanQuiet(0, kNaN);
    u.setChannelGainQuiet(0, kNaN);
    // The same values again: pushed live, but no write and no step.
    u.setVolumeQuiet(0, 0);
    u.setPanQuiet(0, 0);
    rig.settle();
    EXPECT_EQ(rig.state->session(), before);
    EXPECT_EQ(rig.state->processorQuiet.skips, 0);
    EXPECT_EQ(rig.store->document().undoDepth(), 0);
    // At most one scale may be recorded, the factor 1 from setting 0 dB on a channel already at 0
    // dB. A push for a bad index or for not-a-number would add another entry and fail here.
    EXPECT_TRUE(rig.fake->scales.empty() || rig.fake->scales == (std::vector<std::pair<int, float>>{{0, 1.0f}}));
    // A later change elsewhere still rebuilds the strip (no skip was left over).
    const auto epoch = rig.state->bottomChromeEpoch;
    MiniDawSession renamed = rig.state->session();
    renamed.name = "Other";
    rig.state->setSession(renamed);
    rig.wait(0.2);
    EXPECT_EQ(rig.state->bottomChromeEpoch, epoch + 1);
}

TEST(AudioEditorTrackUpdates, FaderEndsAndTheHeaderFaderWiring) {
    StripRig rig;
    ProfessionalFader::Config config;
    config.lo = -60;
    config.hi = 6;
    config.height = 72;
    ProfessionalFader fader(config);
    fader.setCommitHandler([&](double dB) { rig.updates().setVolumeQuiet(0, dB); });
    fader.adopt(MiniDawTrackEdit::faderLevelDB(rig.track(0).volume));
    // The second round shows that each end can be reached again from the other, including the way
    // back up from silence.
    for (int press = 0; press < 2; ++press) {
        // The pointer goes 20 px above the fader and later to 200, well past its 72 px height, so
        // both ends are reached by clamping.
        faderPointer(fader, QEvent::MouseButtonPress, -20);
        faderPointer(fader, QEvent::MouseButtonRelease, -20);
        EXPECT_DOUBLE_EQ(rig.track(0).volume, kPlus6);
        EXPECT_EQ(MiniDawTrackEdit::levelText(MiniDawTrackEdit::faderLevelDB(rig.track(0).volume)), "+6.0 dB");
        faderPointer(fader, QEvent::MouseButtonPress, 200);
        faderPointer(fader, QEvent::MouseButtonRelease, 200);
        EXPECT_EQ(rig.track(0).volume, 0);
        EXPECT_EQ(MiniDawTrackEdit::levelText(MiniDawTrackEdit::faderLevelDB(rig.track(0).volume)), "\u2212\u221e");
        EXPECT_DOUBLE_EQ(MiniDawTrackEdit::faderLevelDB(rig.track(0).volume), -60);
    }
    // This call bypasses the widget and its range, so the setter has to hold 10 dB at +6 dB by
    // itself.
    rig.updates().setVolumeQuiet(0, 10);
    EXPECT_NEAR(rig.track(0).volume, 1.995, 0.001);
}

TEST(AudioEditorTrackUpdates, QuietSettersScaleThePlayersAndRaiseFromSilenceReplans) {
    StripRig rig;
    rig.fake->playing = true;
    auto& u = rig.updates();
    u.setVolumeQuiet(2, -6);
    ASSERT_EQ(rig.fake->scales.size(), 1u);
    EXPECT_NEAR(rig.fake->scales[0].second, std::pow(10.0, -6.0 / 20), 1e-6);
    EXPECT_EQ(rig.fake->calls.front(), "scaleTrackPlayers") << "players scaled before the write";

    // Down to silence: the players are scaled to 0; back up: they cannot be scaled out of 0, so the
    // running preview is planned anew from the level the session then holds.
    u.setVolumeQuiet(2, -60);
    EXPECT_EQ(rig.fake->scales.back().second, 0.0f);
    rig.forget();
    // The first move up from silence schedules the restart and the second arrives while it is
    // pending. One restart follows, and by then the session holds -3 dB, not -12.
    u.setVolumeQuiet(2, -12);
    u.setVolumeQuiet(2, -3);
    EXPECT_EQ(rig.fake->reapplies, 0);
    rig.wait(0.05);
    EXPECT_EQ(rig.fake->reapplies, 1);
    EXPECT_NEAR(rig.track(2).volume, std::pow(10.0, -3.0 / 20), 1e-12);

    // Clearing the records restarts the count, so the single restart expected below belongs to the
    // channel gain and not to the volume moves above.
    rig.forget();
    u.setChannelGainQuiet(2, -60);
    EXPECT_EQ(rig.fake->scales.back().second, 0.0f);
    EXPECT_EQ(rig.track(2).channelGainDB, -60);
    u.setChannelGainQuiet(2, 3);
    rig.wait(0.05);
    EXPECT_EQ(rig.fake->reapplies, 1);
    u.setChannelGainQuiet(2, 40);
    EXPECT_EQ(rig.track(2).channelGainDB, 12);
    // The factor is relative to the previous level, not absolute: 40 is clamped to 12, and going
    // from 3 to 12 dB is a step of 9 dB, about 2.82.
    EXPECT_NEAR(rig.fake->scales.back().second, std::pow(10.0, 9.0 / 20), 1e-5);

    u.setPanQuiet(2, -4);
    EXPECT_EQ(rig.fake->pans.back(), (std::pair<int, double>{2, -1.0}));
    EXPECT_EQ(rig.track(2).pan, -1);
}

TEST(AudioEditorTrackUpdates, ADeferredWriteKeepsAChangeMadeInBetween) {
    StripRig rig;
    auto& u = rig.updates();
    const double startPan = rig.track(0).pan, startVolume = rig.track(0).volume;
    // The change has to be applied to the channel as it stands when the deferred turn runs.
    // Writing back a copy of the channel taken here would wipe out the pan and volume set on the
    // next two lines.
    u.updateTrack(0, true, false, false, [](MiniDawTrack& t) { t.eq.enabled = false; });
    u.setPanQuiet(0, 0.5);
    u.setVolumeQuiet(0, -6);
    EXPECT_TRUE(rig.track(0).eq.enabled) << "not written yet";
    rig.settle();
    EXPECT_FALSE(rig.track(0).eq.enabled);
    EXPECT_EQ(rig.track(0).pan, 0.5);
    EXPECT_NEAR(rig.track(0).volume, std::pow(10.0, -6.0 / 20), 1e-12);
    EXPECT_EQ(rig.state->processorQuiet.skips, 0);
    EXPECT_EQ(rig.store->document().undoDepth(), 1) << "one channel, one gesture";
    {
        // Undo works on the store's document, so the session has to be committed there first.
        rig.wait(0.2); // the session reaches the store
        ASSERT_TRUE(rig.store->document().undo());
        rig.settle();
        EXPECT_TRUE(rig.track(0).eq.enabled);
        EXPECT_EQ(rig.track(0).pan, startPan) << "the step holds the channel from before the whole gesture";
        EXPECT_EQ(rig.track(0).volume, startVolume);
        ASSERT_TRUE(rig.store->document().redo());
        rig.settle();
        EXPECT_EQ(rig.track(0).pan, 0.5);
    }

    // A deferred write whose channel is gone by then is dropped without a step.
    u.updateTrack(3, true, false, false, [](MiniDawTrack& t) { t.solo = true; });
    // The channel list shrinks between the call and the deferred turn. An index that was valid
    // when updateTrack was called must therefore be checked again before the write, or it would
    // reach past the three remaining channels.
    MiniDawSession fewer = rig.state->session();
    fewer.tracks.resize(3);
    rig.state->setSession(fewer);
    rig.settle();
    EXPECT_EQ(rig.state->session().tracks.size(), 3u);
    EXPECT_EQ(rig.store->document().undoDepth(), 1);
}

TEST(AudioEditorTrackUpdates, UndoCoalescesPerChannelAndGesture) {
    StripRig rig;
    auto& u = rig.updates();
    auto& doc = rig.store->document();
    u.setVolumeQuiet(0, -6);
    rig.settle();
    rig.wait(0.3);
    u.setVolumeQuiet(0, -12);
    rig.settle();
    EXPECT_EQ(doc.undoDepth(), 1) << "two moves 0.3 s apart on one channel";
    u.setVolumeQuiet(1, -12);
    rig.settle();
    // No wait comes before this move, so it is the change of channel and not elapsed time that
    // starts the third step.
    u.setVolumeQuiet(0, -18);
    rig.settle();
    EXPECT_EQ(doc.undoDepth(), 3) << "another channel in between starts new steps";
    rig.wait(1.0);
    u.setVolumeQuiet(0, -24);
    rig.settle();
    EXPECT_EQ(doc.undoDepth(), 4) << "after 0.65 s a new step";

    rig.wait(0.2); // the session reaches the store
    ASSERT_TRUE(doc.undo());
    rig.settle();
    // The steps now undo in reverse: -24 back to -18 on channel 0, then -18 back to -12, then
    // channel 1 back to 0 dB, and last the merged first step.
    EXPECT_NEAR(rig.track(0).volume, std::pow(10.0, -18.0 / 20), 1e-9);
    ASSERT_TRUE(doc.undo());
    ASSERT_TRUE(doc.undo());
    rig.settle();
    EXPECT_NEAR(rig.track(1).volume, 1, 1e-12);
    ASSERT_TRUE(doc.undo());
    rig.settle();
    // The volume returns to 1 and not to the -6 dB in between, because the merged second move kept
    // the snapshot taken before the first.
    EXPECT_EQ(rig.track(0).volume, 1) << "the first step restores the session from before the gesture";
}

TEST(AudioEditorTrackUpdates, OneObjectPerEditorSoRestartsReplaceEachOther) {
    StripRig rig;
    rig.fake->playing = true;
    auto& u = MiniDawTrackUpdates::of(*rig.state);
    // A second object for the same state would hold a pending restart of its own, and the two
    // could not replace each other.
    EXPECT_EQ(&u, &MiniDawTrackUpdates::of(*rig.state));
    u.updateTrack(0, false, false, false, [](MiniDawTrack& t) { t.mute = true; });
    rig.wait(0.03);
    u.updateTrack(1, false, false, false, [](MiniDawTrack& t) { t.solo = true; });
    rig.wait(0.03);
    // By now 0.06 s have passed since the first change, long enough for its restart to have run.
    // None has, so the second change replaced it and started the delay again.
    EXPECT_EQ(rig.fake->reapplies, 0);
    rig.wait(0.03);
    EXPECT_EQ(rig.fake->reapplies, 1);
}

} // namespace
} // namespace qv::test
