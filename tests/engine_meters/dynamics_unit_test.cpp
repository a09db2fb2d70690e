// The dynamics effect unit hosted in a graph effect node: what it does to the rendered signal, its
// bypass, its meters, its registration and the meter bus the channel strips read.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "MeterTestSignals.h"
#include "audio/AudioTestSupport.h"
#include "audio_fx/FxSignals.h"
#include "engine/meters/EffectRegistry.h"
#include "engine/meters/MiniDawDynamicsAudioUnit.h"
#include "engine/meters/MiniDawDynamicsMeterBus.h"
#include "support/AllocationCounter.h"

namespace qv {
namespace {

using namespace meter_test;

// A player feeding a dynamics node made through the registry, rendered on the test thread.
struct HostedUnit {
    // Nodes are attached before they are connected, and the chain runs player, effect node, main
    // mixer in one format. In the body, channels means the parameter, which has the same value as
    // the member.
    explicit HostedUnit(int channels = 2, int block = 256) : h(block, channels), channels(channels) {
        auto made = MiniDawDynamicsAudioUnit::makeNode();
        EXPECT_TRUE(made.has_value());
        node = made->node;
        unit = made->unit;
        player = std::make_shared<audio::PlayerNode>();
        const auto format = audio::AudioFormat::standard(kRate, channels);
        h.engine->attach(player);
        h.engine->attach(node);
        h.engine->connect(player, node, format);
        h.engine->connect(node, h.engine->mainMixerNode(), format);
    }
    // This only queues the buffer and starts the player. Output appears once h.render() is called,
    // 256 frames per block by default, so render(16) covers 4096 frames.
    void play(const Planes& planes) {
        player->scheduleBuffer(audio::test::makeBuffer(planes, kRate));
        player->play();
    }
    // Successive render calls add to the same output, so with 256-frame blocks, block 10 starts at
    // index 2560 however the rendering was split.
    const std::vector<float>& out(int c) const { return h.output[std::size_t(c)]; }

