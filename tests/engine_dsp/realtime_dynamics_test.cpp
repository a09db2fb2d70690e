/*
 * Drives the realtime gate, compressor and limiter block by block, as a render thread would, and
 * compares the output with levels worked out from the settings. Control calls (setSampleRate,
 * reset, apply) come first, and process() then picks up what they left. Gain, hold, envelope and
 * delay ring live on in the processor between blocks, so many tests run it several times on
 * purpose and build on the state reached. One test makes the control calls while a second thread
 * renders, and the last ones check which changes restart a stage and which must not.
 */
#include "Signals.h"
#include "engine/dsp/DynamicsMath.h"
#include "engine/dsp/MiniDawRealtimeDynamics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <random>
#include <thread>

using namespace qv;
using qv::test::fromDB;
using qv::test::toDB;

namespace {

constexpr double kDynamicsRate = 48000;

/// Runs the processor over whole channels in render-sized blocks.
void run(MiniDawRealtimeDynamics& d, std::vector<float>& l, std::vector<float>& r, int block = 256) {
    for (std::size_t i = 0; i < l.size(); i += block) {
        const int n = static_cast<int>(std::min<std::size_t>(block, l.size() - i));
        d.process(l.data() + i, r.data() + i, n);
    }
}

/// Output/input of a constant level run for `seconds`, at the last sample.
double settledGain(MiniDawRealtimeDynamics& d, float level, double seconds) {
    const auto n = static_cast<std::size_t>(seconds * kDynamicsRate);
    std::vector<float> l(n, level), r(n, level);
    run(d, l, r);
    return l.back() / level;
}

// Gives the rate first, clears the state and then applies the parameters; returns the same object
// so that a call can be nested.
MiniDawRealtimeDynamics& prepared(MiniDawRealtimeDynamics& d, const MiniDawDynamics& p) {
    d.setSampleRate(kDynamicsRate);
    d.reset();
    d.apply(p);
    return d;
}

} // namespace

TEST(RealtimeDynamics, EveryStageOffPassesAudioThroughAndShowsAnOpenGate) {
    MiniDawRealtimeDynamics d;
    prepared(d, MiniDawDynamics{});
    auto l = test::sine(440, kDynamicsRate, 4800, 0.9f), r = test::sine(660, kDynamicsRate, 4800, 0.5f);
    const auto l0 = l, r0 = r;
    run(d, l, r);
    EXPECT_EQ(l, l0);
    EXPECT_EQ(r, r0);
    const auto m = d.meters();
    EXPECT_EQ(m.gateOpen, 1.0f);
    EXPECT_EQ(m.compGR, 0.0f);
    // The meter shows the peak of the louder channel, about -0.9 dB here; an RMS reading would be
    // 3 dB lower.
    EXPECT_NEAR(m.inputDB, toDB(0.9), 0.1);
    EXPECT_FALSE(m.gateOn);
    EXPECT_FALSE(m.compOn);
}

TEST(RealtimeDynamics, MakeupGainIsClampedAndIgnoredBelowThreshold) {
    // Gains of 0.02 dB or less are dropped altogether, larger ones are held to 24 dB either way.
    // Ten milliseconds are enough for the result to be there.
    const struct { double makeupDB, appliedDB; } cases[] = {{6, 6}, {30, 24}, {-30, -24}, {0.01, 0}, {-0.02, 0}};
    for (const auto& c : cases) {
        MiniDawRealtimeDynamics d;
        MiniDawDynamics p;
        p.makeupGainDB = c.makeupDB;
        EXPECT_NEAR(toDB(settledGain(prepared(d, p), 0.05f, 0.01)), c.appliedDB, 1e-4) << c.makeupDB;
    }
}

