// Time-pitch measured on its output: onset positions, frequency, level and length.
#include "FxSignals.h"
#include "SignalSource.h"
#include "platform/audio/OfflineStretch.h"
#include "platform/audio/TimePitch.h"
#include "platform/audio/TimePitchStream.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qv::audio;
using namespace qv::test;

namespace {

struct Rendered {
    MultiSignal out;
    std::size_t pulled;
    int maxPull;
};

Rendered render(TimePitch& tp, const Signal& input, double outSeconds, int channels = 2, int block = 256,
                int maxFrames = 256) {
    tp.prepare(kRate, maxFrames, channels);
    SignalSource src(input);
    const auto frames = static_cast<std::size_t>(outSeconds * kRate);
    MultiSignal out(static_cast<std::size_t>(channels), Signal(frames, 0.0f));
    std::vector<float*> ptr(out.size());
    for (std::size_t pos = 0; pos < frames; pos += std::size_t(block)) {
        const int n = static_cast<int>(std::min<std::size_t>(std::size_t(block), frames - pos));
        for (std::size_t c = 0; c < out.size(); ++c)
            ptr[c] = out[c].data() + pos;
        tp.render(ptr.data(), channels, n, src);
    }
    return {std::move(out), src.pulled(), src.maxPull()};
}

const std::vector<double> kBurstStarts = {0.2, 1.2, 2.2, 3.2};
constexpr double kBurstSeconds = 0.3;

} // namespace

TEST(TimePitch, RateScalesOnsetPositionsAndPitchScalesFrequency) {
    struct Case {
        float rate, cents, toneHz;
        double expectHz;
        double onsetTolerance; // seconds; two octaves down the stretcher's long frames smear attacks
    };
    const Case cases[] = {
        {2.0f, 0, 500, 500, 0.012},
        {0.5f, 0, 500, 500, 0.012},
        {1.0f, 1200, 500, 1000, 0.012},
        {1.0f, 200, 500, 500 * std::exp2(2.0 / 12.0), 0.012},
        {1.0f, -1200, 800, 400, 0.012},
        {1.25f, 700, 400, 400 * std::exp2(7.0 / 12.0), 0.012},
        {0.75f, -2400, 1600, 400, 0.03},
        {1.0f, 0, 500, 500, 0.012},
        // Beyond the stretcher's range the tape path plays: duration right, pitch follows the speed.
        {8.0f, 0, 100, 800, 0.002},
        {0.125f, 1200, 2000, 250, 0.002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " cents " << c.cents);
        TimePitch tp;
        tp.setRate(c.rate);
        tp.setPitch(c.cents);
        const Signal in = bursts(c.toneHz, kBurstStarts, kBurstSeconds, 4.0);
        const double outSeconds = 3.6 / c.rate;
        const Rendered r = render(tp, in, std::min(outSeconds, 30.0));
        const Signal& left = r.out[0];
        const auto found = onsets(left, 0.05, 0.1 / c.rate);
        std::vector<double> expected;
        for (double t : kBurstStarts) {
            if (t / c.rate < double(left.size()) / kRate - 0.01) expected.push_back(t / c.rate);
        }
        ASSERT_EQ(found.size(), expected.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_NEAR(found[i], expected[i], c.onsetTolerance) << "onset " << i;
        }
        // Middle of the second burst: frequency, and level kept within a few dB.
        const double mid = (kBurstStarts[1] + kBurstSeconds / 2) / c.rate;
        const double half = kBurstSeconds / 4 / c.rate;
        const auto b = static_cast<std::size_t>((mid - half) * kRate);
        const auto e = static_cast<std::size_t>((mid + half) * kRate);
        EXPECT_NEAR(zeroCrossingHz(left, b, e), c.expectHz, c.expectHz * 0.01);
        EXPECT_NEAR(toDb(rms(left, b, e) / (0.25 / std::sqrt(2.0))), 0.0, 3.0);
        // Both channels carry the same material.
        EXPECT_NEAR(rms(r.out[1], b, e), rms(left, b, e), 0.01);
        // Input consumed follows the rate (plus at most the stretcher's lead), in pieces of at most
        // the prepared block.
        const double consumed = double(r.pulled) / kRate;
        EXPECT_GE(consumed, double(left.size()) / kRate * c.rate - 0.01);
        EXPECT_LE(consumed, double(left.size()) / kRate * c.rate + 0.25);
        EXPECT_LE(r.maxPull, 256);
    }
}

