// The bounce mixes what the channels hold: pan law and level, trim, fades, envelopes, EQ and dynamics
// switched on and off, another file rate resampled (band-limited, in place), loops, the rendered span.
#include "BounceFixtures.h"

#include "audio_hw/AudioHwTestSupport.h"
#include "engine/minidaw/MiniDawBounce.h"
#include "engine/minidaw/MiniDawMixLaw.h"

namespace qv::bouncetest {
namespace {

// Frame indexes in these tests are seconds times this rate, so they hold only while the bounce
// comes out at 48 kHz.
constexpr int kRate = 48000;

class BounceContent : public ::testing::Test {
protected:
    /// Bounces to a WAV and reads it back; fails the test on a bounce error.
    ReadBack bounced(const MiniDawSession& s, std::optional<MiniDawSession::Range> range = std::nullopt) {
        // Each bounce gets its own file, so a test can bounce several sessions without one output
        // replacing another.
        const auto out = tmp_ / ("out" + std::to_string(++count_) + ".wav");
        const auto err = MiniDawBounce::bounce(s, out, MiniDawBounceFormat::wav, range);
        EXPECT_FALSE(err) << (err ? err->errorDescription() : "");
        return err ? ReadBack{} : readBack(out);
    }
    // Gives the error text, or "no error" when the bounce succeeds, so that a comparison with an
    // expected text then fails readably.
    std::string failure(const MiniDawSession& s) {
        const auto err = MiniDawBounce::bounce(s, tmp_ / "fail.wav", MiniDawBounceFormat::wav);
        return err ? err->errorDescription() : "no error";
    }
    fs::path tone(const std::string& name, double seconds, float level, int rate = kRate, double hz = 1000) {
        return writeFloatWav(tmp_ / name, sine(seconds, rate, hz, level), rate);
    }
    fs::path level(const std::string& name, double seconds, float value) {
        return writeFloatWav(tmp_ / name, dc(seconds, kRate, value), kRate);
    }

