// The four track chains, the live setters and the level the mix reaches the device at.
#include <gtest/gtest.h>

#include "engine/minidaw/MiniDawMixLaw.h"
#include "minidaw_engine/MiniDawEngineRig.h"
#include "support/AllocationCounter.h"

namespace qv::test {
namespace {

using minidaw::MiniDawEngine;

// The mean of a channel over [from, to) of the capture.
double mean(const MiniDawRig& rig, int channel, std::int64_t from, std::int64_t to) {
    // capture() returns the whole recording by value, so it is fetched once and not per sample.
    // The range must not be empty and must already be rendered.
    const auto cap = rig.capture();
    double sum = 0;
    for (auto i = from; i < to; ++i) sum += cap[std::size_t(channel)][std::size_t(i)];
    return sum / double(to - from);
}

TEST(MiniDawChains, CentreMixMatchesTheBounceLaw) {
    MiniDawRig rig;
    const auto f = rig.dcFile("f.wav", 2);
    auto s = MiniDawRig::session();
    s.tracks[0].clips.push_back(MiniDawRig::clip(f, 0, 2));
    rig.play(s, 0);
    const auto base = rig.engine->runBaseFrame();
    // pumpTo stops at the start of the block holding the target, up to 255 frames short, so the
    // measured range ends well before it, at 19200.
    rig.pumpTo(base + 24000);
    // A constant 0.5 at centre gives 0.5 × 0.7071 = 0.3536 on each side.
    const auto expected = minidaw::panGains(0, 0.5f);
    EXPECT_NEAR(expected.left, 0.3536, 1e-4);
    EXPECT_NEAR(mean(rig, 0, base + 4800, base + 19200), expected.left, 2e-3);
    EXPECT_NEAR(mean(rig, 1, base + 4800, base + 19200), expected.right, 2e-3);
}

TEST(MiniDawChains, MissingDynamicsUnitKeepsTheTrackSlots) {
    int made = 0;
    // The counter is raised on every call, so only the second call returns nothing. That this is
    // track 1 depends on the engine asking for units in track order.
    MiniDawRig rig([&made]() -> std::optional<MiniDawDynamicsAudioUnit::Node> {
        if (made++ == 1) return std::nullopt; // track 1 gets none
        return MiniDawDynamicsAudioUnit::makeNode();
    });
    const auto f = rig.dcFile("f.wav", 2);
    auto s = MiniDawRig::session();
    // The clip lies beyond the gap at track 1. If the chains closed up around the missing unit,
    // its pan and the compressor of track 2 would land on the wrong tracks.
    s.tracks[3].clips.push_back(MiniDawRig::clip(f, 0, 2));
    s.tracks[3].pan = 1;
    s.tracks[2].dynamics.compOn = true;
    rig.play(s, 0);
    ASSERT_TRUE(rig.engine->isPlaying());
    EXPECT_EQ(rig.engine->trackChains(), 4);
    EXPECT_NE(rig.engine->dynamicsUnit(0), nullptr);
    EXPECT_EQ(rig.engine->dynamicsUnit(1), nullptr);
    EXPECT_NE(rig.engine->dynamicsUnit(2), nullptr);
    EXPECT_NE(rig.engine->dynamicsUnit(3), nullptr);
    // Track 2's settings reached track 2's unit, not the next one along.
    EXPECT_TRUE(rig.engine->dynamicsUnit(2)->dynamics().compOn);
    EXPECT_FALSE(rig.engine->dynamicsNode(2)->bypass());
    EXPECT_TRUE(rig.engine->dynamicsNode(3)->bypass());
    // Players are numbered by clip, not by track: the only player is number 0 and belongs to track
    // 3.
    EXPECT_EQ(rig.engine->playerTrack(0), 3);
    // Setters on the empty slot change nothing and do not fail.
    MiniDawDynamics limiter;
    limiter.limiterOn = true;
    rig.engine->setTrackDynamics(1, limiter);
    // The session records the setting even though there is no unit to apply it to.
    EXPECT_TRUE(rig.engine->liveSession()->tracks[1].dynamics.limiterOn);
    // Track 3 sounds hard right through its own chain.
    const auto base = rig.engine->runBaseFrame();
    rig.pumpTo(base + 9600);
    // Hard right has gains 0 and 1, so the file's 0.5 arrives in full on the right and nothing on
    // the left.
    EXPECT_NEAR(mean(rig, 1, base + 2400, base + 7200), 0.5, 2e-3);
    EXPECT_NEAR(mean(rig, 0, base + 2400, base + 7200), 0.0, 1e-6);
}

TEST(MiniDawChains, EqBandsFollowTheSettings) {
    MiniDawRig rig;
    const auto f = rig.dcFile("f.wav", 1);
    auto s = MiniDawRig::session();
    s.tracks[0].clips.push_back(MiniDawRig::clip(f, 0, 1));
    rig.play(s, 0);
    // Track 1 has no clips, yet its chain exists and can be set during the run.
    auto* eq = rig.engine->eq(1);
    ASSERT_NE(eq, nullptr);
    EXPECT_TRUE(rig.engine->eqNode(1)->bypass()); // flat: all bands and the unit

    MiniDawEQ e;
    e.gainsDB[0] = 20;     // applied as +12
    e.gainsDB[1] = 0.05;   // applied
    // Together with the band above, this pins the threshold: 0.05 dB still counts, 0.049 dB does
    // not.
    e.gainsDB[2] = 0.049;  // bypassed
    rig.engine->setTrackEQ(1, e);
    EXPECT_FALSE(rig.engine->eqNode(1)->bypass());
    EXPECT_FLOAT_EQ(eq->band(0).gain(), 12);
    EXPECT_FALSE(eq->band(1).bypass());
    EXPECT_TRUE(eq->band(2).bypass());
    EXPECT_FLOAT_EQ(eq->band(14).frequency(), 16000);
    EXPECT_FLOAT_EQ(eq->band(0).bandwidth(), 1);
    // The session keeps the settings as given, with 20 dB in band 0; the limit of 12 applies only
    // to the unit.
    EXPECT_EQ(rig.engine->liveSession()->tracks[1].eq, e);

    // Switching the EQ off bypasses the bands too, although band 0 still has a gain set.
    e.enabled = false;
    rig.engine->setTrackEQ(1, e);
    EXPECT_TRUE(rig.engine->eqNode(1)->bypass());
    EXPECT_TRUE(eq->band(0).bypass());

    rig.engine->setTrackEQ(4, e); // no such track: nothing
    rig.engine->setTrackEQ(-1, e);
}

TEST(MiniDawChains, DynamicsBypassRule) {
    // Makeup gain has to exceed 0.05 dB to count, unlike an EQ band, where 0.05 is enough. A
    // changed width needs the unit even with all dynamics off.
    struct Case {
        const char* what;
        double makeup;
        bool compOn;
        double width;
        bool processes;
    } const cases[] = {
        {"all off", 0, false, 1, false},
        {"makeup 0.05 dB", 0.05, false, 1, false},
        {"makeup 0.06 dB", 0.06, false, 1, true},
        {"compressor on", 0, true, 1, true},
        {"imaging needs processing", 0, false, 1.5, true},
    };
    MiniDawRig rig;
    const auto f = rig.dcFile("f.wav", 1);
    auto s = MiniDawRig::session();
    s.tracks[0].clips.push_back(MiniDawRig::clip(f, 0, 1));
    rig.play(s, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MiniDawDynamics d;
        d.makeupGainDB = c.makeup;
        d.compOn = c.compOn;
        MiniDawImaging im;
        im.width = c.width;
        // Both settings are built afresh and sent for every case, so nothing carries over from the
        // one before. The bypass is read only after both, since either can require the unit.
        rig.engine->setTrackImaging(0, im);
        rig.engine->setTrackDynamics(0, d);
        EXPECT_EQ(!rig.engine->dynamicsNode(0)->bypass(), c.processes);
    }
}

TEST(MiniDawChains, LiveSettersReachTheRenderThread) {
    MiniDawRig rig;
    const auto f = rig.dcFile("f.wav", 3);
    auto s = MiniDawRig::session();
    s.tracks[0].clips.push_back(MiniDawRig::clip(f, 0, 3));
    s.tracks[1].clips.push_back(MiniDawRig::clip(f, 0, 3));
    // Muted, so only track 0 is heard and the levels below are those of one clip.
    s.tracks[1].mute = true;
    rig.play(s, 0);
    const auto base = rig.engine->runBaseFrame();
    rig.pumpTo(base + 4800);

    rig.engine->setTrackPan(0, -1.7); // limited to -1
    EXPECT_EQ(rig.engine->liveSession()->tracks[0].pan, -1.0);
    rig.engine->setTrackPan(1, 1); // another track's stage only
    rig.pump(1024);
    // Of the 1024 frames just rendered, the 256 measured begin 512 after the change, which leaves
    // time for a gain ramp to finish.
    auto at = rig.engine->renderClockFrame() - 512;
    EXPECT_NEAR(mean(rig, 0, at, at + 256), 0.5, 1e-3);
    EXPECT_NEAR(mean(rig, 1, at, at + 256), 0.0, 1e-6);

    const float before = rig.engine->player(0).volume();
    // Negative, infinite and NaN factors are ignored, so the volume must be exactly what it was.
    rig.engine->scaleTrackPlayers(0, -1);
    rig.engine->scaleTrackPlayers(0, std::numeric_limits<float>::infinity());
    rig.engine->scaleTrackPlayers(0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(rig.engine->player(0).volume(), before);
    rig.engine->scaleTrackPlayers(1, 0); // not this track's players
    EXPECT_EQ(rig.engine->player(0).volume(), before);
    // Halves the 0.5 that the hard left pan lets through, giving 0.25.
    rig.engine->scaleTrackPlayers(0, 0.5f);
    rig.pump(1024);
    at = rig.engine->renderClockFrame() - 512;
    EXPECT_NEAR(mean(rig, 0, at, at + 256), 0.25, 1e-3);
    // Zero is a valid factor, unlike the negative one above, and silences the track.
    rig.engine->scaleTrackPlayers(0, 0);
    rig.pump(1024);
    at = rig.engine->renderClockFrame() - 512;
    EXPECT_NEAR(mean(rig, 0, at, at + 256), 0.0, 1e-6);
}

TEST(MiniDawChains, SettersBeforeAnyRunChangeNothing) {
    MiniDawRig rig;
    rig.engine->setTrackEQ(0, MiniDawEQ{});
    rig.engine->setTrackDynamics(0, MiniDawDynamics{});
    rig.engine->setTrackImaging(0, MiniDawImaging{});
    rig.engine->setTrackPan(0, 1);
    rig.engine->scaleTrackPlayers(0, 2);
    // Without a run there is neither a session to record the settings nor a chain to apply them
    // to.
    EXPECT_FALSE(rig.engine->liveSession());
    EXPECT_EQ(rig.engine->trackChains(), 0);
}

TEST(MiniDawChains, RenderPathDoesNotAllocate) {
    MiniDawRig rig;
    const auto f = rig.dcFile("f.wav", 4);
    const auto g = rig.dcFile("g44.wav", 4, 0.25f, 44100);
    auto s = MiniDawRig::session();
    for (int t = 0; t < 4; ++t) {
        auto& track = s.tracks[std::size_t(t)];
        for (int k = 0; k < 4; ++k) {
            // Odd clips are 44.1 kHz files, so rate conversion is part of the measured path.
            // Starts of 0 to 0.3 s and lengths of 3 s make all 16 clips overlap; the test renders
            // only 58240 frames, about 1.2 s, so none ends early.
            auto clip = MiniDawRig::clip(k % 2 ? g : f, 0.1 * k, 3);
            clip.fadeIn = 0.5;
            clip.fadeOut = 0.5;
            track.clips.push_back(clip);
        }
        track.eq.gainsDB[std::size_t(t * 3)] = 6;
        track.dynamics.compOn = true;
        track.dynamics.gateOn = t % 2 == 0;
        track.dynamics.limiterOn = true;
        track.imaging.width = 1.4;
        track.pan = -0.5 + 0.3 * t;
    }
    rig.play(s, 0);
    ASSERT_EQ(rig.engine->playerCount(), 16);
    rig.pump(48000); // past the starts, the read-ahead warm
    for (int block = 0; block < 40; ++block) {
        // Done by hand instead of through the rig's pump, so that reading ahead, the setters and
        // the ramp steps stay outside the count. Only the device's render call may not allocate.
        rig.engine->graph().primeStreams();
        rig.engine->setTrackPan(block % 4, (block % 3) - 1.0);
        MiniDawEQ eq;
        eq.gainsDB[std::size_t(block % 15)] = 3;
        rig.engine->setTrackEQ(block % 4, eq);
        CountAllocations count;
        rig.hw->pump(MiniDawRig::kBlock);
        EXPECT_EQ(count.count(), 0u) << count.describe();
        EXPECT_LE(count.locks(), 1u) << count.describe(); // the manual clock's own, once per pump
        rig.engine->applyDueRampSteps();
    }
}

} // namespace
} // namespace qv::test