// An octave up moves a 15 kHz tone past the output's Nyquist frequency: it must go, not come back
// folded down into the audible band.
TEST(TimePitch, PitchingUpDropsWhatWouldPassNyquist) {
    for (float rate : {1.0f, 0.5f, 2.0f}) {
        SCOPED_TRACE(testing::Message() << "rate " << rate);
        TimePitch tp;
        tp.setRate(rate);
        tp.setPitch(1200);
        const Rendered r = render(tp, sine(15000, static_cast<std::size_t>(6 * kRate)), 2.0);
        const auto b = static_cast<std::size_t>(0.5 * kRate), e = static_cast<std::size_t>(2 * kRate);
        EXPECT_LT(toDb(rms(r.out[0], b, e) / (0.25 / std::sqrt(2.0))), -60.0);
    }
}

// A bypassed stage, and one at rate 1 with no pitch shift, pass the input through as it is: no stretcher
// runs for them.
TEST(TimePitch, BypassAndANeutralSettingPassTheInputThroughWithoutDelay) {
    struct Case {
        const char* name;
        float rate, cents;
        bool bypass;
    };
    for (const Case& c : {Case{"bypassed", 2.0f, 500, true}, Case{"neutral", 1.0f, 0, false}}) {
        SCOPED_TRACE(c.name);
        TimePitch tp;
        tp.setRate(c.rate);
        tp.setPitch(c.cents);
        tp.setBypass(c.bypass);
        const Signal in = noise(48000, 0.5f);
        const std::uint64_t starts = TimePitch::stretcherStarts();
        const Rendered r = render(tp, in, 1.0, 2, 100, 128);
        EXPECT_EQ(r.pulled, in.size());
        EXPECT_EQ(0, std::memcmp(r.out[0].data(), in.data(), in.size() * sizeof(float)));
        EXPECT_EQ(0, std::memcmp(r.out[1].data(), in.data(), in.size() * sizeof(float)));
        EXPECT_EQ(TimePitch::stretcherStarts(), starts);
    }
}

TEST(TimePitch, ChangesWhileRunningTakeEffectAndLiftingBypassRealigns) {
    TimePitch tp;
    tp.prepare(kRate, 256, 1);
    SignalSource src(sine(500, static_cast<std::size_t>(20 * kRate)));
    Signal out(static_cast<std::size_t>(6 * kRate));
    auto run = [&](std::size_t from, std::size_t to) {
        for (std::size_t pos = from; pos < to; pos += 256) {
            float* p = out.data() + pos;
            tp.render(&p, 1, static_cast<int>(std::min<std::size_t>(256, to - pos)), src);
        }
    };
    const auto second = static_cast<std::size_t>(kRate);
    run(0, 2 * second);
    tp.setPitch(1200);
    run(2 * second, 4 * second);
    tp.setBypass(true);
    const std::size_t pulledAtBypass = src.pulled();
    run(4 * second, 5 * second);
    EXPECT_EQ(src.pulled() - pulledAtBypass, second);
    tp.setBypass(false);
    tp.setPitch(-1200);
    run(5 * second, 6 * second);
    EXPECT_NEAR(zeroCrossingHz(out, second, 2 * second), 500, 5);
    EXPECT_NEAR(zeroCrossingHz(out, 3 * second, 4 * second), 1000, 10);
    EXPECT_NEAR(zeroCrossingHz(out, 4 * second, 5 * second), 500, 5);
    EXPECT_NEAR(zeroCrossingHz(out, 5 * second + 12000, 6 * second), 250, 2.5);
}

