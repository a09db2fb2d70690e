// The pitch stage's resampler measured on its output: exactness at unity, tone level and purity,
// rejection of what would fold back when decimating, and where each input frame lands.
#include "FxSignals.h"
#include "SignalSource.h"
#include "platform/audio/SincResampler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>

using namespace qv::audio;
using namespace qv::test;

namespace {

constexpr int kMaxPull = 64;

// Renders `frames` frames of two channels in blocks cycling through `blocks`.
MultiSignal run(SincResampler& r, SignalSource& src, std::size_t frames, std::vector<int> blocks = {256}) {
    MultiSignal out(2, Signal(frames, 0.0f));
    std::size_t i = 0;
    for (std::size_t pos = 0; pos < frames; ++i) {
        const auto n = std::min<std::size_t>(std::size_t(blocks[i % blocks.size()]), frames - pos);
        float* ptr[2] = {out[0].data() + pos, out[1].data() + pos};
        r.render(ptr, static_cast<int>(n), src);
        pos += n;
    }
    return out;
}

struct SineFit {
    double amplitude;
    double residualDb; // what is left after the fitted tone, relative to it
};

SineFit fitSine(const Signal& s, double hz, std::size_t begin, std::size_t end) {
    double ps = 0, pc = 0;
    for (std::size_t n = begin; n < end; ++n) {
        const double w = 2 * std::numbers::pi * hz * double(n) / kRate;
        ps += s[n] * std::sin(w);
        pc += s[n] * std::cos(w);
    }
    const double a = 2 * ps / double(end - begin), b = 2 * pc / double(end - begin);
    double err = 0;
    for (std::size_t n = begin; n < end; ++n) {
        const double w = 2 * std::numbers::pi * hz * double(n) / kRate;
        const double e = s[n] - (a * std::sin(w) + b * std::cos(w));
        err += e * e;
    }
    const double amplitude = std::hypot(a, b);
    return {amplitude, toDb(std::sqrt(2 * err / double(end - begin)) / amplitude)};
}

} // namespace

TEST(SincResampler, UnitStepCopiesTheInputExactlyWhateverTheBlocks) {
    SincResampler r;
    r.prepare(2, kMaxPull, 4.0);
    const Signal in = noise(20000, 0.5f);
    SignalSource src(in, 0.5f);
    const MultiSignal out = run(r, src, in.size(), {1, 37, 256, 100, 64});
    EXPECT_EQ(0, std::memcmp(out[0].data(), in.data(), in.size() * sizeof(float)));
    EXPECT_FLOAT_EQ(out[1][1234], 0.5f * in[1234]);
    EXPECT_LE(src.maxPull(), kMaxPull);
}

// Steps between the table grid's (1.5, 3.3) read a slightly wider kernel: the top of the band stays.
TEST(SincResampler, TonesComeOutShiftedByTheStepAtTheirLevelAndClean) {
    for (double step : {0.5, 0.891, 1.122, 1.5, 2.0, 3.3, 4.0}) {
        // A low tone and one near the top of what survives the step (about 19.5 kHz of output).
        for (double outHz : {997.0, 19500.0 * std::min(1.0, step)}) {
            SCOPED_TRACE(testing::Message() << "step " << step << " output tone " << outHz);
            SincResampler r;
            r.prepare(2, kMaxPull, 4.0);
            r.setStep(step);
            SignalSource src(sine(outHz / step, static_cast<std::size_t>(4 * kRate / std::min(step, 1.0)), 0.5f), 0.5f);
            const MultiSignal out = run(r, src, 24000, {256, 13});
            const SineFit fit = fitSine(out[0], outHz, 2000, 24000);
            EXPECT_NEAR(toDb(fit.amplitude / 0.5), 0.0, 0.1);
            EXPECT_LT(fit.residualDb, -70.0);
            EXPECT_NEAR(fitSine(out[1], outHz, 2000, 24000).amplitude, 0.25, 0.005);
            EXPECT_LE(src.maxPull(), kMaxPull);
        }
    }
}

// Raising the pitch reads the input faster; a tone that would land above the output's Nyquist
// frequency must vanish rather than fold back into the audible band.
TEST(SincResampler, DecimatingRemovesWhatWouldFoldBack) {
    for (double step : {1.122, 1.5, 2.0, 3.3, 4.0}) {
        const double edge = 24000.0 / step; // input frequency that lands on the output's Nyquist
        for (double inHz : {edge * 1.02, (edge + 24000.0) / 2, 23900.0}) {
            SCOPED_TRACE(testing::Message() << "step " << step << " input tone " << inHz);
            SincResampler r;
            r.prepare(2, kMaxPull, 4.0);
            r.setStep(step);
            SignalSource src(sine(inHz, static_cast<std::size_t>(2 * step * kRate), 0.5f));
            const MultiSignal out = run(r, src, 24000);
            EXPECT_LT(toDb(rms(out[0], 2000, 24000) * std::sqrt(2.0) / 0.5), -75.0);
        }
    }
}

// Output frame k is input frame k x step from the start, with no delay, and the position carries on
// through a step change.
TEST(SincResampler, EachInputFrameLandsAtItsPositionOverTheStep) {
    auto peakOf = [](const Signal& s) {
        return std::size_t(
            std::max_element(s.begin(), s.end(), [](float a, float b) { return std::abs(a) < std::abs(b); }) -
            s.begin());
    };
    struct Case {
        double firstStep, secondStep;
        std::size_t impulseAt, expectAt;
    };
    // The step changes after 400 output frames, which read 400 x firstStep input frames.
    const Case cases[] = {
        {0.5, 0.5, 1000, 2000},
        {2.0, 2.0, 1000, 500},
        {1.25, 1.25, 1000, 800},
        {0.5, 2.0, 1000, 400 + (1000 - 200) / 2},
        {2.0, 0.5, 1000, 400 + (1000 - 800) * 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "steps " << c.firstStep << " then " << c.secondStep);
        SincResampler r;
        r.prepare(2, kMaxPull, 4.0);
        r.setStep(c.firstStep);
        Signal in(4000, 0.0f);
        in[c.impulseAt] = 1.0f;
        SignalSource src(in);
        MultiSignal first = run(r, src, 400, {100});
        r.setStep(c.secondStep);
        const MultiSignal second = run(r, src, 2000, {100});
        Signal out = first[0];
        out.insert(out.end(), second[0].begin(), second[0].end());
        const std::size_t at = peakOf(out);
        EXPECT_EQ(at, c.expectAt);
        // The kernel is centred: its neighbours on either side match.
        EXPECT_NEAR(out[at - 1], out[at + 1], 1e-4);
        EXPECT_NEAR(out[at - 3], out[at + 3], 1e-4);
    }
}