    audio::test::Harness h;
    int channels;
    std::shared_ptr<audio::EffectNode> node;
    std::shared_ptr<MiniDawDynamicsAudioUnit> unit;
    std::shared_ptr<audio::PlayerNode> player;
};

// The magnitude stays constant, so a level detector has a steady value to settle on, which a sine
// would not give. The default half period of 48 frames makes a 500 Hz wave at 48 kHz.
std::vector<float> square(std::size_t frames, float amplitude, std::size_t halfPeriod = 48) {
    std::vector<float> v(frames);
    for (std::size_t i = 0; i < frames; ++i)
        v[i] = (i / halfPeriod) % 2 == 0 ? amplitude : -amplitude;
    return v;
}

// The range excludes end and must not be empty, since the sum is divided by its length.
double rms(const std::vector<float>& s, std::size_t begin, std::size_t end) {
    double sum = 0;
    for (std::size_t i = begin; i < end; ++i)
        sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(end - begin));
}

// Largest magnitude in the range, with end excluded; an empty range gives 0.
double peak(const std::vector<float>& s, std::size_t begin, std::size_t end) {
    double p = 0;
    for (std::size_t i = begin; i < end; ++i)
        p = std::max(p, double(std::fabs(s[i])));
    return p;
}

// Amplitude gain, not power: 6 dB gives about 1.995 and -6 dB about 0.501.
double dbToGain(double db) { return std::pow(10.0, db / 20.0); }

// ---- registration ---------------------------------------------------------------------------------

TEST(DynamicsUnitRegistration, FourCharacterCodesPackTheFirstByteMostSignificant) {
    // 'c', 'D', 'y', 'n' are 0x63, 0x44, 0x79, 0x6E, read from the top byte down. Shorter codes
    // are not padded on the right, so "ab" is 0x6162, and characters after the fourth are ignored.
    EXPECT_EQ(fourCC("cDyn"), 0x6344796Eu);
    EXPECT_EQ(fourCC("Qvls"), 0x51766C73u);
    EXPECT_EQ(fourCC("aufx"), 0x61756678u);
    EXPECT_EQ(fourCC(""), 0u);
    EXPECT_EQ(fourCC("ab"), 0x6162u);
    EXPECT_EQ(fourCC("cDynamics"), fourCC("cDyn"));
}

TEST(DynamicsUnitRegistration, TheRegistryMakesTheUnitForItsDescriptionOnlyAndEachNodeIsIndependent) {
    ASSERT_TRUE(MiniDawDynamicsAudioUnit::registerInProcess());
    ASSERT_TRUE(MiniDawDynamicsAudioUnit::registerInProcess()); // again: still registered, not twice
    auto& registry = EffectRegistry::shared();
    const EffectComponentDescription ours{fourCC("aufx"), fourCC("cDyn"), fourCC("Qvls")};
    const auto reg = registry.registration(ours);
    ASSERT_TRUE(reg.has_value());
    EXPECT_EQ(reg->name, "Quorvales:MiniDawDynamics");
    EXPECT_EQ(reg->version, 1u);
    // A description that is already taken is refused even with another name, version and factory.
    EXPECT_FALSE(
        registry.registerEffect(ours, "other", 2, [] { return std::make_shared<MiniDawDynamicsAudioUnit>(); }));

    auto stage = registry.instantiate(ours);
    EXPECT_NE(dynamic_cast<MiniDawDynamicsAudioUnit*>(stage.get()), nullptr);
    auto withFlags = ours;
    // Flags play no part in the lookup: the same type, subtype and manufacturer still find the
    // unit.
    withFlags.componentFlags = 3;
    EXPECT_NE(registry.makeNode(withFlags), nullptr);

    // The first three entries each differ from the registered description in one code, so all
    // three codes must match.
    for (const auto& unknown :
         {EffectComponentDescription{fourCC("aufx"), fourCC("cDyx"), fourCC("Qvls")},
          EffectComponentDescription{fourCC("aufx"), fourCC("cDyn"), fourCC("Appl")},
          EffectComponentDescription{fourCC("aumu"), fourCC("cDyn"), fourCC("Qvls")}, EffectComponentDescription{}}) {
        EXPECT_EQ(registry.instantiate(unknown), nullptr);
        EXPECT_EQ(registry.makeNode(unknown), nullptr);
        EXPECT_FALSE(registry.isRegistered(unknown));
    }

    auto a = MiniDawDynamicsAudioUnit::makeNode();
    auto b = MiniDawDynamicsAudioUnit::makeNode();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->unit, b->unit);
    EXPECT_NE(a->node, b->node);
    // The node renders through the very object returned as unit, which is why settings applied to
    // the unit reach the sound.
    EXPECT_EQ(&a->node->processor(), a->unit.get());
    MiniDawDynamics loud;
    loud.makeupGainDB = 6;
    a->unit->applyDynamics(loud);
    EXPECT_EQ(a->unit->dynamics().makeupGainDB, 6);
    EXPECT_EQ(b->unit->dynamics().makeupGainDB, 0);
}

TEST(DynamicsUnitRegistration, ARegistryRefusesEmptyFactoriesAndGivesNoNodeForAFailingOne) {
    EffectRegistry registry;
    const EffectComponentDescription fails{fourCC("aufx"), fourCC("fail"), fourCC("Test")};
    // An empty function is refused at registration, while a factory that returns null can only be
    // noticed when it runs. That one registers, and makeNode() then reports the failure as null.
    EXPECT_FALSE(registry.registerEffect(fails, "empty", 1, {}));
    EXPECT_FALSE(registry.isRegistered(fails));
    EXPECT_TRUE(registry.registerEffect(fails, "null", 1, [] { return std::shared_ptr<audio::EffectProcessor>(); }));
    EXPECT_EQ(registry.makeNode(fails), nullptr);
}

// ---- the processed signal -------------------------------------------------------------------------

TEST(DynamicsUnitHosted, WithEveryStageOffTheSignalPassesBitExact) {
    HostedUnit u;
    const auto left = sine(440, 4096, 0.7f), right = square(4096, 0.3f);
    u.play({left, right});
    u.h.render(16);
    for (std::size_t i = 0; i < left.size(); ++i) {
        ASSERT_EQ(u.out(0)[i], left[i]) << i;
        ASSERT_EQ(u.out(1)[i], right[i]) << i;
    }
    const auto m = u.unit->meter();
    // Stages that are off report neutral values: a fully open gate and no gain reduction.
    EXPECT_EQ(m.gateOpen, 1.0f);
    EXPECT_EQ(m.compGRDB, 0.0f);
    EXPECT_FALSE(m.gateEnabled);
    EXPECT_FALSE(m.compEnabled);
}