TEST(TimePitch, ChannelCountsOtherThanPreparedAreSafe) {
    TimePitch tp;
    tp.setRate(1.5f);
    tp.prepare(kRate, 256, 1);
    SignalSource src(sine(500, 48000));
    Signal a(256, 1.0f), b(256, 1.0f), c(256, 1.0f);
    float* three[] = {a.data(), b.data(), c.data()};
    for (int i = 0; i < 40; ++i)
        tp.render(three, 3, 256, src);
    EXPECT_GT(rms(a, 0, 256), 0.1);
    EXPECT_EQ(rms(b, 0, 256), 0.0); // channels the stage was not prepared for get silence
    EXPECT_EQ(rms(c, 0, 256), 0.0);
}

// The graph may stop calling render while the stage is bypassed, pulling past it instead; lifting the
// bypass must not replay what the stretcher held from before.
TEST(TimePitch, LiftingABypassTheHostSkippedStartsAfresh) {
    TimePitch tp;
    tp.setPitch(1200);
    tp.prepare(kRate, 256, 1);
    Signal toneThenSilence = sine(500, static_cast<std::size_t>(kRate));
    toneThenSilence.resize(static_cast<std::size_t>(4 * kRate), 0.0f);
    SignalSource src(toneThenSilence);
    Signal out(256);
    float* p = out.data();
    for (int i = 0; i < 100; ++i)
        tp.render(&p, 1, 256, src); // half a second of tone, shifted
    EXPECT_GT(rms(out, 0, 256), 0.1);
    VariableRateProcessor& hosted = tp; // the graph's node switches bypass through its processor
    hosted.setBypass(true);
    for (int i = 0; i < 400; ++i)
        src.pull(&p, 1, 256); // the host pulls past the stage: the tone ends meanwhile
    hosted.setBypass(false);
    Signal after(static_cast<std::size_t>(kRate / 2));
    for (std::size_t pos = 0; pos < after.size(); pos += 256) {
        float* q = after.data() + pos;
        tp.render(&q, 1, static_cast<int>(std::min<std::size_t>(256, after.size() - pos)), src);
    }
    EXPECT_LT(rms(after, 0, after.size()), 1e-4);
}

// A glide moves the pitch every block. The tone follows the pitch as it goes, and on the way up what
// passes the output's Nyquist frequency goes rather than folding back.
TEST(TimePitch, AGlideFollowsThePitchAndFoldsNothingBack) {
    constexpr std::size_t kBlock = 256;
    const std::size_t frames = static_cast<std::size_t>(4 * kRate);
    auto glide = [&](double hz, double fromCents, double toCents) {
        TimePitch tp;
        tp.prepare(kRate, kBlock, 1);
        SignalSource src(sine(hz, 2 * frames));
        Signal out(frames);
        for (std::size_t pos = 0; pos < frames; pos += kBlock) {
            tp.setPitch(float(fromCents + (toCents - fromCents) * double(pos) / double(frames)));
            float* p = out.data() + pos;
            tp.render(&p, 1, static_cast<int>(kBlock), src);
        }
        return out;
    };
    // Two octaves down to two up: half a second around each whole second, where the pitch has moved 600
    // cents a second (the stretcher's delay lags it by a few cents).
    const Signal tone = glide(500, -1200, 1200);
    for (double t : {1.0, 2.0, 3.0}) {
        const double cents = -1200 + 2400 * t / 4;
        const auto b = static_cast<std::size_t>((t - 0.05) * kRate), e = static_cast<std::size_t>((t + 0.05) * kRate);
        EXPECT_NEAR(zeroCrossingHz(tone, b, e), 500 * std::exp2(cents / 1200), 500 * std::exp2(cents / 1200) * 0.03)
            << "at " << t << " s";
    }
    // 9 kHz pitched up past 1700 cents lands above 24 kHz: the last second (2250 cents and up) is quiet.
    const Signal high = glide(9000, 0, 2400);
    EXPECT_GT(rms(high, 0, static_cast<std::size_t>(kRate)), 0.1);
    EXPECT_LT(toDb(rms(high, 3 * static_cast<std::size_t>(kRate), frames) / (0.25 / std::sqrt(2.0))), -60.0);
}

