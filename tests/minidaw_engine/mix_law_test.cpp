// The arithmetic the preview and the bounce share.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/minidaw/MiniDawMixLaw.h"

namespace qv::minidaw {
namespace {

// Equal power keeps the squares of both gains adding up to 1: at centre each is the cosine of 45
// degrees, 0.7071. Pan is limited to -1 to 1, and NaN counts as centre.
TEST(MiniDawMixLaw, EqualPowerPan) {
    struct Case {
        double pan;
        float left, right;
    } const cases[] = {
        {0, 0.70710677f, 0.70710677f}, {-1, 1, 0}, {1, 0, 1}, {-1.7, 1, 0}, {NAN, 0.70710677f, 0.70710677f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pan);
        const auto g = panGains(c.pan);
        EXPECT_NEAR(g.left, c.left, 1e-6);
        EXPECT_NEAR(g.right, c.right, 1e-6);
    }
    EXPECT_NEAR(panGains(0, 0.5f).left, 0.3536, 1e-4); // a 0.5 sine at centre peaks there
    // The level is multiplied in without a cap: 2 × 0.7071 = 1.4142.
    EXPECT_NEAR(panGains(0, 2).right, 1.4142, 1e-4);
}

TEST(MiniDawMixLaw, Limits) {
    EXPECT_EQ(channelGain(-60), 0);
    // Silence begins slightly above -60 dB, somewhere between this value and -59.9.
    EXPECT_EQ(channelGain(-59.95), 0);
    EXPECT_GT(channelGain(-59.9), 0);
    EXPECT_FLOAT_EQ(channelGain(20), float(std::pow(10.0, 12.0 / 20.0)));
    EXPECT_EQ(trackVolume(3), 2);
    EXPECT_EQ(trackVolume(-1), 0);
    EXPECT_EQ(clipGain(5), 4);
    EXPECT_EQ(clipGain(NAN), 0);
    MiniDawClip clip;
    clip.gain = 5;
    // Two limits in turn: the clip gain of 5 becomes 4, then the volume of the segment stops at 2.
    EXPECT_EQ(segmentVolume(clip, 1), 2);
}

TEST(MiniDawMixLaw, ClipFrameGainFadesAndEnvelope) {
    MiniDawClip clip;
    clip.duration = 4;
    clip.fadeIn = 10; // limited to 0.48 × 4 = 1.92 s
    clip.fadeOut = 1;
    clip.fadeShape = MiniDawFadeShape::linear;
    clip.gain = 0.5;
    EXPECT_NEAR(fadeGain(clip, 0), 0, 1e-9);
    // Halfway through the 1.92 s fade-in, a linear shape gives 0.5.
    EXPECT_NEAR(fadeGain(clip, 0.96), 0.5, 1e-9);
    EXPECT_NEAR(fadeGain(clip, 2.5), 1, 1e-9);
    // The fade-out covers 3 s to 4 s, so this is its middle.
    EXPECT_NEAR(fadeGain(clip, 3.5), 0.5, 1e-9);
    EXPECT_NEAR(clipFrameGain(clip, 2.5), 0.5, 1e-7);
    // The line falls from 1 at 0 s to 0 at 4 s, so 2 s reads 0.5.
    clip.volumeEnvelope = std::vector<EnvelopePoint>{{Uuid::random(), 0, 1}, {Uuid::random(), 4, 0}};
    EXPECT_NEAR(envelopeGain(clip, 2), 0.5, 1e-6);
    clip.volumeEnvelope = std::vector<EnvelopePoint>{{Uuid::random(), 0, 0.2}};
    EXPECT_EQ(envelopeGain(clip, 2), 1); // a single point is no envelope
}

TEST(MiniDawMixLaw, SoloAndMute) {
    auto s = MiniDawSession::blank("s");
    EXPECT_TRUE(trackSounds(s, s.tracks[0]));
    // One solo silences every track without it.
    s.tracks[2].solo = true;
    EXPECT_FALSE(trackSounds(s, s.tracks[0]));
    EXPECT_TRUE(trackSounds(s, s.tracks[2]));
    // Mute wins over solo on the same track.
    s.tracks[2].mute = true;
    EXPECT_FALSE(trackSounds(s, s.tracks[2]));
}

} // namespace
} // namespace qv::minidaw
