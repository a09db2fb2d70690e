// The per-voice chain and volume law: which stages are wired for which settings, parameter limits,
// live updates that only set parameters, and the player level the law gives.
#include "EngineRig.h"

#include "platform/audio/EffectNode.h"
#include "platform/audio/ParametricEQ.h"
#include "platform/audio/Reverb.h"
#include "platform/audio/VariableRateNode.h"
#include "support/DeviceThread.h"

namespace qv::test {
namespace {

// Settings moved on a playing voice, one case after another: on the graph, a stage has a connection
// exactly when it is active (time and pitch are shifted before the player, never a node on the graph);
// on the device, the voice still sounds through whatever the chain holds.
TEST(EngineEffects, TheChainWiresExactlyTheActiveStages) {
    EngineRig rig;
    unity(*rig.engine);
    TempFolder dir;
    const auto path = fixture(dir, "tone.wav");
    writeWav(path, sineWave(440, 48000, 48000, 0.5f), 48000);
    auto b = pad(path);
    // The cases together advance the device 1.3 s, longer than the one-second tone, so without the
    // loop the voice would end before the last of them.
    b.loop = true;
    rig.engine->play(b, false);
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(b.id); }));
    const auto& slot = *rig.engine->bSlots()[0];
    // The slot is held by reference, so the loop below sees each update. This check proves that
    // the pad landed in slot 0, whose nodes are the ones inspected.
    ASSERT_EQ(slot.buttonId, b.id);
    ASSERT_TRUE(slot.dynamics);
    const audio::AudioGraphEngine& graph = rig.engine->broadcast();
    // Wiring is read from the graph itself: a node has an output format only while it is
    // connected, so this does not rely on the engine's own chain flags.
    auto wired = [&](const std::shared_ptr<audio::AudioNode>& node) { return graph.outputFormat(*node).has_value(); };

    struct Case {
        std::string name;
        std::function<void(CueEffects&)> set;
        CueEffectChain chain;
    };
    // The expected chain lists dynamics, EQ, pitch and reverb in that order. Near-flat values sit
    // on both sides of a threshold: a band at 0.04 dB wires nothing while one at -0.06 dB wires
    // the EQ, and a tempo of 1.005 counts as unchanged. A cue volume above 1 needs the EQ, because
    // its global gain carries the boost.
    const std::vector<Case> cases{
        {"flat", [](CueEffects&) {}, {}},
        {"eq enabled, flat bands", [](CueEffects& e) { e.eqEnabled = true; }, {false, true, false, false}},
        {"band +0.04 dB", [](CueEffects& e) { e.eq[3].gainDB = 0.04f; }, {}},
        {"band -0.06 dB", [](CueEffects& e) { e.eq[3].gainDB = -0.06f; }, {false, true, false, false}},
        {"volume 1.5 boosts", [](CueEffects& e) { e.volume = 1.5f; }, {false, true, false, false}},
        {"tempo 1.005", [](CueEffects& e) { e.tempoOn = true, e.tempo = 1.005f; }, {}},
        {"pitch +3", [](CueEffects& e) { e.pitchOn = true, e.pitchSemitones = 3; }, {false, false, true, false}},
        {"tempo 1.3", [](CueEffects& e) { e.tempoOn = true, e.tempo = 1.3f; }, {false, false, true, false}},
        {"varispeed wins", [](CueEffects& e) { e.varispeedOn = e.tempoOn = true, e.tempo = 1.5f; }, {}},
        {"make-up gain only", [](CueEffects& e) { e.compOutputGainDB = 0.5f; }, {true, false, false, false}},
        {"reverb", [](CueEffects& e) { e.reverbOn = true; }, {false, false, false, true}},
        {"everything",
         [](CueEffects& e) { e.limiterOn = e.eqEnabled = e.pitchOn = e.reverbOn = true, e.pitchSemitones = 2; },
         {true, true, true, true}},
        {"flat again", [](CueEffects&) {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the pad's own effects and not from the case before, so "flat
        // again", coming after "everything", checks that all the stages are taken out again.
        CueEffects fx = b.effects;
        c.set(fx);
        rig.engine->updateEffects(b.id, fx);
        EXPECT_EQ(wired(slot.dynamics), c.chain.dyn);
        EXPECT_EQ(wired(slot.eq), c.chain.eq);
        EXPECT_EQ(slot.chain.pitch, c.chain.pitch);
        // Pitch has no node to look up, so it is checked through the chain flag and the wanted
        // shift, which must be the identity exactly when the flag is off. A tempo change sets this
        // flag too.
        EXPECT_EQ(slot.wantedShift.identity(), !c.chain.pitch);
        EXPECT_EQ(wired(slot.reverbTone), c.chain.reverb);
        EXPECT_EQ(wired(slot.reverb), c.chain.reverb);
        // Clearing makes frame 0 the first one after the update. Of the 4800 frames that follow,
        // only the second half is measured, which leaves 50 ms for the change to settle. A 0.5
        // sine has an RMS of about 0.35, so 0.2 leaves room for what the stages do to the level.
        rig.hardware->clearCapture();
        rig.advance(0.1);
        EXPECT_GT(rmsOf(rig.channel(0), 2400, 4800), 0.2) << "the chain reaches the bus";
    }
}

// The effects go straight to an idle slot, so no file or voice is needed to read back what each
// unit was given.
TEST(EngineEffects, ParametersAreLimitedWhereTheyAreUsed) {
    EngineRig rig;
    auto& slot = *rig.engine->bSlots()[0];
    CueEffects fx;
    fx.volume = 1.5f;
    fx.eq.resize(10);
    fx.eq[0].gainDB = 30;
    fx.reverbOn = true;
    fx.reverb = 0.01f;
    fx.reverbHpfHz = 35;
    fx.reverbLpfHz = 18000;
    fx.tempoOn = true;
    fx.tempo = 3;
    fx.pitchOn = true;
    fx.pitchSemitones = 30;
    rig.engine->applyFX(slot, fx);
    // A volume of 1.5 becomes 20 * log10(1.5), about 3.52 dB of EQ gain.
    EXPECT_NEAR(slot.eqUnit().globalGain(), 20 * std::log10(1.5f), 1e-4);
    EXPECT_FLOAT_EQ(slot.eqUnit().band(0).gain(), 24);
    // The cue has ten bands, so band 9 is the last in use and band 10 must stay bypassed.
    EXPECT_FALSE(slot.eqUnit().band(9).bypass());
    EXPECT_TRUE(slot.eqUnit().band(10).bypass());
    // A mix of 0.01 would be 1 percent and is raised to the floor of 5.
    EXPECT_FLOAT_EQ(slot.reverbUnit().wetDryMix(), 5);
    EXPECT_FALSE(slot.reverbToneUnit().band(0).bypass());
    // The 35 Hz high-pass is raised to 40 Hz and stays active, while a low-pass at 18000 Hz leaves
    // its band bypassed.
    EXPECT_FLOAT_EQ(slot.reverbToneUnit().band(0).frequency(), 40);
    EXPECT_TRUE(slot.reverbToneUnit().band(1).bypass());
    EXPECT_FLOAT_EQ(slot.wantedShift.rate, 2);
    // 30 semitones would be 3000 cents; the limit is 24 semitones.
    EXPECT_FLOAT_EQ(slot.wantedShift.cents, 2400);

    fx.volume = 2.5f;
    fx.reverb = 1.5f;
    fx.reverbType = ReverbType::plate;
    rig.engine->applyFX(slot, fx);
    // A volume of 2.5 would give about 7.96 dB, but the boost stops at that of volume 2, 6.0206
    // dB.
    EXPECT_FLOAT_EQ(slot.eqUnit().globalGain(), 6.0206f);
    EXPECT_FLOAT_EQ(slot.reverbUnit().wetDryMix(), 100);
    EXPECT_EQ(slot.reverbUnit().preset(), audio::ReverbPreset::plate);
    EXPECT_EQ(slot.reverbTypeLoaded, ReverbType::plate);
}

TEST(EngineEffects, TheVolumeLawGivesThePlayerLevel) {
    EngineRig rig;
    AudioEngine& e = *rig.engine;
    auto& slot = *e.bSlots()[0];
    struct Case {
        float master, cue;
        bool normalize, ducking, duckOn;
        float duck, base, player;
    };
    // Normalization multiplies by 1.08 and the base is capped at 1: 0.5 gives 0.54, and 1 stays 1
    // instead of 1.08. A cue volume of 1.6 counts as 1 here. Ducking then scales the base by the
    // cue's own residual (0.864 * 0.2 = 0.1728) or by the global 0.35, and a residual of 1.5 is
    // held at 1.
    for (const Case c :
         {Case{0.5f, 1, true, false, false, 0, 0.54f, 0.54f}, Case{1, 0.8f, true, true, true, 0.2f, 0.864f, 0.1728f},
          Case{0.5f, 1.6f, false, false, false, 0, 0.5f, 0.5f}, Case{1, 1, true, false, false, 0, 1, 1},
          Case{1, 0.8f, false, true, false, 0, 0.8f, 0.8f * 0.35f},
          Case{1, 0.8f, false, true, true, 1.5f, 0.8f, 0.8f}}) {
        applyTransport(e, [&c](EngineTransport& t) {
            t.masterVolume = c.master;
            t.volumeNormalization = c.normalize;
            t.ducking = c.ducking;
        });
        CueEffects fx;
        fx.volume = c.cue;
        fx.duckOn = c.duckOn;
        fx.duck = c.duck;
        EXPECT_NEAR(e.applyVolumeLaw(slot, fx), c.player, 1e-6);
        // The base volume keeps the level before ducking, while the returned level includes it.
        EXPECT_NEAR(slot.baseVolume, c.base, 1e-6);
        // This follows the cue's setting alone, even in the cases where ducking is off.
        EXPECT_EQ(slot.usesGlobalDuck, !c.duckOn);
    }
}

TEST(EngineEffects, ALiveUpdateSetsParametersAndRewiresOnlyWhenAStageComesOrGoes) {
    EngineRig rig;
    unity(*rig.engine);
    TempFolder dir;
    const auto path = fixture(dir, "a.wav");
    writeWav(path, constant(0.5f, 48000), 48000);
    auto b = pad(path);
    b.effects.reverbOn = true;
    b.effects.reverb = 0.2f;
    rig.engine->play(b, false);
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(b.id); }));
    auto& slot = *rig.engine->bSlots()[0];
    const auto wiredTo = rig.engine->broadcast().outputFormat(*slot.reverb);
    ASSERT_TRUE(wiredTo.has_value());

    b.effects.reverb = 0.6f;
    b.effects.volume = 0.5f;
    rig.engine->updateEffects(b.id, b.effects);
    EXPECT_FLOAT_EQ(slot.reverbUnit().wetDryMix(), 60);
    EXPECT_TRUE(rig.engine->broadcast().outputFormat(*slot.reverb).has_value());
    EXPECT_FLOAT_EQ(slot.baseVolume, 0.5f);
    rig.advance(0.1);
    EXPECT_TRUE(slot.chain.reverb);

    b.effects.reverbOn = false;
    rig.engine->updateEffects(b.id, b.effects);
    EXPECT_FALSE(slot.chain.reverb);
    EXPECT_FALSE(rig.engine->broadcast().outputFormat(*slot.reverb).has_value()); // unwired
    rig.hardware->clearCapture();
    rig.advance(0.1);
    // The file's 0.5 times the cue volume of 0.5. The tight tolerance would also catch a reverb
    // tail still reaching the bus.
    EXPECT_NEAR(rig.channel(0).back(), 0.25f, 1e-5); // dry again, at the updated level
}