namespace {

std::shared_ptr<PcmBuffer> stereoBuffer(const Signal& left, const Signal& right) {
    auto b = PcmBuffer::make(AudioFormat::standard(kRate, 2), std::uint32_t(left.size()));
    std::copy(left.begin(), left.end(), b->floatChannelData()[0]);
    std::copy(right.begin(), right.end(), b->floatChannelData()[1]);
    b->setFrameLength(std::uint32_t(left.size()));
    return b;
}

Signal plane(const PcmBuffer& b, int c) {
    return Signal(b.floatChannelData()[c], b.floatChannelData()[c] + b.frameLength());
}

/// Everything a stream gives, read as a player would, the producer filling before each block.
MultiSignal drain(TimePitchStream& s, std::size_t most) {
    MultiSignal out(std::size_t(s.channelCount()));
    while (!s.drained() && out[0].size() < most) {
        s.fill();
        const std::int64_t n = std::min<std::int64_t>(s.readable(), 256);
        for (int c = 0; c < s.channelCount(); ++c)
            for (std::int64_t i = 0; i < n; ++i)
                out[std::size_t(c)].push_back(s.plane(c)[(s.readPosition() + i) & s.mask()]);
        s.consume(n);
        if (n == 0 && !s.fullyRead()) break; // a stall: the test fails on the length
    }
    return out;
}

/// The real-time form over a whole signal, as the stage runs in a voice.
Signal realTime(const Signal& in, float rate, float cents, std::size_t frames) {
    TimePitch tp;
    tp.setRate(rate);
    tp.setPitch(cents);
    return render(tp, in, double(frames) / kRate, 1).out[0];
}

float peakOf(const Signal& s, std::size_t from) {
    float p = 0;
    for (std::size_t i = from; i < s.size(); ++i)
        p = std::max(p, std::fabs(s[i]));
    return p;
}

/// The shortest 5 ms stretch of [begin, end) against the level over it: a gap shows as a deep dip.
double deepestDipDb(const Signal& s, std::size_t begin, std::size_t end) {
    const std::size_t win = std::size_t(0.005 * kRate);
    const double level = rms(s, begin, end);
    double least = 1e9;
    for (std::size_t n = begin; n + win <= end; n += win / 2)
        least = std::min(least, rms(s, n, n + win));
    return toDb(least / level);
}

} // namespace

// Pads with a fixed rate and pitch are rendered whole ahead of playback in the library's offline mode;
// what they sound like must be what the real-time form sounds like: the same level, the same pitch and
// no gap, over the whole length the rate gives.
TEST(TimePitchAhead, TheOfflineRenderMatchesTheRealTimeFormInLevelAndPitchWithoutAGap) {
    struct Case {
        float rate, cents;
        double toneHz;
    };
    for (const Case c : {Case{0.8f, 300, 440}, Case{1.25f, -500, 660}, Case{0.5f, 1200, 300}, Case{2.0f, 0, 1000},
                         Case{1.0f, -1200, 880}}) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " cents " << c.cents);
        const Signal in = sine(c.toneHz, std::size_t(1.5 * kRate));
        const auto offline = OfflineStretch::render(stereoBuffer(in, in), c.rate, c.cents);
        ASSERT_TRUE(offline);
        // The length the rate gives, then the decay of the tone's end, short and never ending on a cut.
        const std::size_t expected = std::size_t(std::llround(double(in.size()) / c.rate));
        EXPECT_GE(offline->frameLength(), expected);
        EXPECT_LE(offline->frameLength(), expected + std::size_t(OfflineStretch::kTailSeconds / c.rate * kRate));
        EXPECT_LT(peakOf(plane(*offline, 0), offline->frameLength() - 48), 1e-3);
        const Signal ahead = plane(*offline, 0);
        const Signal live = realTime(in, c.rate, c.cents, expected);
        // The steady middle: away from the start, where the real-time form's window fills, and the end.
        const std::size_t b = std::size_t(0.3 * kRate), e = expected - std::size_t(0.3 * kRate);
        const double wantHz = c.toneHz * std::exp2(c.cents / 1200.0);
        EXPECT_NEAR(1200 * std::log2(zeroCrossingHz(ahead, b, e) / wantHz), 0.0, 1.0) << "cents off, offline";
        EXPECT_NEAR(1200 * std::log2(zeroCrossingHz(live, b, e) / wantHz), 0.0, 1.0) << "cents off, real time";
        EXPECT_NEAR(toDb(rms(ahead, b, e) / rms(live, b, e)), 0.0, 0.1) << "level against the real-time form";
        EXPECT_NEAR(toDb(rms(ahead, b, e) / (0.25 / std::sqrt(2.0))), 0.0, 0.5) << "level against the input";
        EXPECT_GT(deepestDipDb(ahead, std::size_t(0.02 * kRate), expected - std::size_t(0.02 * kRate)), -1.0);
        EXPECT_NEAR(rms(plane(*offline, 1), b, e), rms(ahead, b, e), 1e-3);
    }
}

