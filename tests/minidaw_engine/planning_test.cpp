// How a stretch of the timeline becomes segments: onsets against one base frame, source frames, fades
// and their step counts, the short-segment rule, loops, levels, solo and mute, and the start notes.
#include <gtest/gtest.h>

#include "engine/minidaw/MiniDawMixLaw.h"
#include "minidaw_engine/MiniDawEngineRig.h"

namespace qv::test {
namespace {

// Hard panning gives track 0 the left channel and track 1 the right, so the first sound in each
// channel is one track's onset. The clip at 80000 s lies far past the pumped stretch and is
// checked by its planned frame alone.
TEST(MiniDawPlanning, SegmentsStartOnOneBaseFrameAndSoundThere) {
    MiniDawRig rig;
    const auto a = rig.dcFile("a.wav", 4);
    auto s = MiniDawRig::session();
    s.tracks[0].clips.push_back(MiniDawRig::clip(a, 0, 4));
    s.tracks[0].pan = -1;
    s.tracks[1].clips.push_back(MiniDawRig::clip(a, 2, 1));
    s.tracks[1].pan = 1;
    // Far out on the timeline: its start frame is beyond what 32 bits hold at this rate's double.
    s.tracks[2].clips.push_back(MiniDawRig::clip(a, 80000, 1));
    rig.play(s, 0, 90000.0);
    ASSERT_TRUE(rig.engine->isPlaying()) << rig.engine->transportNote();
    const auto& segs = rig.engine->runSegments();
    ASSERT_EQ(segs.size(), 3u);
    const std::int64_t base = rig.engine->runBaseFrame();
    EXPECT_EQ(segs[0].startAt, base);
    EXPECT_EQ(segs[1].startAt, base + 2 * 48000);
    // The cast makes the product 64-bit: 80000 * 48000 is 3,840,000,000, above the 2,147,483,647 a
    // 32-bit int can hold.
    EXPECT_EQ(segs[2].startAt, base + std::int64_t(80000) * 48000);
    EXPECT_EQ(segs[1].frameCount, 48000);

    rig.pump(base + 3 * 48000);
    EXPECT_EQ(rig.firstSound(0), base);         // track 0, hard left
    EXPECT_EQ(rig.firstSound(1), base + 96000); // track 1, hard right, 2 s later
}

// A clip that began before the playhead gets no delay and skips into its file by the time already
// gone. Clip a began at 0, so 1.25 s * 48000 is frame 60000, with 132000 frames left. Clip b began
// at 0.5, so 0.75 s at its own 44100 is frame 33075.
TEST(MiniDawPlanning, ClipUnderThePlayheadStartsAtOnceFromTheMatchingFrame) {
    MiniDawRig rig;
    const auto a = rig.dcFile("a.wav", 4);
    const auto b = rig.dcFile("b44.wav", 4, 0.5f, 44100);
    auto s = MiniDawRig::session();
    s.tracks[0].clips.push_back(MiniDawRig::clip(a, 0, 4));
    s.tracks[1].clips.push_back(MiniDawRig::clip(b, 0.5, 3));
    rig.play(s, 1.25);
    const auto& segs = rig.engine->runSegments();
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_EQ(segs[0].delaySec, 0);
    EXPECT_EQ(segs[0].startFrame, 60000);
    EXPECT_EQ(segs[0].frameCount, 192000 - 60000);
    // The other file's own rate decides its frames; the player converts to the wire rate.
    EXPECT_EQ(segs[1].startFrame, std::llround(0.75 * 44100));
    EXPECT_EQ(segs[1].fileRate, 44100);
    EXPECT_EQ(segs[1].startAt, rig.engine->runBaseFrame());
}

TEST(MiniDawPlanning, FileAtAnotherRateStartsOnItsFrameAtTheWireRate) {
    MiniDawRig rig;
    const auto b = rig.dcFile("b44.wav", 2, 0.5f, 44100);
    auto s = MiniDawRig::session();
    s.tracks[1].clips.push_back(MiniDawRig::clip(b, 0.5, 1));
    s.tracks[1].pan = 1;
    rig.play(s, 0);
    const auto base = rig.engine->runBaseFrame();
    rig.pumpTo(base + 48000 + 4800);
    // The threshold of 0.05 is a tenth of the file's 0.5 level, so the converter's rising edge
    // counts as the onset before the level is full.
    const auto onset = rig.firstSound(1, 0, 0.05f);
    EXPECT_GE(onset, base + 24000);
    EXPECT_LE(onset, base + 24000 + 64); // the converter's rise, not a late start
    // One second of the file lasts one second at the wire rate.
    const auto cap = rig.capture();
    // This sample is half a second into the clip, at base + 48000. It is in the capture because
    // the run was pumped on to base + 52800.
    EXPECT_NEAR(cap[1][std::size_t(base + 24000 + 24000)], 0.5f, 0.01f);
}

// One row: the clip and the play position go in, and the fade lengths in seconds, the start level
// and the step counts are what the planned segment must show. A segment with no fade-in has start
// level 1 and 0 steps. The fade-in counts fit 40 steps a second held between 4 and 40 (0.75 s
// gives 30, 0.98 s gives 39), and the fade-outs have one more (0.5 s gives 21).
struct FadeCase {
    const char* what;
    double clipDuration, fadeIn, fadeOut, from;
    double fadeInSec, fadeInStartLevel, fadeOutSec;
    int fadeInSteps, fadeOutSteps;
};

TEST(MiniDawPlanning, FadesAndTheirStepCounts) {
    const FadeCase cases[] = {
        {"quarter into a 1 s fade-in", 10.25, 1, 0, 0.25, 0.75, 0.25, 0, 30, 0},
        {"0.05 s fade gives 4 steps", 4, 0.05, 0, 0, 0.05, 0, 0, 4, 0},
        {"3 s fade gives 40 steps", 10, 3, 0, 0, 3, 0, 0, 40, 0},
        {"fade-in cut to 0.49 of the segment", 2, 1.5, 0, 0, 0.98, 0, 0, 39, 0},
        {"fade-out cut to 0.49 of the segment", 2, 0, 1.5, 0, 0, 1, 0.98, 0, 40},
        {"fade-out of 0.5 s", 4, 0, 0.5, 0, 0, 1, 0.5, 0, 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MiniDawRig rig;
        // At 11 s the file outlasts the longest clip, 10.25 s, so the clip alone sets the
        // segment's length and with it the 0.49 limit: 0.49 * 2 s is 0.98 s.
        const auto f = rig.dcFile("f.wav", 11);
        auto s = MiniDawRig::session();
        auto clip = MiniDawRig::clip(f, 0, c.clipDuration);
        clip.fadeIn = c.fadeIn;
        clip.fadeOut = c.fadeOut;
        s.tracks[0].clips.push_back(clip);
        rig.play(s, c.from);
        ASSERT_EQ(rig.engine->runSegments().size(), 1u);
        const auto& seg = rig.engine->runSegments()[0];
        EXPECT_NEAR(seg.fadeInSec, c.fadeInSec, 1e-6);
        EXPECT_NEAR(seg.fadeInStartLevel, c.fadeInStartLevel, 1e-6);
        EXPECT_NEAR(seg.fadeOutSec, c.fadeOutSec, 1e-6);
        EXPECT_EQ(seg.fadeInSteps, c.fadeInSteps);
        EXPECT_EQ(seg.fadeOutSteps, c.fadeOutSteps);
    }
}

// Starting 0.25 s into a 1 s fade, the player has a quarter of its full level before any frame is
// pumped. A straight ramp would reach 0.65 after another 0.4 s; the bounds of 0.4 and 0.9 leave
// room for steps and block size. By 0.8 s the remaining 0.75 s of fade is over, so the level must
// be exactly full.
TEST(MiniDawPlanning, FadeInRampsOnTheRenderClock) {
    MiniDawRig rig;
    const auto f = rig.dcFile("f.wav", 11);
    auto s = MiniDawRig::session();
    auto clip = MiniDawRig::clip(f, 0, 10.25);
    clip.fadeIn = 1;
    s.tracks[0].clips.push_back(clip);
    rig.play(s, 0.25);
    const float full = rig.engine->runSegments()[0].volume;
    EXPECT_NEAR(rig.engine->player(0).volume(), 0.25f * full, 1e-6);
    const std::int64_t base = rig.engine->runBaseFrame();
    rig.pumpTo(base + std::llround(0.4 * 48000));
    const float midway = rig.engine->player(0).volume();
    EXPECT_GT(midway, 0.4f * full);
    EXPECT_LT(midway, 0.9f * full);
    rig.pumpTo(base + std::llround(0.8 * 48000));
    EXPECT_FLOAT_EQ(rig.engine->player(0).volume(), full);
}

TEST(MiniDawPlanning, ShortSegmentsAndLoopedClips) {
    MiniDawRig rig;
    const auto f = rig.dcFile("f.wav", 3);
    auto s = MiniDawRig::session();
    s.tracks[0].clips.push_back(MiniDawRig::clip(f, 0, 1.004));         // ends 4 ms after the start
    auto tail = MiniDawRig::clip(f, 1.0, 0.5); // 48 frames of its file are left
    tail.sourceOffset = 3.0 - 0.001;
    s.tracks[1].clips.push_back(tail);
    auto looped = MiniDawRig::clip(f, 0, 10);
    looped.loop = true;
    s.tracks[2].clips.push_back(looped);
    // Only the looped clip is planned: the other two are under the playhead but have 4 ms and 1 ms
    // left to sound, too short for a segment.
    rig.play(s, 1.0, 1.5);
    {
        // The reference is kept to this block because the next play replaces the run's segments.
        const auto& segs = rig.engine->runSegments();
        ASSERT_EQ(segs.size(), 1u);
        EXPECT_EQ(segs[0].trackIndex, 2);
    }
    // Seven seconds into a 10 s loop of a 3 s file: source second 1, for the 2 s left in the file.
    rig.play(s, 7.0, 12.0);
    // The clip itself has 3 s left, until 10, but the segment ends with the file after 2 s, and no
    // second segment takes the loop round again.
    const auto& segs = rig.engine->runSegments();
    ASSERT_EQ(segs.size(), 1u);
    EXPECT_EQ(segs[0].startFrame, 48000);
    EXPECT_EQ(segs[0].frameCount, 96000);
}

struct LevelCase {
    const char* what;
    double channelGainDB, volume, clipGain;
    float expected;
};

// Each factor is limited by itself before the product is capped at 2. The 0.25 fader keeps the
// product under that cap so the single limits show: +15 dB unlimited would give about 1.41 and not
// 0.995, and a clip gain of 5 would give 1.25 and not 1.
TEST(MiniDawPlanning, LevelsAreLimitedLikeTheBounce) {
    const LevelCase cases[] = {
        {"-60 dB trim is silence", -60, 1, 1, 0},
        {"+15 dB acts as +12", 15, 0.25, 1, float(std::pow(10.0, 12.0 / 20.0)) * 0.25f},
        {"fader 3 acts as 2", 0, 3, 1, 2},
        {"clip gain 5 acts as 4, capped at 2", 0, 0.25, 5, 1},
        {"never above 2", 12, 2, 4, 2},
        {"negative fader is silence", 0, -1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MiniDawRig rig;
        const auto f = rig.dcFile("f.wav", 1);
        auto s = MiniDawRig::session();
        auto clip = MiniDawRig::clip(f, 0, 1);
        clip.gain = c.clipGain;
        s.tracks[0].clips.push_back(clip);
        s.tracks[0].channelGainDB = c.channelGainDB;
        s.tracks[0].volume = c.volume;
        rig.play(s, 0);
        ASSERT_EQ(rig.engine->runSegments().size(), 1u);
        EXPECT_NEAR(rig.engine->runSegments()[0].volume, c.expected, 1e-5);
    }
}

TEST(MiniDawPlanning, SoloAndMute) {
    MiniDawRig rig;
    const auto f = rig.dcFile("f.wav", 1);
    auto s = MiniDawRig::session();
    for (auto& t : s.tracks) t.clips.push_back(MiniDawRig::clip(f, 0, 1));
    s.tracks[2].solo = true;
    rig.play(s, 0);
    ASSERT_EQ(rig.engine->runSegments().size(), 1u);
    EXPECT_EQ(rig.engine->runSegments()[0].trackIndex, 2);
    // Mute wins over solo on the same track, while its solo still silences the other tracks, so no
    // segment is left.
    s.tracks[2].mute = true;
    rig.play(s, 0, 1.0);
    EXPECT_FALSE(rig.engine->isPlaying());
    EXPECT_EQ(rig.engine->transportNote(), "Nothing under the playhead");
}

TEST(MiniDawPlanning, StartNotes) {
    MiniDawRig rig;
    auto s = MiniDawRig::session();
    // A start that finds nothing to play still moves the playhead to the position asked for.
    rig.play(s, 3);
    EXPECT_FALSE(rig.engine->isPlaying());
    EXPECT_EQ(rig.engine->transportNote(), "Nothing under the playhead");
    EXPECT_EQ(rig.engine->playhead(), 3);

    s.tracks[0].clips.push_back(MiniDawRig::clip((rig.dir / "gone.wav").string(), 0, 2));
    rig.play(s, 0);
    EXPECT_FALSE(rig.engine->isPlaying());
    EXPECT_EQ(rig.engine->transportNote(), "Nothing under the playhead"); // no length known: not planned

    // A file that vanishes after it was pooled: planned, but nothing opens.
    const auto f = rig.dcFile("f.wav", 1);
    s.tracks[0].clips = {MiniDawRig::clip(f, 0, 1)};
    rig.engine->warmMedia({f});
    // The file must be in the pool before it is deleted below, since the later start can only play
    // it through an object opened by then.
    ASSERT_TRUE(settleUntil([&] { return rig.engine->warmingFiles() == 0; }));
    ASSERT_EQ(rig.engine->pooledFiles(f), 1);
    rig.play(s, 0);
    rig.engine->stop();
    std::filesystem::remove(f);
    rig.play(s, 0); // takes the pooled object
    EXPECT_TRUE(rig.engine->isPlaying());
    // The pool has one object for two segments and the deleted file can't be opened again, so the
    // run goes on with the one segment that got its file.
    s.tracks[1].clips = {MiniDawRig::clip(f, 0, 1)}; // a second segment of it needs a second object
    rig.play(s, 0);
    EXPECT_EQ(rig.engine->runSegments().size(), 1u);
}

} // namespace
} // namespace qv::test
