// The reverb measured from its impulse responses and long runs.
#include "FxSignals.h"
#include "platform/audio/Reverb.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qv::audio;
using namespace qv::test;

namespace {

void runReverb(Reverb& r, MultiSignal& x, int block = 256) {
    std::vector<float*> ptr(x.size());
    for (std::size_t pos = 0; pos < x.front().size(); pos += std::size_t(block)) {
        const int n = static_cast<int>(std::min<std::size_t>(std::size_t(block), x.front().size() - pos));
        for (std::size_t c = 0; c < x.size(); ++c)
            ptr[c] = x[c].data() + pos;
        r.process(ptr.data(), static_cast<int>(x.size()), n);
    }
}

MultiSignal impulseResponse(ReverbPreset preset, float mix, double seconds, int channels = 2) {
    Reverb r;
    r.loadFactoryPreset(preset);
    r.setWetDryMix(mix);
    r.prepare(kRate, 256, channels);
    MultiSignal x(static_cast<std::size_t>(channels), Signal(static_cast<std::size_t>(seconds * kRate), 0.0f));
    for (Signal& s : x)
        s[0] = 1.0f;
    runReverb(r, x);
    return x;
}

// Decay time from Schroeder's backward-integrated energy curve, fitted between -5 and -35 dB.
double rt60(const Signal& ir) {
    std::vector<double> edc(ir.size() + 1, 0.0);
    for (std::size_t n = ir.size(); n-- > 0;)
        edc[n] = edc[n + 1] + double(ir[n]) * ir[n];
    const double total = edc[0];
    double t5 = -1, t35 = -1;
    for (std::size_t n = 0; n < ir.size(); ++n) {
        const double db = 10.0 * std::log10(std::max(edc[n] / total, 1e-30));
        if (t5 < 0 && db <= -5) t5 = double(n) / kRate;
        if (t35 < 0 && db <= -35) {
            t35 = double(n) / kRate;
            break;
        }
    }
    return (t5 < 0 || t35 < 0) ? 0.0 : 2.0 * (t35 - t5); // 30 dB of fall, doubled
}

double correlation(const Signal& a, const Signal& b) {
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t n = 0; n < a.size(); ++n) {
        ab += double(a[n]) * b[n];
        aa += double(a[n]) * a[n];
        bb += double(b[n]) * b[n];
    }
    return ab / std::sqrt(aa * bb);
}

const ReverbPreset kAll[] = {ReverbPreset::mediumHall, ReverbPreset::plate, ReverbPreset::mediumRoom};

} // namespace

TEST(Reverb, PresetsDecayAsTheirSpacesAndHallOutlastsPlateOutlastsRoom) {
    const double hall = rt60(impulseResponse(ReverbPreset::mediumHall, 100, 6)[0]);
    const double plate = rt60(impulseResponse(ReverbPreset::plate, 100, 6)[0]);
    const double room = rt60(impulseResponse(ReverbPreset::mediumRoom, 100, 6)[0]);
    EXPECT_GT(hall, plate);
    EXPECT_GT(plate, room);
    EXPECT_GT(hall, 1.2);
    EXPECT_LT(hall, 2.6);
    EXPECT_GT(plate, 0.8);
    EXPECT_LT(plate, 2.0);
    EXPECT_GT(room, 0.3);
    EXPECT_LT(room, 1.0);
}

TEST(Reverb, FullyWetHasNoDirectSoundAndTheTailStartsAfterThePreDelay) {
    for (ReverbPreset p : kAll) {
        const MultiSignal ir = impulseResponse(p, 100, 1);
        for (const Signal& s : ir) {
            for (std::size_t n = 0; n < 240; ++n)
                ASSERT_EQ(s[n], 0.0f) << int(p) << " frame " << n;
            EXPECT_GT(rms(s, 0, s.size()), 1e-3) << int(p);
        }
        // Decorrelated stereo tails from one impulse.
        EXPECT_LT(std::abs(correlation(ir[0], ir[1])), 0.5) << int(p);
    }
    // The hall's pre-delay is audible as a longer gap than the plate's.
    auto firstSound = [](const Signal& s) {
        for (std::size_t n = 0; n < s.size(); ++n) {
            if (std::abs(s[n]) > 1e-6f) return n;
        }
        return s.size();
    };
    EXPECT_GT(firstSound(impulseResponse(ReverbPreset::mediumHall, 100, 1)[0]),
              firstSound(impulseResponse(ReverbPreset::plate, 100, 1)[0]) + 480);
}