TEST(DynamicsUnitHosted, MakeUpGainRaisesTheLevelWithinItsRange) {
    struct Case {
        double makeupDB;
        double expectedDB;
    };
    // 30 dB is cut to 24, and 0.01 dB counts as none. The tolerance can tell these apart: 0.01 dB
    // would be a ratio of 1.00115, well outside 1e-4 of 1.
    for (const Case c : {Case{6, 6}, Case{-6, -6}, Case{30, 24}, Case{0.01, 0}}) {
        SCOPED_TRACE(c.makeupDB);
        HostedUnit u;
        MiniDawDynamics p;
        p.makeupGainDB = c.makeupDB;
        u.unit->applyDynamics(p);
        // The low amplitude leaves headroom: 24 dB multiplies by about 15.85, giving a peak near
        // 0.16.
        const auto x = sine(1000, 4096, 0.01f);
        u.play({x, x});
        u.h.render(16);
        EXPECT_NEAR(rms(u.out(0), 0, 4096) / rms(x, 0, 4096), dbToGain(c.expectedDB), 1e-4);
        EXPECT_NEAR(rms(u.out(1), 0, 4096) / rms(x, 0, 4096), dbToGain(c.expectedDB), 1e-4);
    }
}

TEST(DynamicsUnitHosted, TheCompressorBringsASteadyLevelDownByItsRatio) {
    HostedUnit u;
    MiniDawDynamics p;
    p.compOn = true;
    p.compThreshold = -18;
    p.compRatio = 4;
    p.compKneeDB = 0;
    p.compAttackMs = 1;
    u.unit->applyDynamics(p);
    const auto x = square(48000, 0.5f); // constant magnitude: the detector settles on 0.5 exactly
    u.play({x, x});
    // 180 blocks are 46080 frames, enough to cover the measured window up to 46000 while the
    // 48000-frame input is still playing.
    u.h.render(180);
    // 0.5 is -6.02 dBFS, 11.98 dB over; ratio 4 keeps a quarter of that.
    const double expected = 0.5 * dbToGain(-(20 * std::log10(0.5) + 18) * 0.75);
    EXPECT_NEAR(peak(u.out(0), 40000, 46000), expected, expected * 0.01);
    EXPECT_NEAR(rms(u.out(1), 40000, 46000), expected, expected * 0.01);
    const auto m = u.unit->meter();
    EXPECT_TRUE(m.compEnabled);
    EXPECT_GT(m.compGRDB, 5.0f);
    EXPECT_LT(m.compGRDB, 9.1f);
}

TEST(DynamicsUnitHosted, TheLimiterKeepsPeaksUnderItsCeilingRaisesQuietPartsAndLagsByItsLookAhead) {
    HostedUnit u;
    MiniDawDynamics p;
    p.limiterOn = true;
    p.limiterThreshold = -6;
    p.limiterCeiling = -0.3;
    u.unit->applyDynamics(p);
    // 0.2 s of silence, 0.5 s of a quiet tone (below the threshold), 0.5 s of a loud one.
    std::vector<float> x(9600, 0.0f);
    const auto quiet = sine(500, 24000, 0.05f), loud = sine(500, 24000, 0.95f);
    x.insert(x.end(), quiet.begin(), quiet.end());
    x.insert(x.end(), loud.begin(), loud.end());
    u.play({x, x});
    // The signal is 57600 frames, exactly 225 blocks. The extra block lets the last 72 delayed
    // frames come out.
    u.h.render(int(x.size() / 256) + 1);
    // 72 frames are 1.5 ms at 48 kHz.
    EXPECT_EQ(u.unit->lookAheadFrames(), 72);
    EXPECT_EQ(u.h.firstNonZero(0), 9600 + 1 + 72); // the tone's first sample is 0, its second is not
    const double ceiling = dbToGain(-0.3);
    EXPECT_LE(peak(u.out(0), 0, u.out(0).size()), ceiling + 1e-6);
    EXPECT_LE(peak(u.out(1), 0, u.out(1).size()), ceiling + 1e-6);
    // Below the threshold the limiter raises the signal by ceiling minus threshold: -0.3 - (-6) =
    // 5.7 dB. The window skips the first 4800 frames of the tone. It is not shifted for the
    // look-ahead, which hardly matters over about 158 periods.
    EXPECT_NEAR(rms(u.out(0), 9600 + 4800, 9600 + 20000) / rms(quiet, 4800, 20000), dbToGain(5.7), 0.01);
    EXPECT_GT(peak(u.out(0), 40000, 57000), ceiling * 0.98); // the loud part is held at the ceiling
}

