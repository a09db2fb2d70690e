// Metering and gain of captured buffers: float and 16-bit, planar, interleaved and mono, the stride of
// the meter scan, the clip rule, the copy made for writing and the smoothing of a gain change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/capture/RecorderSampleProcessor.h"
#include "platform/capture/SystemAudioCaptureWriter.h"
#include "RecorderTestSupport.h"

using namespace qv::recorder;
using namespace qv::capture;
namespace test = qv::test;
namespace rsp = qv::capture::RecorderSampleProcessor;

namespace {

// The third value matches the channel count of the test data. Planar stereo also uses 2 here,
// while each of its buffers says 1.
constexpr FormatInfo kStereoFloat{true, 32, 2};
constexpr FormatInfo kMonoFloat{true, 32, 1};

// The result points into the vector's own storage and holds no samples itself, so the vector must
// stay alive and must not reallocate while the buffer is in use. The size is in bytes: 960 floats
// give 3840. Pass 2 channels for interleaved stereo and 1 for mono or a single plane.
template <class T> SampleBuffer bufferOf(std::vector<T>& samples, std::uint32_t channels) {
    return {samples.data(), channels, std::uint32_t(samples.size() * sizeof(T))};
}

} // namespace

TEST(RecorderSampleProcessor, MeasuresLevelsPeaksAndClipsAsIfTheGainWereApplied) {
    struct Case {
        // Amplitude of the generated sine before gain; the last three fields are what the meter
        // should report after gain.
        const char* name;
        float peak;
        float gain;
        float level;
        float measuredPeak;
        bool clipped;
    };
    // The level is 2.5 times the RMS, capped at 1. A sine of 0.1 has an RMS of 0.0707 and so reads
    // 0.177, while full scale would read 1.77 and is capped. The peak has no cap: +24 dB is a
    // factor of about 15.85, so 0.25 reports about 3.96. Clipping needs a peak strictly above 1,
    // which is why 0.5 at gain 2.0 passes and at 2.0002 does not.
    const Case cases[] = {
        {"full-scale sine: level limited to 1", 1.0f, 1.0f, 1.0f, 1.0f, false},
        {"sine of 0.1: 2.5 x rms", 0.1f, 1.0f, 2.5f * 0.1f / std::sqrt(2.0f), 0.1f, false},
        {"+6 dB on 0.25", 0.25f, qv::test::dbToLinear(6), 2.5f * 0.25f * qv::test::dbToLinear(6) / std::sqrt(2.0f), 0.25f * qv::test::dbToLinear(6), false},
        {"exactly full scale after gain is not a clip", 0.5f, 2.0f, 1.0f, 1.0f, false},
        {"just above full scale clips", 0.5f, 2.0002f, 1.0f, 1.0001f, true},
        {"+24 dB on 0.25 clips, peak reported raw", 0.25f, qv::test::dbToLinear(24), 1.0f, 0.25f * qv::test::dbToLinear(24), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto samples = qv::test::sineFrames(4800, c.peak);
        SampleBuffer b = bufferOf(samples, 2);
        const auto a = rsp::measure({&b, 1}, kStereoFloat, c.gain);
        ASSERT_TRUE(a.has_value());
        EXPECT_NEAR(a->levelL, c.level, 0.01f);
        EXPECT_NEAR(a->levelR, c.level, 0.01f);
        EXPECT_NEAR(a->peakL, c.measuredPeak, 1e-4f);
        EXPECT_EQ(a->clipped, c.clipped);
    }
}

TEST(RecorderSampleProcessor, EdgeCasesOfTheBufferList) {
    // An empty list gives three different answers: no measurement, a default analysis from the
    // in-place gain, and no result for writing. Callers must not treat them alike.
    EXPECT_FALSE(rsp::measure({}, kStereoFloat, 1.0f).has_value());
    EXPECT_EQ(rsp::applyGainInPlace({}, kStereoFloat, 2.0f), Analysis{});
    SampleBufferCopy copy;
    EXPECT_FALSE(rsp::processForWrite({}, kStereoFloat, 2.0f, copy).has_value());

    // 24- and 32-bit integers: measured as silence, not scaled.
    std::vector<std::int32_t> wide(64, 1 << 20);
    SampleBuffer w = bufferOf(wide, 2);
    // The samples are non-zero, so the silent reading comes from the format and not from the data.
    // Both gain paths refuse these formats with an empty result.
    for (int bits : {24, 32}) {
        const FormatInfo f{false, bits, 2};
        EXPECT_EQ(rsp::measure({&w, 1}, f, 1.0f), Analysis{});
        EXPECT_FALSE(rsp::applyGainInPlace({&w, 1}, f, 2.0f).has_value());
        EXPECT_FALSE(rsp::processForWrite({&w, 1}, f, 2.0f, copy).has_value());
    }

    // Mono: one side measured, reported on both.
    auto mono = qv::test::sineFrames(480, 0.5f, 1);
    SampleBuffer m = bufferOf(mono, 1);
    const auto a = rsp::measure({&m, 1}, kMonoFloat, 1.0f);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->levelL, a->levelR);
    EXPECT_EQ(a->peakL, a->peakR);
    EXPECT_NEAR(a->peakL, 0.5f, 1e-5f);
}