TEST(Reverb, MixZeroIsDryAndHalfMixBlendsBoth) {
    Reverb r;
    r.setWetDryMix(0);
    r.prepare(kRate, 256, 2);
    MultiSignal x = {noise(48000, 0.5f, 3), noise(48000, 0.5f, 4)};
    MultiSignal y = x;
    runReverb(r, y);
    EXPECT_EQ(0, std::memcmp(y[0].data(), x[0].data(), x[0].size() * sizeof(float)));
    EXPECT_EQ(0, std::memcmp(y[1].data(), x[1].data(), x[1].size() * sizeof(float)));

    const MultiSignal half = impulseResponse(ReverbPreset::mediumRoom, 50, 1);
    EXPECT_FLOAT_EQ(half[0][0], 0.5f);
    EXPECT_GT(rms(half[0], 1000, half[0].size()), 1e-3);
}

TEST(Reverb, BypassIsBitExactAndLiftingItStartsWithAnEmptyTail) {
    for (std::size_t bypassedFrames : {std::size_t(256), std::size_t(48000)}) {
        Reverb r;
        r.setWetDryMix(100);
        r.prepare(kRate, 256, 6);
        MultiSignal loud;
        for (unsigned c = 0; c < 6; ++c)
            loud.push_back(noise(48000, 0.5f, c + 20));
        runReverb(r, loud); // the tanks are full of sound now
        r.setBypass(true);
        MultiSignal x;
        for (unsigned c = 0; c < 6; ++c)
            x.push_back(noise(256 + bypassedFrames, 0.5f, c + 30));
        MultiSignal y = x;
        runReverb(r, y);
        // The first block fades the reverb out; every block after it is the input, bit for bit.
        for (std::size_t c = 0; c < 6; ++c) {
            EXPECT_EQ(0, std::memcmp(y[c].data() + 256, x[c].data() + 256, bypassedFrames * sizeof(float)));
        }
        r.setBypass(false);
        MultiSignal silence(6, Signal(4800, 0.0f));
        runReverb(r, silence);
        for (const Signal& s : silence)
            EXPECT_EQ(rms(s, 0, s.size()), 0.0) << bypassedFrames;
    }
}

TEST(Reverb, EachChannelReverberatesAloneAndMonoWorks) {
    for (int channels : {1, 6}) {
        Reverb r;
        r.loadFactoryPreset(ReverbPreset::plate);
        r.setWetDryMix(100);
        r.prepare(kRate, 256, channels);
        MultiSignal x(static_cast<std::size_t>(channels), Signal(48000, 0.0f));
        const std::size_t hit = static_cast<std::size_t>(channels) / 2;
        x[hit][0] = 1.0f;
        runReverb(r, x, 100);
        for (std::size_t c = 0; c < x.size(); ++c) {
            if (c == hit) {
                EXPECT_GT(rms(x[c], 0, 48000), 1e-3);
            } else {
                EXPECT_EQ(rms(x[c], 0, 48000), 0.0) << c;
            }
        }
    }
}