TEST(DynamicsUnitHosted, TheGateShutsWhatStaysBelowItsThresholdAndOpensAboveIt) {
    HostedUnit u;
    MiniDawDynamics p;
    p.gateOn = true;
    p.gateThreshold = -40;
    p.gateRangeDB = -80;
    u.unit->applyDynamics(p);
    auto x = sine(300, 24000, 0.00316f);       // -50 dBFS
    const auto above = sine(300, 24000, 0.1f); // -20 dBFS
    x.insert(x.end(), above.begin(), above.end());
    u.play({x, x});
    // 48000 frames are 187.5 blocks and the division drops the half, so 47872 frames are rendered,
    // still past the last one measured.
    u.h.render(int(x.size() / 256));
    // A range of -80 dB is a gain of 1e-4, so this bound leaves a factor of ten.
    EXPECT_LT(rms(u.out(0), 0, 24000), rms(x, 0, 24000) * 1e-3); // starts shut and stays at its floor
    // Measuring starts 2400 frames, or 50 ms, after the louder tone begins, to leave the gate time
    // to open.
    EXPECT_NEAR(rms(u.out(0), 26400, 45000) / rms(x, 26400, 45000), 1.0, 1e-3);
    EXPECT_TRUE(u.unit->meter().gateEnabled);
}

TEST(DynamicsUnitHosted, ImagingRunsAheadOfTheDynamics) {
    HostedUnit u;
    MiniDawImaging swap;
    swap.channelMode = ChannelMode::swap;
    u.unit->setImaging(swap);
    MiniDawDynamics p;
    p.makeupGainDB = 6;
    u.unit->applyDynamics(p);
    // Different pitches and levels make the channels distinguishable, so an output that was not
    // swapped cannot match.
    const auto left = sine(440, 2048, 0.1f), right = sine(660, 2048, 0.2f);
    u.play({left, right});
    u.h.render(8);
    const float g = float(dbToGain(6));
    for (std::size_t i = 0; i < 2048; ++i) {
        ASSERT_NEAR(u.out(0)[i], right[i] * g, 1e-6) << i;
        ASSERT_NEAR(u.out(1)[i], left[i] * g, 1e-6) << i;
    }
}

TEST(DynamicsUnitHosted, MonoAndWideConnectionsProcessEveryChannel) {
    // Counts 1 and 3 leave a last channel without a partner, which must be processed like the
    // paired ones.
    for (int channels : {1, 3, 4, 6}) {
        SCOPED_TRACE(channels);
        HostedUnit u(channels);
        MiniDawDynamics p;
        p.makeupGainDB = 6;
        u.unit->applyDynamics(p);
        Planes planes;
        for (int c = 0; c < channels; ++c)
            planes.push_back(sine(200 + 100 * c, 2048, 0.05f));
        u.play(planes);
        u.h.render(8);
        for (int c = 0; c < channels; ++c)
            EXPECT_NEAR(rms(u.out(c), 0, 2048) / rms(planes[std::size_t(c)], 0, 2048), dbToGain(6), 1e-4) << c;

        // The limiter works on every pair too.
        HostedUnit l(channels);
        MiniDawDynamics lim;
        lim.limiterOn = true;
        lim.limiterCeiling = -6;
        l.unit->applyDynamics(lim);
        Planes loud(std::size_t(channels), square(4096, 0.9f));
        l.play(loud);
        l.h.render(16);
        for (int c = 0; c < channels; ++c)
            EXPECT_LE(peak(l.out(c), 0, 4096), dbToGain(-6) + 1e-6) << c;
    }
}

// ---- bypass ---------------------------------------------------------------------------------------

