#pragma once
// The recipes of the stock sound pack: every sound the demo show and the pack name, each a key, an exact
// length and the function that plays it into a stereo buffer. The recipes are grouped by family in the
// files beside this one (effects, crowds, organ and stingers, walk-on music).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "demo/Synth.h"

namespace qv::synth {

struct StockSound {
    std::string key;    // file stem: "air_horn", "walkon_ko"
    double seconds = 0; // exact length of the rendered sound
    std::function<void(Buffer&, Rng&)> render;
    double loudness = 0.18; // RMS of the loudest 0.4 s the finished sound is brought to
    double bpm = 0;         // the tempo of music, 0 for effects
};

/// The whole pack in a fixed order (built once; any thread).
const std::vector<StockSound>& stockSounds();
/// The recipe for `key`, or null.
const StockSound* findStockSound(const std::string& key);
/// Renders a sound: its buffer, its recipe with a generator seeded from its key, then the common finish.
/// Two planes of exactly framesOf(seconds) samples. Any thread.
std::vector<std::vector<float>> renderStockSound(const StockSound& sound);
/// The same sound as a 16-bit WAV file's bytes, into `out` (whose memory is reused). Any thread.
void renderStockSoundWav(const StockSound& sound, std::uint32_t sampleRate, std::string& out);

// The families, each in its own file.
std::vector<StockSound> effectSounds();
std::vector<StockSound> crowdSounds();
std::vector<StockSound> organSounds();
std::vector<StockSound> walkonSounds();

} // namespace qv::synth