TEST(RecorderSampleProcessor, InterleavedScanVisitsEveryFourthSampleOfTenThousand) {
    // 5000 frames: the left side visits 0, 4, 8, …, the right side 1, 5, 9, … (2048 visits at most).
    struct Case {
        std::size_t loudIndex;
        float left, right;
    };
    // Index 2 is a left sample and index 3 a right one, but both belong to frame 1, which the scan
    // steps over. Index 8400 lies inside the buffer and on the stride, yet after 2048 visits the
    // scan has ended at 8188, so it reads as silence too.
    for (const Case c : {Case{4, 0.9f, 0}, Case{2, 0, 0}, Case{5, 0, 0.9f}, Case{3, 0, 0}, Case{4 * 2100, 0, 0}}) {
        SCOPED_TRACE(c.loudIndex);
        std::vector<float> samples(10000, 0.0f);
        samples[c.loudIndex] = 0.9f;
        SampleBuffer b = bufferOf(samples, 2);
        const auto a = rsp::measure({&b, 1}, kStereoFloat, 1.0f);
        ASSERT_TRUE(a.has_value());
        EXPECT_FLOAT_EQ(a->peakL, c.left);
        EXPECT_FLOAT_EQ(a->peakR, c.right);
    }
}

TEST(RecorderSampleProcessor, SixteenBitGainClipsAndTruncates) {
    std::vector<std::int16_t> planeL{20000, -32768, 1000}, planeR{0, 0, 0};
    SampleBuffer planes[] = {bufferOf(planeL, 1), bufferOf(planeR, 1)};
    const auto a = rsp::applyGainInPlace(planes, {false, 16, 2}, 2.0f);
    ASSERT_TRUE(a.has_value());
    EXPECT_TRUE(a->clipped);
    // Samples are divided by 32768, scaled, limited to ±1 and multiplied by 32767. 20000 becomes
    // 1.22 and is limited to 32767; -32768 ends at -32767, not at the type's minimum; 1000 gives
    // 1999.94, which truncates to 1999.
    EXPECT_EQ(planeL, (std::vector<std::int16_t>{32767, -32767, 1999}));
    EXPECT_FLOAT_EQ(a->peakL, 1.0f);
    EXPECT_FLOAT_EQ(a->peakR, 0.0f);

    // Interleaved at 1.5: the copy holds the gain the meters show, the source is untouched.
    std::vector<std::int16_t> pairs{1000, -2000, 16384, 4};
    const auto original = pairs;
    SampleBuffer b = bufferOf(pairs, 2);
    SampleBufferCopy copy;
    const auto chosen = rsp::processForWrite({&b, 1}, {false, 16, 2}, 1.5f, copy);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_FALSE(chosen->isSource);
    EXPECT_EQ(pairs, original);
    const auto* scaled = static_cast<const std::int16_t*>(chosen->buffers[0].data);
    EXPECT_EQ(scaled[0], std::int16_t(1000 / 32768.0f * 1.5f * 32767.0f));
    // 16384 is 0.5, which becomes 0.75 and then 24575.25, stored as 24575.
    EXPECT_EQ(scaled[2], std::int16_t(16384 / 32768.0f * 1.5f * 32767.0f));
    const auto meters = rsp::measure({&b, 1}, {false, 16, 2}, 1.5f);
    ASSERT_TRUE(meters.has_value());
    EXPECT_NEAR(meters->peakL, chosen->analysis.peakL, 1e-4f);
}

