/*
 * Checks a real-time stereo imaging processor: exact pass-through, inter-channel delay, channel
 * mixing, filters, reset, and setting changes made while another thread renders. Cases that need
 * no earlier state go through processed(), which builds a new processor, sets rate and settings,
 * and feeds it a buffer in blocks. Empty delay rings and filters at the start let expected values
 * be computed from the first sample. Tests about state that outlives a call keep their own
 * processor and call process() on it directly.
 */
#include "Signals.h"
#include "engine/dsp/MiniDawRealtimeImaging.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numbers>
#include <thread>

using namespace qv;

namespace {

constexpr double kImagingRate = 48000;

struct Pair {
    std::vector<float> l, r;
};

/// Distinct, exactly representable channels: left counts up, right counts down.
Pair ramps(std::size_t n) {
    // No sample is zero, so a zero in the output can only come from the processor. Dividing by
    // powers of two keeps the values exact and lets the tests compare with ==.
    Pair p{std::vector<float>(n), std::vector<float>(n)};
    for (std::size_t i = 0; i < n; ++i) {
        p.l[i] = static_cast<float>(i + 1) / 16384.0f;
        p.r[i] = -static_cast<float>(i + 1) / 32768.0f;
    }
    return p;
}

// The pair is taken by value because process() works in place; the caller's input stays intact.
// The last block may be short: 10000 frames give 39 blocks of 256 and one of 16.
Pair processed(const MiniDawImaging& im, Pair in, double rate = kImagingRate) {
    MiniDawRealtimeImaging p;
    p.setSampleRate(rate);
    p.setImaging(im);
    for (std::size_t i = 0; i < in.l.size(); i += 256) {
        const int n = static_cast<int>(std::min<std::size_t>(256, in.l.size() - i));
        p.process(in.l.data() + i, in.r.data() + i, n);
    }
    return in;
}

/// The first frame at which a channel carries its input's first (non-zero) sample.
std::size_t lag(const std::vector<float>& out, float first) {
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] == first) return i;
    // No real lag equals SIZE_MAX, so a sample that never appears fails the comparison instead of
    // passing as a lag of 0.
    return SIZE_MAX;
}

} // namespace

TEST(RealtimeImaging, NeutralSettingsLeaveSamplesAndRingsUntouched) {
    MiniDawRealtimeImaging p;
    p.setSampleRate(kImagingRate);
    auto in = ramps(1024);
    auto out = in;
    p.process(out.l.data(), out.r.data(), 1024);
    EXPECT_EQ(out.l, in.l);
    EXPECT_EQ(out.r, in.r);

    // Had the neutral block been written into the rings, a delay switched on now would replay it.
    MiniDawImaging im;
    im.delayMs = 1; // 48 samples
    p.setImaging(im);
    std::vector<float> l(64, 1.0f), r(64, 1.0f);
    p.process(l.data(), r.data(), 64);
    // Frames 0 to 47 come out of the right ring, which must still hold zeros; frame 48 is the
    // first input sample of this block.
    EXPECT_EQ(test::peakOf(r, 0, 48), 0.0f);
    EXPECT_EQ(r[48], 1.0f);
}

// A positive delay holds back the right channel and a negative one the left. 200 ms at 48 kHz
// would be 9600 frames and is cut to 8191. 0.04 ms would be 1.92 frames, yet the expected lag is
// 0, so rounding alone does not decide whether a delay counts.
TEST(RealtimeImaging, InterChannelDelayIsRoundedAndBoundedByTheRing) {
    const struct {
        double delayMs, rate;
        std::size_t left, right; // lag of each channel in frames
    } cases[] = {
        {10, 48000, 0, 480},  {-10, 48000, 480, 0}, {200, 48000, 0, 8191},
        {0.04, 48000, 0, 0},  {0.06, 8000, 0, 0}, // 0.48 samples: nothing is delayed, the other stages still run
        {0.5, 47000, 0, 24},                      // 23.5 samples: halves round away from zero
        {-0.5, 47000, 24, 0},
    };
    for (const auto& c : cases) {
        MiniDawImaging im;
        im.delayMs = c.delayMs;
        im.gainL = 2; // keeps the stage running where the delay alone would not
        // 10000 frames outlast the longest lag, 8191, so the first sample still comes out.
        const auto out = processed(im, ramps(10000), c.rate);
        EXPECT_EQ(lag(out.l, 2.0f / 16384), c.left) << c.delayMs;
        EXPECT_EQ(lag(out.r, -1.0f / 32768), c.right) << c.delayMs;
    }
}

TEST(RealtimeImaging, ChannelModesWidthGainsMuteAndPhase) {
    const float L = 0.6f, R = 0.2f;
    auto setup = [](auto f) {
        MiniDawImaging im;
        f(im);
        return im;
    };
    const struct {
        const char* name;
        MiniDawImaging im;
        float outL, outR;
    } cases[] = {
        {"monoSum", setup([](auto& i) { i.channelMode = ChannelMode::monoSum; }), 0.4f, 0.4f},
        {"monoLeft", setup([](auto& i) { i.channelMode = ChannelMode::monoLeft; }), L, L},
        {"monoRight", setup([](auto& i) { i.channelMode = ChannelMode::monoRight; }), R, R},
        {"swap", setup([](auto& i) { i.channelMode = ChannelMode::swap; }), R, L},
        {"monoRight width 2", setup([](auto& i) { i.channelMode = ChannelMode::monoRight, i.width = 2; }), R, R},
        {"width 0", setup([](auto& i) { i.width = 0; }), 0.4f, 0.4f},
        {"width 2", setup([](auto& i) { i.width = 2; }), 0.8f, 0.0f},
        {"width 5 acts as 2", setup([](auto& i) { i.width = 5; }), 0.8f, 0.0f},
        {"gainL 3 acts as 2", setup([](auto& i) { i.gainL = 3; }), 2 * L, R},
        {"gainL -1 acts as 0", setup([](auto& i) { i.gainL = -1; }), 0, R},
        {"muteR beats its gain", setup([](auto& i) { i.muteR = true, i.gainR = 1.5; }), L, 0},
        {"phase L", setup([](auto& i) { i.invertPhaseL = true; }), -L, R},
        {"phase R with gain", setup([](auto& i) { i.invertPhaseR = true, i.gainR = 0.5; }), L, -0.1f},
    };
    for (const auto& c : cases) {
        const auto out = processed(c.im, Pair{{L, L}, {R, R}});
        EXPECT_NEAR(out.l[1], c.outL, 1e-6) << c.name;
        EXPECT_NEAR(out.r[1], c.outR, 1e-6) << c.name;
    }
}