TEST(RealtimeDynamics, GateOpensAtThresholdHoldsWithHysteresisAndClosesToItsRange) {
    for (const double range : {-80.0, -20.0, -120.0}) {
        SCOPED_TRACE(range);
        // The range is held to -80 dB as in the processor, so the third pass must behave like the
        // first.
        const float floor = fromDB(std::max(range, -80.0));
        MiniDawRealtimeDynamics d;
        MiniDawDynamics p;
        p.gateOn = true;
        p.gateThreshold = -40;
        p.gateHoldMs = 50;
        p.gateRangeDB = range;
        prepared(d, p);
        const std::int64_t hold = 2400; // 50 ms at 48 kHz

        // Switched on while audio plays: starts shut and opens with the attack.
        const float loud = fromDB(-30);
        std::vector<float> l(4800, loud), r(4800, loud);
        run(d, l, r);
        // The first sample already has one attack step, and 0.5 ms is 24 samples. With the -20 dB
        // range that is 0.1 + 0.9 * 0.041, about 0.137.
        EXPECT_NEAR(l[0] / loud, floor + (1 - floor) * (1 - std::exp(-1.0 / 24)), 1e-5); // 0.5 ms attack
        EXPECT_NEAR(l.back() / loud, 1.0, 1e-6);

        // -42.9 dBFS is inside the 3 dB hysteresis: open however long it lasts.
        const float inside = fromDB(-42.9);
        // One second is twenty times the hold, so a gate that had begun to count would have closed
        // by the end.
        l.assign(48000, inside);
        r = l;
        run(d, l, r);
        EXPECT_NEAR(l.back() / inside, 1.0, 1e-6);
        EXPECT_GT(d.meters().gateOpen, 0.99f);

        // Below -43 dBFS: open for exactly the hold time, then released towards the floor.
        const float below = fromDB(-44);
        l.assign(96000, below);
        r = l;
        run(d, l, r);
        // The hold starts with the first sample below the closing level: indices 0 to 2399 pass in
        // full and index 2400 is the first to fall.
        EXPECT_NEAR(l[hold - 1] / below, 1.0, 1e-5);
        EXPECT_LT(l[hold] / below, 0.9999);
        // The release is 100 ms, or 4800 samples, after which 1/e of the way down remains: 0.1 +
        // 0.9 * 0.368 = 0.43 for the -20 dB range.
        EXPECT_NEAR(l[hold + 4800] / below, floor + (1 - floor) * std::exp(-1.0), 2e-3); // one release constant
        EXPECT_NEAR(l.back() / below, floor, 1e-4);
        // The meter tells how far the gate is open and not its gain, which with the -20 dB range
        // still stands at 0.1 here.
        EXPECT_LT(d.meters().gateOpen, 0.01f);
    }
}

TEST(RealtimeDynamics, CompressorReducesBySlopeAboveTheKneeAndQuadraticallyInside) {
    // Levels in dB, with the expected change including the make-up gain. The two knee edges show
    // that the curved part joins the straight ones: at -17 dB both forms give 3 * 0.75 = 2.25.
    const struct {
        double thresholdDB, ratio, kneeDB, makeupDB, inputDB, expectedDB;
    } cases[] = {
        {-20, 4, 6, 0, -10, -7.5},                                  // 10 dB over: 10 * (1 - 1/4)
        {-20, 4, 6, 0, -17, -2.25},                                 // upper knee edge
        {-20, 4, 6, 0, -20, -0.5625},                               // knee centre: s * (K/2)^2 / 2K
        {-20, 4, 6, 0, -24, 0},                                     // below the knee
        {-20, 4, 0.04, 0, -19, -0.75},                              // under 0.05 dB the knee is hard
        {-20, 4, 0.04, 0, -21, 0},     {-20, 100, 6, 0, -10, -9.5}, // ratio limited to 20
        {-20, 4, 6, 6, -10, -1.5},                                  // make-up after the compressor
        {-80, 4, 0, 0, -50, -7.5},                                  // threshold limited to -60
    };
    for (const auto& c : cases) {
        MiniDawRealtimeDynamics d;
        MiniDawDynamics p;
        p.compOn = true;
        p.compThreshold = c.thresholdDB;
        p.compRatio = c.ratio;
        p.compKneeDB = c.kneeDB;
        p.makeupGainDB = c.makeupDB;
        EXPECT_NEAR(toDB(settledGain(prepared(d, p), fromDB(c.inputDB), 1.0)), c.expectedDB, 0.01)
            << c.inputDB << " dB into threshold " << c.thresholdDB << ", knee " << c.kneeDB;
        // The make-up gain is taken out again, so the meter is asked for a reading just where the
        // compressor really reduces: -1.5 with 6 dB of make-up is -7.5.
        if (c.expectedDB - c.makeupDB < -0.1) {
            EXPECT_GT(d.meters().compGR, 0.0f);
        }
    }
}