// The device renders on its own thread while one voice's rate and pitch move (its time-pitch stage is
// wired, built, re-timed and unwired): the other voice, on the same graph, never misses a block.
TEST(EngineEffects, ARateChangeOnOneVoiceLeavesTheOtherVoicesUninterrupted) {
    EngineRig rig;
    unity(*rig.engine);
    TempFolder dir;
    const auto steadyPath = fixture(dir, "steady.wav");
    // The steady voice is only on the right and the moving one only on the left, so the right
    // channel shows the steady voice alone. Its constant level has no loop seam, so any dip there
    // is a gap in rendering.
    writeWav(steadyPath, {std::vector<float>(48000, 0.0f), std::vector<float>(48000, 0.25f)}, 48000);
    const auto movingPath = fixture(dir, "moving.wav");
    writeWav(movingPath, {audio::test::sine(330, 48000, 48000, 0.3f), std::vector<float>(48000, 0.0f)}, 48000);
    auto steady = pad(steadyPath, "steady");
    auto moving = pad(movingPath, "moving");
    steady.loop = moving.loop = true;
    for (const auto& b : {steady, moving}) {
        rig.engine->play(b, true);
        ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(b.id); })) << b.title;
    }
    rig.advance(0.1);
    rig.hardware->clearCapture();

    struct Step {
        bool tempoOn;
        float tempo;
        float semitones;
    };
    {
        // The inner scope destroys the device thread before the capture is read below.
        DeviceThread device(*rig.hardware, EngineRig::kBlock, EngineRig::kRate);
        device.waitForBlocks(4);
        // The steps go from no shift to tempo, then to tempo with pitch both up and down, back to
        // no shift, and finally to a shift again, so the stage is both removed and brought back
        // while the device renders.
        for (const Step s : {Step{true, 1.25f, 0}, Step{true, 0.8f, 3}, Step{true, 1.5f, -5}, Step{false, 1, 0},
                             Step{true, 0.5f, 0}}) {
            moving.effects.tempoOn = s.tempoOn;
            moving.effects.tempo = s.tempo;
            moving.effects.pitchOn = s.semitones != 0;
            moving.effects.pitchSemitones = s.semitones;
            rig.engine->updateEffects(moving.id, moving.effects);
            device.waitForBlocks(4);
        }
    }
    EXPECT_EQ(rig.engine->broadcast().skippedBlocks(), 0u);

    const auto right = rig.channel(1);
    const auto left = rig.channel(0);
    // The test waits for 24 blocks in all; this keeps the loop below from passing on a nearly
    // empty capture.
    ASSERT_GT(right.size(), std::size_t(20 * EngineRig::kBlock));
    for (std::size_t i = 0; i < right.size(); ++i)
        ASSERT_NEAR(right[i], 0.25f, 1e-3) << "frame " << i << " (block " << i / EngineRig::kBlock << ")";
    // The moving voice plays on through its changes, at half speed now.
    EXPECT_GT(rmsOf(left, left.size() - 4 * EngineRig::kBlock, left.size()), 0.1);
}

} // namespace
} // namespace qv::test