TEST(RealtimeImaging, FiltersFollowTheirCornersAndCarryStateAcrossBlocks) {
    const double dt = 1.0 / kImagingRate;
    auto firstOut = [](const MiniDawImaging& im) { return processed(im, Pair{{1.0f, 1.0f}, {1.0f, 1.0f}}).l[0]; };

    MiniDawImaging hpf20;
    hpf20.hpfHz = 20;
    // A high-pass corner of 20 Hz counts as off, so this setting alone asks for no processing.
    EXPECT_FALSE(hpf20.needsProcess());

    MiniDawImaging lpf10; // below 20 Hz the corner is 20 Hz
    lpf10.lpfHz = 10;
    const double rc20 = 1.0 / (2 * std::numbers::pi * 20);
    // From a zero state, a one-pole low-pass answers a first input of 1 with its coefficient, here
    // about 0.00261. An unclamped 10 Hz corner would give about half that.
    EXPECT_NEAR(firstOut(lpf10), dt / (rc20 + dt), 1e-7);

    // A 15 Hz one-pole DC blocker: a constant decays by 1/e in one time constant (RC = 10.61 ms).
    MiniDawImaging dc;
    dc.dcRemove = true;
    const auto out = processed(dc, Pair{std::vector<float>(4800, 0.5f), std::vector<float>(4800, 0.5f)});
    const double rc15 = 1.0 / (2 * std::numbers::pi * 15);
    // 0.01061 s at 48 kHz is frame 509. The 4800 frames span over nine time constants, which
    // leaves less than a thousandth of the constant at the end.
    const auto tau = static_cast<std::size_t>(rc15 * kImagingRate);
    EXPECT_NEAR(out.l[tau] / 0.5, std::exp(-1.0), 0.01);
    EXPECT_LT(std::abs(out.l.back()), 0.5f * 1e-3f);

    // 256-frame blocks and one long block give the same output: the state carries over.
    MiniDawImaging both;
    both.hpfHz = 200;
    both.lpfHz = 2000;
    auto in = test::sine(1000, kImagingRate, 2048);
    auto blocked = processed(both, Pair{in, in});
    MiniDawRealtimeImaging p;
    // No rate is set here, so the exact match below also relies on the processor's initial rate
    // being equal to kImagingRate.
    p.setImaging(both);
    auto whole = Pair{in, in};
    p.process(whole.l.data(), whole.r.data(), 2048);
    EXPECT_EQ(blocked.l, whole.l);
}

TEST(RealtimeImaging, ResetClearsDelayAndFilterState) {
    MiniDawRealtimeImaging p;
    MiniDawImaging im;
    im.delayMs = 1;
    im.lpfHz = 100;
    p.setImaging(im);
    std::vector<float> l(256, 1.0f), r(256, 1.0f);
    p.process(l.data(), r.data(), 256);
    p.reset();
    // With silence going in, any non-zero output would be left over from the ones held in the ring
    // or the low-pass.
    l.assign(256, 0.0f);
    r.assign(256, 0.0f);
    p.process(l.data(), r.data(), 256);
    EXPECT_EQ(test::peakOf(l), 0.0f);
    EXPECT_EQ(test::peakOf(r), 0.0f);
}

TEST(RealtimeImaging, SettingChangesWhileRenderingNeverDisturbTheBlock) {
    MiniDawRealtimeImaging p;
    std::atomic<bool> stop{false}, bad{false};
    std::atomic<long> blocks{0};
    std::thread render([&] {
        std::vector<float> l(256), r(256);
        while (!stop.load()) {
            std::fill(l.begin(), l.end(), 0.5f);
            std::fill(r.begin(), r.end(), -0.5f);
            p.process(l.data(), r.data(), 256);
            for (std::size_t i = 0; i < l.size(); ++i)
                if (!std::isfinite(l[i]) || std::abs(l[i]) > 2.0f || std::abs(r[i]) > 2.0f) bad = true;
            blocks.fetch_add(1);
        }
    });
    const double rates[] = {44100, 96000, 1, 192000};
    for (int i = 0; i < 400; ++i) {
        MiniDawImaging im;
        im.delayMs = (i % 2 ? 1 : -1) * (i % 170);
        im.width = (i % 5) * 0.5;
        im.hpfHz = i % 3 ? 0 : 80;
        p.setImaging(im);
        p.setSampleRate(rates[i % 4]);
        if (i % 9 == 0) p.reset();
        // The first new count may belong to a block already under way; the second shows that a
        // whole block began and ended after this point. Without the wait the loop could finish
        // before the render thread had done any work.
        const long seen = blocks.load();
        while (i % 40 == 0 && blocks.load() < seen + 2)
            std::this_thread::yield();
    }
    // The flag must be set before join(), or the render loop would never end.
    stop = true;
    render.join();
    EXPECT_FALSE(bad.load());
}
