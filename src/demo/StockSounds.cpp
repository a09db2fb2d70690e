/*
 * Gathers the sound families into one table and renders an entry on request, as float planes or as
 * 16-bit WAV. Both ways go through rendered(), which makes a buffer of the entry's length, seeds
 * the random numbers from its key, runs the recipe and finishes the result to its loudness.
 */
#include "demo/StockSounds.h"

#include <algorithm>

#include "platform/audio/DenormalGuard.h"
#include "demo/WavPcm16.h"

namespace qv::synth {

namespace {
std::uint64_t seedOf(const std::string& key) {
    std::uint64_t h = 1469598103934665603ull; // FNV-1a
    // Bytes are taken as unsigned, so a character above 127 gives the same seed whether or not
    // `char` is signed.
    for (unsigned char c : key)
        h = (h ^ c) * 1099511628211ull;
    return h;
}
} // namespace

const std::vector<StockSound>& stockSounds() {
    // Built once, on the first call, and constant afterwards, so pointers from findStockSound()
    // stay valid.
    static const std::vector<StockSound> all = [] {
        std::vector<StockSound> v;
        for (auto family : {effectSounds, crowdSounds, organSounds, walkonSounds}) {
            auto part = family();
            v.insert(v.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
        }
        return v;
    }();
    return all;
}

const StockSound* findStockSound(const std::string& key) {
    const auto& all = stockSounds();
    const auto it = std::find_if(all.begin(), all.end(), [&](const StockSound& s) { return s.key == key; });
    return it == all.end() ? nullptr : &*it;
}

namespace {
Buffer rendered(const StockSound& sound) {
    // Reverb tails and filters decay towards subnormal numbers; flushed, they cost nothing.
    const audio::ScopedFlushDenormals flush;
    Buffer buffer(sound.seconds);
    Rng rng(seedOf(sound.key));
    sound.render(buffer, rng);
    finish(buffer, sound.loudness);
    return buffer;
}
} // namespace

std::vector<std::vector<float>> renderStockSound(const StockSound& sound) { return rendered(sound).planes(); }

void renderStockSoundWav(const StockSound& sound, std::uint32_t sampleRate, std::string& out) {
    const Buffer buffer = rendered(sound);
    const float* planes[2] = {buffer.left(), buffer.right()};
    encodeWavPcm16(planes, 2, buffer.frames(), sampleRate, out);
}

} // namespace qv::synth