TEST(Reverb, StaysStableOverThirtySecondsAndDecaysToExactSilence) {
    for (ReverbPreset p : kAll) {
        Reverb r;
        r.loadFactoryPreset(p);
        r.setWetDryMix(100);
        r.prepare(kRate, 512, 2);
        const auto second = static_cast<std::size_t>(kRate);
        MultiSignal x = {noise(30 * second, 0.25f, 9), noise(30 * second, 0.25f, 10)};
        const double inRms = rms(x[0], 0, x[0].size());
        runReverb(r, x, 512);
        const double early = rms(x[0], 2 * second, 5 * second);
        const double late = rms(x[0], 27 * second, 30 * second);
        EXPECT_NEAR(toDb(late / early), 0.0, 1.0) << int(p); // no growth
        EXPECT_NEAR(toDb(late / inRms), 0.0, 6.0) << int(p); // a tail of about the input's energy

        // Then a minute of silence: the tail dies away to exact zeros, never lingering as subnormals
        // (which would cost a hundred times the normal arithmetic on every sample).
        MultiSignal quiet(2, Signal(60 * second, 0.0f));
        runReverb(r, quiet, 512);
        bool subnormal = false;
        for (const Signal& s : quiet) {
            for (float v : s)
                subnormal |= std::fpclassify(v) == FP_SUBNORMAL;
        }
        EXPECT_FALSE(subnormal) << int(p);
        EXPECT_EQ(rms(quiet[0], 50 * second, 60 * second), 0.0) << int(p);
        EXPECT_LT(toDb(rms(quiet[0], 10 * second, 11 * second) / inRms), -100.0) << int(p);
    }
}

TEST(Reverb, PresetChangeWhilePlayingTakesEffect) {
    Reverb r;
    r.loadFactoryPreset(ReverbPreset::mediumHall);
    r.setWetDryMix(100);
    r.prepare(kRate, 256, 1);
    MultiSignal warm = {noise(24000, 0.25f, 11)};
    runReverb(r, warm);
    r.loadFactoryPreset(ReverbPreset::mediumRoom);
    MultiSignal gap(1, Signal(4800, 0.0f)); // lets the switch happen
    runReverb(r, gap);
    MultiSignal ir(1, Signal(6 * 48000, 0.0f));
    ir[0][0] = 1.0f;
    runReverb(r, ir);
    const double room = rt60(impulseResponse(ReverbPreset::mediumRoom, 100, 6)[0]);
    EXPECT_NEAR(rt60(ir[0]), room, 0.05);
}

// A switch fades the old tail out and starts the new preset's from empty; the empty tail is never
// cleared in one go but line by line as it is first read. Nothing of the old tail may come back: after
// the fade, silence in gives exact silence out, and an impulse then rings exactly as in a reverb that
// never played anything. Block sizes that cut the delay lines at different places.
TEST(Reverb, APresetSwitchLeavesNothingOfTheOldTail) {
    for (int block : {256, 64, 100}) {
        for (int channels : {1, 6}) {
            SCOPED_TRACE(testing::Message() << "block " << block << ", " << channels << " channels");
            auto make = [&](ReverbPreset preset) {
                auto r = std::make_unique<Reverb>();
                r->loadFactoryPreset(preset);
                r->setWetDryMix(100);
                r->prepare(kRate, block, channels);
                return r;
            };
            auto played = make(ReverbPreset::mediumHall);
            MultiSignal warm;
            for (int c = 0; c < channels; ++c)
                warm.push_back(noise(24000, 0.5f, 40u + unsigned(c)));
            runReverb(*played, warm, block);
            played->loadFactoryPreset(ReverbPreset::mediumRoom);
            MultiSignal gap(std::size_t(channels), Signal(4800, 0.0f));
            runReverb(*played, gap, block);
            EXPECT_GT(rms(gap[0], 0, 256), 1e-3); // the old tail, fading out
            for (const Signal& s : gap)
                for (std::size_t i = 600; i < s.size(); ++i)
                    ASSERT_EQ(s[i], 0.0f) << "frame " << i;

            auto fresh = make(ReverbPreset::mediumRoom);
            MultiSignal after(std::size_t(channels), Signal(48000, 0.0f)), clean = after;
            for (std::size_t c = 0; c < after.size(); ++c)
                after[c][c] = clean[c][c] = 1.0f;
            runReverb(*played, after, block);
            runReverb(*fresh, clean, block);
            for (std::size_t c = 0; c < after.size(); ++c)
                EXPECT_EQ(0, std::memcmp(after[c].data(), clean[c].data(), after[c].size() * sizeof(float))) << c;
        }
    }
}