TEST(RecorderSampleProcessor, WriteCopyOnlyAwayFromUnity) {
    auto samples = qv::test::sineFrames(480, 0.25f);
    SampleBuffer b = bufferOf(samples, 2);
    SampleBufferCopy copy;

    const auto near = rsp::processForWrite({&b, 1}, kStereoFloat, 1.0005f, copy);
    ASSERT_TRUE(near.has_value());
    // A gain within a small distance of 1 counts as unity and skips the copy; the limit lies
    // somewhere between 0.0005 and 0.002.
    EXPECT_TRUE(near->isSource);
    // The result refers to the caller's own buffer list, so that list must outlive it.
    EXPECT_EQ(near->buffers.data(), &b);

    const auto away = rsp::processForWrite({&b, 1}, kStereoFloat, 1.002f, copy);
    ASSERT_TRUE(away.has_value());
    EXPECT_FALSE(away->isSource);
    EXPECT_NE(away->buffers[0].data, b.data);

    // A buffer of no bytes cannot be copied.
    SampleBuffer withEmpty[] = {b, SampleBuffer{nullptr, 1, 0}};
    // One empty buffer fails the whole call, even though the first buffer is valid.
    EXPECT_FALSE(rsp::processForWrite(withEmpty, kStereoFloat, 2.0f, copy).has_value());

    // Three planar buffers: the third is copied unchanged.
    std::vector<float> l(8, 0.5f), r(8, 0.25f), extra(8, 0.75f);
    SampleBuffer three[] = {bufferOf(l, 1), bufferOf(r, 1), bufferOf(extra, 1)};
    const auto planar = rsp::processForWrite(three, kStereoFloat, 1.5f, copy);
    ASSERT_TRUE(planar.has_value());
    ASSERT_EQ(planar->buffers.size(), 3u);
    EXPECT_FLOAT_EQ(static_cast<const float*>(planar->buffers[0].data)[0], 0.75f);
    EXPECT_FLOAT_EQ(static_cast<const float*>(planar->buffers[1].data)[0], 0.375f);
    // With the gain applied this could not stay at 0.75, since 0.75 x 1.5 is 1.125.
    EXPECT_FLOAT_EQ(static_cast<const float*>(planar->buffers[2].data)[0], 0.75f);

    // An odd interleaved sample count leaves the trailing sample unscaled.
    std::vector<float> odd{0.1f, 0.2f, 0.3f};
    SampleBuffer o = bufferOf(odd, 2);
    // Only whole left and right pairs are scaled; three samples hold one pair.
    rsp::scaleFloatInterleaved(o, 2.0f);
    EXPECT_EQ(odd, (std::vector<float>{0.2f, 0.4f, 0.3f}));
}

TEST(RecorderSampleProcessor, GainInPlaceGivesTheExpectedPeakFromTheFirstFrameAndClipsAtPlus24) {
    auto samples = qv::test::sineFrames(48, 0.25f, 2); // one period: frame 12 is the crest
    SampleBuffer b = bufferOf(samples, 2);
    auto a = rsp::applyGainInPlace({&b, 1}, kStereoFloat, qv::test::dbToLinear(6));
    ASSERT_TRUE(a.has_value());
    EXPECT_NEAR(a->peakL, 0.49882f, 1e-5f);
    // Index 24 is the left sample of frame 12. 0.25 x 1.99526 is 0.49882, so the full gain is
    // already in force there; a ramp across the block would leave the crest lower.
    EXPECT_NEAR(samples[24], 0.49882f, 1e-5f);
    EXPECT_FALSE(a->clipped);

    auto loud = qv::test::sineFrames(48, 0.25f);
    SampleBuffer c = bufferOf(loud, 2);
    a = rsp::applyGainInPlace({&c, 1}, kStereoFloat, qv::test::dbToLinear(24));
    ASSERT_TRUE(a.has_value());
    EXPECT_TRUE(a->clipped);
    // Unlike the meter, which reports 3.96 for the same gain, the in-place path reports the peak
    // after limiting, matching the stored sample.
    EXPECT_FLOAT_EQ(a->peakL, 1.0f);
    EXPECT_FLOAT_EQ(loud[24], 1.0f);
}

TEST(RecorderSampleProcessor, GainStepIsSmoothedOverTwentyEightBlocks) {
    float g = 1.0f;
    std::vector<float> steps;
    // Each result feeds the next call. The cap of 40 ends the loop if the gain never lands exactly
    // on 2.0, and the count check below then fails.
    for (int i = 0; i < 40 && g != 2.0f; ++i) steps.push_back(g = SystemAudioCaptureWriter::smoothTowards(g, 2.0f));
    ASSERT_GE(steps.size(), 4u);
    // Every step covers a quarter of the remaining gap: 1 leaves 0.75, then 0.5625, and so on.
    EXPECT_FLOAT_EQ(steps[0], 1.25f);
    EXPECT_FLOAT_EQ(steps[1], 1.4375f);
    EXPECT_FLOAT_EQ(steps[2], 1.578125f);
    EXPECT_FLOAT_EQ(steps[3], 1.68359375f);
    // Quarter steps alone would still be about 0.0003 short after 28 calls. The gain snaps to the
    // target once the gap is small enough: about 0.00056 is still too wide, about 0.00042 is not.
    // Changing the step fraction or the snap distance changes this count.
    EXPECT_EQ(steps.size(), 28u);
    EXPECT_EQ(steps.back(), 2.0f);
}
