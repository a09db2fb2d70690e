#pragma once
// The voices the render benchmarks play: looping noise (the time-stretcher's hard case) through the whole
// chain a cue can have.
#include <random>
#include <string>
#include <vector>

#include "engine/EngineRig.h"

namespace qv::bench {

/// A stereo noise file of `seconds` in `dir`, 16-bit at the test rate.
inline std::string noiseFile(const test::TempFolder& dir, const std::string& name, double seconds, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-0.3f, 0.3f);
    std::vector<std::vector<float>> planes(2, std::vector<float>(std::size_t(seconds * test::kRate)));
    for (auto& p : planes)
        for (float& v : p)
            v = value(random);
    const auto path = test::fixture(dir, name);
    test::writeWav(path, planes, test::kRate, 16, false);
    return path;
}

/// A looping pad on `bus` with every EQ band moved, gate, compressor, limiter and reverb; `shift` 0 has
/// no rate or pitch, 1 to 4 one of four of them.
inline SoundButton fullChainPad(const std::string& path, int voice, CueOutputBus bus, int shift) {
    auto b = test::pad(path, "voice " + std::to_string(voice));
    b.loop = true;
    auto& fx = b.effects;
    fx.outputBus = bus;
    for (std::size_t band = 0; band < fx.eq.size(); ++band)
        fx.eq[band].gainDB = (band % 2 ? 1.0f : -1.0f) * float(1 + (band + std::size_t(voice)) % 5);
    fx.gateOn = fx.compOn = fx.limiterOn = true;
    fx.reverbOn = true;
    fx.reverb = 0.3f;
    if (shift > 0) {
        constexpr float kRates[] = {0.8f, 1.25f, 0.9f, 1.1f};
        constexpr float kSemitones[] = {3, -2, 5, -7};
        fx.tempoOn = fx.pitchOn = true;
        fx.tempo = kRates[(shift - 1) % 4];
        fx.pitchSemitones = kSemitones[(shift - 1) % 4];
    }
    return b;
}

} // namespace qv::bench