TEST(DynamicsUnitBypass, BypassPassesThroughExactlyAndSwitchesWithoutAClick) {
    HostedUnit u;
    MiniDawDynamics p;
    p.makeupGainDB = 12;
    u.unit->applyDynamics(p);
    const auto x = sine(440, 256 * 40, 0.1f);
    u.play({x, x});
    u.h.render(10);
    u.node->setBypass(true);
    u.h.render(10); // blocks 10..19: block 10 fades to the input, the rest is the input
    EXPECT_EQ(u.unit->meter(), MiniDawDynamicsMeter::idle()) << "a bypassed unit reads idle";
    u.node->setBypass(false);
    u.h.render(10); // block 20 fades back

    const float g = float(dbToGain(12));
    // The three ranges leave out blocks 10 and 20, where the fades mix input and processed signal
    // and neither comparison would hold.
    for (std::size_t i = 0; i < 256 * 10; ++i)
        ASSERT_NEAR(u.out(0)[i], x[i] * g, 1e-6) << i;
    for (std::size_t i = 256 * 11; i < 256 * 20; ++i)
        ASSERT_EQ(u.out(0)[i], x[i]) << i;
    for (std::size_t i = 256 * 21; i < 256 * 30; ++i)
        ASSERT_NEAR(u.out(0)[i], x[i] * g, 1e-6) << i;
    // A smooth tone stays smooth through both switches.
    const double tone = 4 * std::pow(std::sin(M_PI * 440 / kRate), 2);
    EXPECT_LT(test::clickIndex(u.out(0), 256 * 9, 256 * 22), tone * 1.5);
}

TEST(DynamicsUnitBypass, ComingBackFromBypassPlaysNothingHeldFromBefore) {
    HostedUnit u;
    MiniDawDynamics p;
    p.limiterOn = true;
    u.unit->applyDynamics(p);
    auto x = sine(440, 256 * 9, 0.9f); // the bypass lands while the tone plays; silence follows
    // The tone ends with block 8, the first block under bypass. If the limiter kept its
    // look-ahead, the 72 tone frames held from before would sound when processing resumes in block
    // 18.
    x.resize(256 * 30, 0.0f);
    u.play({x, x});
    u.h.render(8);
    u.node->setBypass(true);
    u.h.render(10);
    u.node->setBypass(false);
    u.h.render(4);
    // Shows that the tone was really rendered, so the silence checked next is not just an output
    // that never played.
    EXPECT_GT(peak(u.out(0), 0, 256 * 9), 0.5);
    EXPECT_EQ(peak(u.out(0), 256 * 9, 256 * 22), 0.0) << "the look-ahead held the tone from before the bypass";
}

TEST(DynamicsUnitBypass, ResetWhileRenderingClearsHeldStateAtTheNextBlock) {
    HostedUnit u;
    MiniDawDynamics p;
    p.limiterOn = true;
    u.unit->applyDynamics(p);
    auto x = sine(440, 256 * 4, 0.9f);
    x.resize(256 * 8, 0.0f);
    u.play({x, x});
    u.h.render(4);
    // The tone ends exactly with block 3, so the look-ahead still holds its last 72 frames.
    // Without the reset they would come out at the start of block 4, where the input is already
    // silent.
    u.unit->reset();
    u.h.render(4);
    EXPECT_EQ(peak(u.out(0), 256 * 4, 256 * 8), 0.0);
}

// ---- meters and the render thread -----------------------------------------------------------------

TEST(DynamicsUnitMeters, TheUnitPublishesItsMetersAsItRenders) {
    HostedUnit u;
    MiniDawDynamics p;
    p.compOn = true;
    p.compThreshold = -30;
    p.gateOn = true;
    p.gateThreshold = -50;
    u.unit->applyDynamics(p);
    const auto x = sine(1000, 48000, 0.1f); // -20 dBFS peak
    u.play({x, x});
    u.h.render(100);
    const auto m = u.unit->meter();
    // The input meter follows the peak: an RMS reading of this sine would be about -23 dB, outside
    // the tolerance.
    EXPECT_NEAR(m.inputDB, -20.0f, 0.1f);
    EXPECT_NEAR(m.gateOpen, 1.0f, 0.01f);
    EXPECT_GT(m.compGRDB, 1.0f);
    EXPECT_TRUE(m.gateEnabled);
    EXPECT_TRUE(m.compEnabled);
}