    test::TempFolder tmp_;
    int count_ = 0;
};

TEST_F(BounceContent, PanLawAndLevelWithClipProtection) {
    // At 48 kHz a 1 kHz cycle is 48 frames and its crest falls exactly on frame 12, so the sampled
    // peak equals the level. At centre the pan law gives 0.5 × 0.7071 = 0.3536 on each side.
    const auto file = tone("sine.wav", 1, 0.5f);
    struct Case {
        double pan, volume;
        float left, right;
    };
    // Equal power at centre; full left leaves the right silent; volume 3 acts as 2 and the resulting
    // peak of 1.0 is brought down to 0.97.
    for (const Case c :
         {Case{0, 1, 0.3536f, 0.3536f}, Case{-1, 1, 0.5f, 0}, Case{1, 1, 0, 0.5f}, Case{-1, 3, 0.97f, 0}}) {
        auto s = sessionWith(clipOf(file, 0, 1), 1);
        s.tracks[0].pan = c.pan;
        s.tracks[0].volume = c.volume;
        const auto r = bounced(s);
        ASSERT_EQ(r.planes.size(), 2u);
        EXPECT_NEAR(peakOf(r.planes[0]), c.left, 0.001) << c.pan << " " << c.volume;
        EXPECT_NEAR(peakOf(r.planes[1]), c.right, 0.001) << c.pan << " " << c.volume;
    }
}

TEST_F(BounceContent, ChannelTrimLimitsAndSkips) {
    // The level is low enough that +12 dB gives 0.398 and stays clear of clip protection, while an
    // unlimited +20 dB would reach 1.0 and show up as 0.97.
    const auto file = level("dc.wav", 1, 0.1f);
    struct Case {
        double db;
        float left;
    };
    // +20 dB is applied as +12 dB; +0.005 dB is within 0.001 of unity and skipped.
    for (const Case c : {Case{20, 0.1f * 3.98107f}, Case{12, 0.1f * 3.98107f}, Case{0.005, 0.1f}}) {
        auto s = sessionWith(clipOf(file, 0, 1), 1);
        s.tracks[0].pan = -1;
        s.tracks[0].channelGainDB = c.db;
        EXPECT_NEAR(peakOf(bounced(s).planes[0]), c.left, 0.0005) << c.db;
    }
    // A plain -60 dB gain would turn 0.1 into 0.0001, which is not zero. The expected text says
    // digital zero, so this trim has to cut the channel off altogether.
    auto s = sessionWith(clipOf(file, 0, 1), 1);
    s.tracks[0].channelGainDB = -60;
    EXPECT_EQ(failure(s), "Bounce was silent — peak was digital zero after mix (no decodable audio in range).");
}

TEST_F(BounceContent, FadesAreCappedAndEnvelopesScale) {
    auto clip = clipOf(level("dc4.wav", 4, 0.5f), 0, 4);
    clip.fadeIn = 10; // capped at 48 % of 4 s: 1.92 s
    auto s = sessionWith(clip, 4);
    s.tracks[0].pan = -1;
    auto r = bounced(s);
    ASSERT_EQ(r.frames(), 4u * kRate);
    EXPECT_NEAR(r.planes[0][0], 0.0f, 0.0001);
    // Halfway through the capped fade the gain is 0.5, so 0.5 becomes 0.25. Just after 1.92 s the
    // clip is at full level; an uncapped 10 s fade would still be near 0.1 there.
    EXPECT_NEAR(r.planes[0][std::size_t(0.96 * kRate)], 0.25f, 0.001);
    EXPECT_NEAR(r.planes[0][std::size_t(1.93 * kRate)], 0.5f, 0.001);

    auto drawn = clipOf(tmp_ / "dc4.wav", 0, 2);
    // The gain runs in a straight line from 1 at 0 s to 0 at 2 s: 0.5 at 1 s gives 0.25, and 0.25
    // at 1.5 s gives 0.125.
    drawn.volumeEnvelope = std::vector<EnvelopePoint>{{Uuid::random(), 0, 1}, {Uuid::random(), 2, 0}};
    s = sessionWith(drawn, 2);
    s.tracks[0].pan = -1;
    r = bounced(s);
    EXPECT_NEAR(r.planes[0][std::size_t(1.0 * kRate)], 0.25f, 0.001);
    EXPECT_NEAR(r.planes[0][std::size_t(1.5 * kRate)], 0.125f, 0.001);
}

TEST_F(BounceContent, EqualizerOnOffAndBelowThreshold) {
    const auto file = tone("k1.wav", 1, 0.25f);
    auto base = sessionWith(clipOf(file, 0, 1), 1);
    base.tracks[0].pan = -1;
    const auto flat = bounced(base);
    const std::size_t half = kRate / 2;

    auto boosted = base;
    boosted.tracks[0].eq.gainsDB[7] = 6; // the 1 kHz band
    // Only the second half is measured, after the filter's start has died away. 6 dB is a factor
    // of 1.995, so the peak is about 0.499.
    EXPECT_NEAR(peakOf(bounced(boosted).planes[0], half), 0.25f * 1.995f, 0.01);

    auto off = boosted;
    off.tracks[0].eq.enabled = false;
    // Gains of 0.04 dB in all bands count as flat.
    auto tiny = base;
    for (auto& g : tiny.tracks[0].eq.gainsDB)
        g = 0.04;
    // The samples must be identical, not just close: running the filters at nearly unity gain
    // would already change them. The switched-off session keeps its 6 dB band, so the switch alone
    // has to disable it.
    for (const auto& s : {off, tiny})
        EXPECT_EQ(bounced(s).planes[0], flat.planes[0]);
}

TEST_F(BounceContent, DynamicsCompressMakeUpAndIgnoreTheKnee) {
    const auto file = level("dc.wav", 1, 0.5f);
    auto s = sessionWith(clipOf(file, 0, 1), 1);
    s.tracks[0].pan = -1;
    // Every stage starts switched off, so each case below hears only the one it turns on.
    s.tracks[0].dynamics.gateOn = s.tracks[0].dynamics.compOn = s.tracks[0].dynamics.limiterOn = false;
    s.tracks[0].dynamics.makeupGainDB = 0;

    auto makeup = s;
    // 6.0206 dB doubles the level: 0.5 becomes 1.0.
    makeup.tracks[0].dynamics.makeupGainDB = 6.0206;
    EXPECT_NEAR(peakOf(bounced(makeup).planes[0]), 0.97f, 0.001); // 1.0, then clip protection

    auto comp = s;
    // A reference into comp, so the later change of the knee acts on the same session before its
    // second bounce.
    auto& d = comp.tracks[0].dynamics;
    d.compOn = true;
    d.compThreshold = -20;
    d.compRatio = 4;
    d.compKneeDB = 0;
    const auto hard = bounced(comp);
    // 0.5 is 14 dB over: 10.5 dB of reduction once the envelope has settled.
    EXPECT_NEAR(hard.planes[0].back(), 0.5f * std::pow(10.0f, -10.5f / 20), 0.002);
    // The knee is carried in the settings but must not alter a single sample.
    d.compKneeDB = 12;
    EXPECT_EQ(bounced(comp).planes[0], hard.planes[0]);
}

TEST_F(BounceContent, OtherRateIsResampledAndLoopsRepeat) {
    const auto file = tone("k44.wav", 1, 0.5f, 44100, 1000);
    auto s = sessionWith(clipOf(file, 0, 1), 1);
    s.tracks[0].pan = -1;
    const auto r = bounced(s);
    ASSERT_EQ(r.frames(), std::size_t(kRate));
    // The first 1000 frames, about 21 ms, are left out because the resampling filter rings where
    // the tone starts.
    EXPECT_NEAR(peakOf(r.planes[0], 1000), 0.5f, 0.01);
    int crossings = 0; // 1 kHz: two a millisecond
    // Half a second holds 1000 crossings. Without resampling the 44.1 kHz samples would play at
    // 1088 Hz and give about 1088, far outside the tolerance of 2.
    for (std::size_t i = kRate / 4; i < 3 * kRate / 4; ++i)
        if ((r.planes[0][i - 1] < 0) != (r.planes[0][i] < 0)) ++crossings;
    EXPECT_NEAR(crossings, 1000, 2);
    EXPECT_GT(peakOf(r.planes[0], kRate - 200), 0.3f); // the clip's end is still there

    auto loop = clipOf(level("half.wav", 0.5, 0.5f), 0, 2);
    loop.loop = true;
    s = sessionWith(loop, 2);
    s.tracks[0].pan = -1;
    const auto l = bounced(s);
    // The file lasts 0.5 s, so the four times fall in the first, second, third and fourth pass of
    // the loop.
    for (double t : {0.25, 0.75, 1.25, 1.99})
        EXPECT_NEAR(l.planes[0][std::size_t(t * kRate)], 0.5f, 1e-4) << t;
}

TEST_F(BounceContent, OtherRateIsBandLimitedAndKeepsPitchAndLength) {
    using audiohw::test::toneAmplitude;
    // 1 kHz at -6 dBFS and 30 kHz at -12 dBFS at 96 kHz: at 48 kHz the 30 kHz tone lies above Nyquist and
    // would fold to 18 kHz.
    Planes both = sine(1, 96000, 1000, 0.5f);
    const Planes high = sine(1, 96000, 30000, 0.25f);
    for (std::size_t i = 0; i < both[0].size(); ++i)
        both[0][i] += high[0][i];
    auto s = sessionWith(clipOf(writeFloatWav(tmp_ / "k96.wav", both, 96000), 0, 1), 1);
    s.tracks[0].pan = -1;
    const auto r = bounced(s);
    ASSERT_EQ(r.frames(), std::size_t(kRate));
    // Measures well inside the bounce, so that the ringing at both ends stays out.
    const auto dB = [&](double hz) {
        return 20 * std::log10(toneAmplitude(r.planes[0], kRate / 4, kRate / 2, hz, kRate));
    };
    EXPECT_NEAR(dB(1000), 20 * std::log10(0.5), 0.1);
    // Folded without a filter, the 30 kHz tone would stand at 18 kHz at about -12 dB; staying
    // under -90 dB takes some 78 dB of rejection.
    EXPECT_LT(dB(18000), -90);

    // 1.5 s of 1 kHz at 44.1 kHz on a clip of 3 s: 1.5 s of 1 kHz at 48 kHz, then silence.
    s = sessionWith(clipOf(tone("k44long.wav", 1.5, 0.5f, 44100, 1000), 0, 3), 3);
    s.tracks[0].pan = -1;
    const auto l = bounced(s);
    ASSERT_EQ(l.frames(), std::size_t(3 * kRate));
    // One past the last frame above 0.05, which must be near 72000. Without resampling, the 66150
    // file frames would end at 1.38 s.
    std::size_t sounding = 0;
    for (std::size_t i = 0; i < l.frames(); ++i)
        if (std::abs(l.planes[0][i]) > 0.05f) sounding = i + 1;
    EXPECT_NEAR(double(sounding), 1.5 * kRate, 0.005 * 1.5 * kRate);
    int crossings = 0;
    for (std::size_t i = kRate / 4 + 1; i < 5 * kRate / 4; ++i)
        if ((l.planes[0][i - 1] < 0) != (l.planes[0][i] < 0)) ++crossings;
    EXPECT_NEAR(crossings, 2000, 0.005 * 2000);
}

TEST_F(BounceContent, OtherRateKeepsEverySamplePosition) {
    // A 200 Hz tone at 96 kHz: every bounced frame of its clips holds the tone at that frame's own place in
    // the file (to within half a 96 kHz frame), apart from the few milliseconds around a cut where the
    // filter rings.
    constexpr double kHz = 200, kLength = 0.6;
    const auto file = tone("t96.wav", kLength, 0.5f, 96000, kHz);
    struct Case {
        const char* name;
        double start, offset, duration;
        bool loop;
        double fadeIn, fadeOut;
        std::optional<MiniDawSession::Range> range;
    };
    // The offset of -0.1 puts the file's start 0.1 s after the clip's, so that stretch is silent.
    // With offset 0.1234 a pass lasts 0.4766 s, so the 1.3 s clip wraps twice. The last range
    // begins 0.56 s into the clip, already in the second pass.
    const Case cases[] = {
        {"mid-file with fades", 0.1, 0.2345, 0.3, false, 0.05, 0.05, std::nullopt},
        {"before the file's start", 0.2, -0.1, 0.5, false, 0, 0, std::nullopt},
        {"looping", 0.05, 0.1234, 1.3, true, 0, 0.1, std::nullopt},
        {"looping from mid-range", 0.05, 0.1234, 1.3, true, 0.02, 0, MiniDawSession::Range{0.61, 1.2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MiniDawClip clip = clipOf(file, c.start, c.duration);
        clip.sourceOffset = c.offset;
        clip.loop = c.loop;
        clip.fadeIn = c.fadeIn;
        clip.fadeOut = c.fadeOut;
        auto s = sessionWith(clip, 1.5);
        s.tracks[0].pan = -1;
        const auto got = bounced(s, c.range);
        const double from = c.range ? c.range->start : 0;
        const double period = std::max(kLength - c.offset, 0.02);
        // Negative when the range begins inside the clip: (0.05 - 0.61) × 48000 is about -26880,
        // so frame 0 then lies 0.56 s into the clip.
        const auto clipStart = std::floor((c.start - from) * kRate);
        std::size_t compared = 0;
        float worst = 0;
        for (std::size_t i = 0; i < got.frames(); ++i) {
            const double t = (double(i) - clipStart) / kRate;
            const double tl = c.loop ? std::fmod(std::max(t, 0.0), period) : t;
            const double at = tl + c.offset; // seconds into the file
            // Distance in seconds to the closest edge of the clip or of the file; a looping clip
            // adds the seam on both sides of each wrap. Frames within 2 ms of one are not
            // compared.
            double nearestCut = std::min({std::abs(t), std::abs(t - c.duration), std::abs(at), std::abs(at - kLength)});
            if (c.loop) nearestCut = std::min({nearestCut, tl, period - tl});
            if (nearestCut < 0.002) continue;
            const bool sounds = t > 0 && t < c.duration && at > 0 && at < kLength;
            // The tone follows the place in the file, but the fade takes t, the time since the
            // clip's start, so fades span the whole clip and do not restart with each loop pass.
            const double want =
                sounds ? 0.5 * std::sin(2 * std::numbers::pi * kHz * at) * minidaw::fadeGain(clip, t) : 0;
            worst = std::max(worst, std::abs(got.planes[0][i] - float(want)));
            ++compared;
        }
        // These two keep the comparison meaningful: enough frames must have been compared, and the
        // bounce must not be silent.
        EXPECT_GT(compared, got.frames() / 2);
        EXPECT_GT(peakOf(got.planes[0]), 0.4f);
        // The tone climbs at most 0.5 × 2π × 200 = 628 per second. Half a 96 kHz frame off costs
        // about 0.0033, a whole frame 0.0065, so a shift of one file frame fails.
        EXPECT_LT(worst, 0.006f);
    }
}

TEST_F(BounceContent, RenderedSpan) {
    auto s = sessionWith(clipOf(level("dc.wav", 3, 0.5f), 0, 3), 3);
    s.sampleRate = 0;
    struct Case {
        MiniDawSession::Range range;
        double start;
        std::int64_t frames;
    };
    // The first range is 480 frames long but is rendered as 2400, a minimum of 0.05 s. The second
    // has its start moved from -1 to 0, which leaves one second. The session rate of 0 falls back
    // to 48000.
    for (const Case c : {Case{{2.00, 2.01}, 2.0, 2400}, Case{{-1, 1}, 0, 48000}}) {
        const auto span = MiniDawBounce::renderSpan(s, c.range);
        EXPECT_EQ(span.sampleRate, 48000);
        EXPECT_EQ(span.start, c.start);
        EXPECT_EQ(span.frames, c.frames);
    }
    // The written file must agree with renderSpan, lengthened range included.
    const auto r = bounced(s, MiniDawSession::Range{2.00, 2.01});
    EXPECT_EQ(r.rate, 48000);
    EXPECT_EQ(r.frames(), 2400u);
}

} // namespace
} // namespace qv::bouncetest