TEST(RealtimeDynamics, LimiterDelaysByItsRingLengthAtEveryRate) {
    // The ring holds 1.5 ms of audio in whole frames, 66.15 becoming 66 at 44.1 kHz, and never
    // fewer than 8: 4 kHz would give 6.
    const struct {
        double rate;
        int ring;
    } cases[] = {{44100, 66}, {48000, 72}, {96000, 144}, {4000, 8}, {1, 8}};
    for (const auto& c : cases) {
        MiniDawRealtimeDynamics d;
        d.setSampleRate(c.rate);
        MiniDawDynamics p;
        p.limiterOn = true;
        // With threshold and ceiling both at 0 there is no drive, and the pulses stay below full
        // scale, so they must come out bit for bit, just later.
        p.limiterThreshold = 0;
        p.limiterCeiling = 0;
        d.apply(p);
        // apply() leaves the new settings for the render side; the ring length shows after the
        // next process().
        EXPECT_EQ(d.lookAheadFrames(), 0); // not yet picked up by the render thread
        std::vector<float> l(512, 0.0f), r(512, 0.0f);
        l[10] = 0.5f;
        r[10] = -0.25f;
        d.process(l.data(), r.data(), 512);
        EXPECT_EQ(d.lookAheadFrames(), c.ring) << c.rate;
        EXPECT_EQ(l[10 + c.ring], 0.5f) << c.rate;
        EXPECT_EQ(r[10 + c.ring], -0.25f) << c.rate;
        // The end of the range is exclusive, so this covers everything before the delayed pulse.
        EXPECT_EQ(test::peakOf(l, 0, 10 + c.ring), 0.0f);
    }
}

TEST(RealtimeDynamics, LimiterDrivesToTheCeilingAndNeverExceedsIt) {
    MiniDawRealtimeDynamics d;
    MiniDawDynamics p;
    p.limiterOn = true;
    p.limiterThreshold = -6;
    p.limiterCeiling = -0.3;
    prepared(d, p);
    const float ceiling = fromDB(-0.3);

    // A level at the threshold comes out just under the ceiling, unreduced.
    EXPECT_NEAR(settledGain(d, 0.5f, 0.2) * 0.5, 0.5 * std::pow(10.0, 5.7 / 20.0), 1e-4);

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-2.0f, 2.0f);
    std::vector<float> l(96000), r(96000);
    for (std::size_t i = 0; i < l.size(); ++i)
        l[i] = noise(rng), r[i] = noise(rng) * 0.3f;
    // Goes on with the gain and ring contents left by the settled run above, in blocks of another
    // size.
    run(d, l, r, 128);
    EXPECT_LE(test::peakOf(l), ceiling);
    EXPECT_LE(test::peakOf(r), ceiling);
    // Noise up to 2.0 with 5.7 dB of drive has to come close to the ceiling; output that is just
    // quiet would not do.
    EXPECT_GT(test::peakOf(l), ceiling * 0.9f);
}

// The limiter follows the loudest sample anywhere in its look-ahead: compared with a plain scan of
// the whole look-ahead on every sample, over spikes that rise, fall and leave the window, and over falls
// longer than the look-ahead, whose every sample is a peak still to come.
TEST(RealtimeDynamics, LimiterTracksTheLoudestSampleOfItsLookAhead) {
    MiniDawRealtimeDynamics d;
    MiniDawDynamics p;
    p.limiterOn = true;
    p.limiterThreshold = -12;
    p.limiterCeiling = -1;
    p.limiterReleaseMs = 20;
    prepared(d, p);
    // The reference takes its drive, ceiling and step() from the same settings code as the
    // processor, so the comparison is about the delay and the search for the peak, not about the
    // gain formula.
    const auto lim = dsp::DynamicsSettings::make(p, kDynamicsRate).limiter;
    const std::size_t n = static_cast<std::size_t>(MiniDawRealtimeDynamics::lookAheadLength(kDynamicsRate));

    std::mt19937 rng(11);
    std::uniform_real_distribution<float> quiet(-0.05f, 0.05f), loud(-1.5f, 1.5f);
    std::uniform_int_distribution<int> spikeEvery(1, 200);
    std::vector<float> l(48000), r(48000);
    for (std::size_t i = 0; i < l.size(); ++i) {
        const bool spike = spikeEvery(rng) == 1;
        l[i] = spike ? loud(rng) : quiet(rng);
        // About half of the spikes hit both channels, so the peak has to be sought across the two.
        r[i] = spike && spikeEvery(rng) < 100 ? loud(rng) : quiet(rng);
    }
    for (std::size_t start = 1000; start + 4 * n < l.size(); start += 7919)
        for (std::size_t k = 0; k < 4 * n; ++k)
            l[start + k] = (k % 2 ? -1.5f : 1.5f) * float(4 * n - k) / float(4 * n), r[start + k] = 0;
    std::vector<float> ringL(n, 0), ringR(n, 0), wantL(l.size()), wantR(r.size());
    float gain = 1;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < l.size(); ++i) {
        // The slot about to be overwritten holds the sample from n frames ago, which is the output
        // for this frame; read after the write, there would be no delay.
        const float dl = ringL[pos], dr = ringR[pos];
        ringL[pos] = l[i] * lim.drive;
        ringR[pos] = r[i] * lim.drive;
        float peak = 0;
        // The scan runs after the new sample is stored, so the gain begins to fall a full
        // look-ahead (72 frames) before that sample comes out.
        for (std::size_t k = 0; k < n; ++k) peak = std::max({peak, std::abs(ringL[k]), std::abs(ringR[k])});
        pos = (pos + 1) % n;
        lim.step(gain, peak);
        // The clamp catches what the attack has not yet brought down to the ceiling.
        wantL[i] = std::clamp(dl * gain, -lim.ceiling, lim.ceiling);
        wantR[i] = std::clamp(dr * gain, -lim.ceiling, lim.ceiling);
    }
    // 100 is no multiple of the 72-frame ring, so the ring wraps at a different place in each
    // block.
    run(d, l, r, 100);
    for (std::size_t i = 0; i < l.size(); ++i) {
        // Exact equality, and the first mismatch ends the test: a wrong gain carries over into the
        // frames after it.
        ASSERT_EQ(l[i], wantL[i]) << i;
        ASSERT_EQ(r[i], wantR[i]) << i;
    }
}