TEST(DynamicsUnitRealtime, ProcessNeverAllocatesWhateverItsSettingsAndSwitches) {
    MiniDawDynamicsAudioUnit unit;
    // process() gets no more than was prepared here: five channels and blocks of 100 or 256
    // frames. The odd channel count also exercises a channel without a partner.
    unit.prepare(kRate, 256, 5);
    MiniDawDynamics p;
    p.gateOn = p.compOn = p.limiterOn = true;
    p.makeupGainDB = 3;
    unit.applyDynamics(p);
    MiniDawImaging im;
    im.delayMs = 10;
    im.width = 1.5;
    im.hpfHz = 80;
    unit.setImaging(im);
    Planes buf(5, sine(300, 256, 0.8f));
    float* ptr[5] = {buf[0].data(), buf[1].data(), buf[2].data(), buf[3].data(), buf[4].data()};
    std::size_t allocations = 0;
    for (int block = 0; block < 40; ++block) {
        // Bypass flips at blocks 3, 10, 17, 24, 31 and 38, so the reset at block 20 lands while it
        // is on.
        if (block % 7 == 3) unit.setBypass(!unit.bypass());
        if (block == 20) unit.reset();
        // Constructed after the switches, so only process() is counted. Lock operations are added
        // to the same total and must be zero too.
        test::CountAllocations count;
        unit.process(ptr, 5, block % 2 ? 256 : 100);
        allocations += count.count() + count.locks();
    }
    EXPECT_EQ(allocations, 0u);
}

// ---- meter bus ------------------------------------------------------------------------------------

MiniDawDynamicsMeter meterAt(float inputDB, float gate = 0, float gr = 0) {
    return MiniDawDynamicsMeter{inputDB, gate, gr, false, false};
}

TEST(DynamicsMeterBus, FallsMoveMostOfTheWayEachCallLandOnTheReadingAndRisesShowAtOnce) {
    MiniDawDynamicsMeterBus bus;
    int changed = 0;
    QObject::connect(&bus, &MiniDawDynamicsMeterBus::metersChanged, [&] { ++changed; });
    bus.setMeters({meterAt(-10)});
    ASSERT_EQ(bus.meters().size(), 1u);
    EXPECT_EQ(bus.meters()[0].inputDB, -10.0f); // from idle (-80): a rise
    std::vector<float> shown;
    for (int call = 0; call < 12; ++call) {
        bus.setMeters({meterAt(-20)});
        shown.push_back(bus.meters()[0].inputDB);
    }
    const std::vector<float> expected{-14.2f, -16.6f, -18.0f, -18.8f, -19.3f, -19.6f,
                                      -19.8f, -19.9f, -20.0f, -20.0f, -20.0f, -20.0f};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(shown[i], expected[i], 1e-4) << "call " << i;
    // One change for the first rise and nine for the falling values, -20.0 being the ninth. The
    // last three calls repeat -20.0 and emit nothing.
    EXPECT_EQ(changed, 1 + 9) << "publishes only while the value still falls";

    bus.setMeters({meterAt(-10)});
    EXPECT_NEAR(bus.meters()[0].inputDB, -10.0f, 1e-4);
}

TEST(DynamicsMeterBus, ValuesAreQuantisedFlagsCopiedAndTheListFollowsTheTrackCount) {
    MiniDawDynamicsMeterBus bus;
    bus.setMeters({MiniDawDynamicsMeter{-12.34f, 0.503f, 3.07f, true, false}, meterAt(-30, 0.5f, 1.0f)});
    ASSERT_EQ(bus.meters().size(), 2u);
    EXPECT_NEAR(bus.meters()[0].inputDB, -12.3f, 1e-4);
    EXPECT_NEAR(bus.meters()[0].gateOpen, 0.5f, 1e-6);
    // Gain reduction is rounded in steps finer than the level's 0.1 dB: 3.07 becomes 3.05, not
    // 3.1.
    EXPECT_NEAR(bus.meters()[0].compGRDB, 3.05f, 1e-5);
    EXPECT_TRUE(bus.meters()[0].gateEnabled);
    EXPECT_FALSE(bus.meters()[0].compEnabled);

    bus.setMeters({meterAt(-30)});
    EXPECT_EQ(bus.meters().size(), 1u);
    bus.setMeters({meterAt(-30), meterAt(-30), meterAt(-90)});
    ASSERT_EQ(bus.meters().size(), 3u);
    EXPECT_NEAR(bus.meters()[1].inputDB, -30.0f, 1e-4); // a new track starts from idle: a rise
    // The fall covers 42 % of the 10 dB between -80 and -90, which is 4.2 dB.
    EXPECT_NEAR(bus.meters()[2].inputDB, -84.2f, 1e-4); // below idle: a fall from -80
}

} // namespace
} // namespace qv