TEST(TimePitchAhead, TheOfflineRenderIsTheSameInStepsAsAtOnce) {
    const Signal in = noise(std::size_t(1.5 * kRate), 0.3f);
    auto source = stereoBuffer(in, noise(in.size(), 0.3f, 11));
    const auto whole = OfflineStretch::render(source, 0.8f, 300);
    OfflineStretch stepped(source, 0.8f, 300);
    int steps = 0;
    while (!stepped.step(5000))
        ++steps;
    EXPECT_GT(steps, 10);
    ASSERT_TRUE(whole && stepped.result());
    ASSERT_EQ(stepped.result()->frameLength(), whole->frameLength());
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(0, std::memcmp(stepped.result()->floatChannelData()[c], whole->floatChannelData()[c],
                                 sizeof(float) * whole->frameLength()));
}

// A stream shifts its range from where it is told to begin, the same as the stage does when it runs in a
// voice, and ends after what is left of the range at its rate; a loop goes round the range again.
TEST(TimePitchAhead, AStreamShiftsItsRangeFromItsOffsetAsTheStageDoes) {
    const Signal tone = sine(500, std::size_t(4 * kRate));
    auto buffer = stereoBuffer(tone, tone);
    // Frames [48000, 144000) of the buffer, from 24000 frames in, at 0.8 and +3 semitones.
    TimePitchStream::Source source{buffer, nullptr, 48000, 96000, false, 24000};
    auto stream = TimePitchStream::make(source, 0.8f, 300, kRate);
    ASSERT_TRUE(stream);
    ASSERT_TRUE(stream->length());
    EXPECT_EQ(*stream->length(), std::llround(72000 / 0.8));
    const MultiSignal out = drain(*stream, 400000);
    ASSERT_GE(out[0].size(), std::size_t(*stream->length()));
    EXPECT_LE(out[0].size(), std::size_t(*stream->length() + TimePitchStream::kMaxTailSeconds * kRate));
    EXPECT_LT(peakOf(out[0], out[0].size() - 48), 1e-3) << "the decay after the range ends in silence";
    const Signal live = realTime(Signal(tone.begin() + 72000, tone.begin() + 144000), 0.8f, 300, out[0].size());
    const std::size_t b = 9600, e = out[0].size() - 9600;
    EXPECT_NEAR(zeroCrossingHz(out[0], b, e), 500 * std::exp2(0.25), 0.3);
    EXPECT_NEAR(toDb(rms(out[0], b, e) / rms(live, b, e)), 0.0, 0.1);
    EXPECT_NEAR(rms(out[1], b, e), rms(out[0], b, e), 1e-4);

    // At rate 1 without a shift the frames are copied as they are, round the loop.
    Signal counting(1000);
    for (std::size_t i = 0; i < counting.size(); ++i)
        counting[i] = float(i + 1) / 1000.0f;
    auto copy = TimePitchStream::make({stereoBuffer(counting, counting), nullptr, 100, 500, true, 450}, 1.0f, 0, kRate);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->length());
    const MultiSignal looped = drain(*copy, 2000);
    ASSERT_GE(looped[0].size(), 2000u);
    for (std::size_t i = 0; i < 2000; ++i)
        ASSERT_EQ(looped[0][i], counting[100 + (450 + i) % 500]) << "frame " << i;
}