TEST(RealtimeDynamics, SwitchingAStageOffAndOnBetweenBlocksRestartsIt) {
    MiniDawRealtimeDynamics d;
    MiniDawDynamics p;
    p.gateOn = true;
    p.compOn = true;
    p.compThreshold = -40;
    prepared(d, p);
    const float level = fromDB(-10);
    const double settled = settledGain(d, level, 0.5); // gate open, compressor reducing
    EXPECT_LT(settled, 0.5);

    // Both toggles land before the next block: the render thread must still see the off state.
    auto off = p;
    off.gateOn = false;
    off.compOn = false;
    // The final parameters equal the ones already running, so comparing old with new at the next
    // block would find no change; the switch-off has to be remembered on its own.
    d.apply(off);
    d.apply(p);
    std::vector<float> l(1, level), r(1, level);
    // A single frame is enough: the restarted gate has taken no more than one attack step.
    d.process(l.data(), r.data(), 1);
    EXPECT_LT(l[0] / level, 0.1) << "gate restarts shut";

    // Without the toggle the gate stays open and the compressor keeps its envelope.
    settledGain(d, level, 0.5);
    // Applying unchanged parameters is no restart, so this one frame comes out with the gain that
    // was settled before.
    d.apply(p);
    l = {level};
    r = {level};
    d.process(l.data(), r.data(), 1);
    EXPECT_NEAR(l[0] / level, settled, 1e-3);
}

TEST(RealtimeDynamics, ResetClearsRingsStateAndMeters) {
    MiniDawRealtimeDynamics d;
    MiniDawDynamics p;
    p.limiterOn = true;
    p.compOn = true;
    prepared(d, p);
    // Leaves loud samples in the ring, a raised compressor envelope and meter readings for reset()
    // to clear.
    settledGain(d, 0.9f, 0.1);
    EXPECT_GT(d.meters().compGR, 0.0f);
    d.reset();
    // Read before any further block, so reset() itself has to set the meters back.
    const auto m = d.meters();
    EXPECT_EQ(m.inputDB, -80.0f);
    EXPECT_EQ(m.gateOpen, 0.0f);
    EXPECT_EQ(m.compGR, 0.0f);
    // 256 frames are more than the 72 of the ring, so anything left in it would come out here.
    std::vector<float> l(256, 0.0f), r(256, 0.0f);
    d.process(l.data(), r.data(), 256);
    EXPECT_EQ(test::peakOf(l), 0.0f) << "the look-ahead ring was emptied";
}

TEST(RealtimeDynamics, RateChangesWhileRenderingSwapRingsWithoutGlitches) {
    MiniDawRealtimeDynamics d;
    MiniDawDynamics p;
    p.limiterOn = true;
    p.limiterThreshold = -12;
    p.limiterCeiling = -1;
    p.compOn = true;
    prepared(d, p);
    const float ceiling = fromDB(-1);

    // The two threads share just these flags and the processor; the sample vectors belong to the
    // render thread.
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::atomic<bool> bad{false};
    std::thread render([&] {
        // A 1.5 sine with 11 dB of drive keeps the limiter at work, so a ring swapped badly would
        // show as a level over the ceiling.
        auto src = test::sine(997, kDynamicsRate, 256, 1.5f);
        std::vector<float> l(256), r(256);
        while (!stop.load()) {
            l = src;
            r = src;
            d.process(l.data(), r.data(), 256);
            for (float v : l)
                if (!std::isfinite(v) || std::abs(v) > ceiling) bad = true;
            blocks.fetch_add(1);
        }
    });
    const double rates[] = {44100, 96000, 48000, 192000, 22050};
    for (int i = 0; i < 400; ++i) {
        // Rates repeat every 5 rounds, resets every 7 and applies every 3, so the calls meet in
        // changing combinations. Several changes may land between two blocks.
        d.setSampleRate(rates[i % 5]);
        if (i % 7 == 0) d.reset();
        if (i % 3 == 0) d.apply(p);
        // The count may be read while a block is under way; of the next two to finish, the second
        // surely started after the calls above.
        const long seen = blocks.load();
        while (i % 50 == 0 && blocks.load() < seen + 2)
            std::this_thread::yield(); // let some blocks through
    }
    d.setSampleRate(96000);
    // Waiting for three more blocks makes sure that the render thread has taken up the 96 kHz ring
    // before its length is read.
    const long seen = blocks.load();
    while (blocks.load() < seen + 3)
        std::this_thread::yield();
    stop = true;
    // From here on this thread may call process() itself; the rendering is over and `bad` has its
    // final value.
    render.join();
    EXPECT_FALSE(bad.load());
    EXPECT_EQ(d.lookAheadFrames(), 144);

    // Old rings went back to the control side and were freed there.
    d.collectGarbage();
    // Just the set in use remains after 401 rate changes.
    EXPECT_EQ(d.heldRingSets(), 1u);

    // Still running, with the 96 kHz delay.
    p.compOn = false;
    p.limiterThreshold = 0;
    p.limiterCeiling = 0;
    d.apply(p);
    // Clears the sine still in the ring, so the half-scale pulse is all that can come out; 144
    // frames are 1.5 ms at 96 kHz.
    d.reset();
    std::vector<float> l(512, 0.0f), r(512, 0.0f);
    l[0] = 0.5f;
    d.process(l.data(), r.data(), 512);
    EXPECT_EQ(l[144], 0.5f);
}

TEST(RealtimeDynamics, TheSameParametersAgainProcessAsTheyDidTheFirstTime) {
    // Each voice set-up applies its pad's dynamics again, mostly unchanged: whatever came before, the
    // processor then works as one given those parameters alone.
    MiniDawDynamics loud;
    loud.gateOn = true;
    loud.gateThreshold = -50;
    loud.compOn = true;
    loud.compThreshold = -30;
    loud.compRatio = 6;
    loud.limiterOn = true;
    loud.limiterCeiling = -6;
    loud.makeupGainDB = 4;
    MiniDawDynamics gentle;
    gentle.compOn = true;
    gentle.compThreshold = -12;
    gentle.limiterOn = true;
    const auto signal = test::sine(220, kDynamicsRate, 9600, 0.8f);
    // Takes copies of the signal, so every processor gets the same input. Both channels are alike,
    // and the left stands for the two.
    const auto processed = [&](MiniDawRealtimeDynamics& d) {
        auto l = signal, r = signal;
        run(d, l, r);
        return l;
    };
    for (const MiniDawDynamics& wanted : {loud, gentle}) {
        MiniDawRealtimeDynamics alone;
        // The yardstick: a new processor that was given these parameters once.
        const auto expected = processed(prepared(alone, wanted));
        const MiniDawDynamics other = &wanted == &loud ? gentle : loud;
        const std::vector<std::function<void(MiniDawRealtimeDynamics&)>> before = {
            [&](auto& d) { d.apply(wanted); },
            [&](auto& d) { d.apply(other); },
            [&](auto& d) {
                d.apply(wanted);
                // Step sizes and ring length depend on the rate (66 frames here, 72 at 48 kHz), so
                // after the way there and back neither may keep its 44.1 kHz value, although the
                // parameters applied next are the same as before.
                d.setSampleRate(44100);
                d.setSampleRate(kDynamicsRate);
            },
            [&](auto& d) {
                d.apply(other);
                d.apply(wanted);
            },
        };
        for (std::size_t i = 0; i < before.size(); ++i) {
            MiniDawRealtimeDynamics d;
            // Repeats the order of prepared() with the case's history put in before the final
            // apply().
            d.setSampleRate(kDynamicsRate);
            d.reset();
            before[i](d);
            d.apply(wanted);
            // All 9600 samples must be identical, from the first frame on, so neither a skipped
            // update nor a leftover restart can hide in the settled part.
            EXPECT_EQ(processed(d), expected) << "case " << i;
        }
    }
}
