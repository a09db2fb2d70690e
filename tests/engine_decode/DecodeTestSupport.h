#pragma once
// Shared helpers of the decode tests: the files no decode may accept, and a fit of a known tone.

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "audio/AudioTestSupport.h"

namespace qv::decodetest {

/// Writes the files no decode may accept into `dir` and lists them (a missing one included) with the
/// error codes that fit each.
struct BadFile {
    std::string name;
    std::vector<audio::AudioError::Code> codes;
};

inline std::vector<BadFile> writeBadFiles(const std::filesystem::path& dir) {
    using audio::test::writeWav;
    using Code = audio::AudioError::Code;
    std::ofstream(dir / "empty.wav").flush();
    std::ofstream(dir / "text.wav") << "this is not audio at all\n";
    writeWav(dir / "no-frames.wav", {std::vector<float>{}}, 48000, 16);
    writeWav(dir / "65ch.wav", std::vector<std::vector<float>>(65, std::vector<float>(10, 0.1f)), 48000, 16);
    writeWav(dir / "0ch.wav", {std::vector<float>(10, 0.1f)}, 48000, 16);
    {
        std::fstream patch(dir / "0ch.wav", std::ios::in | std::ios::out | std::ios::binary);
        patch.seekp(22); // the channel count of the format chunk
        patch.write("\0\0", 2);
    }
    writeWav(dir / "10hz.wav", {std::vector<float>(10, 0.1f)}, 10, 16);
    writeWav(dir / "5mhz.wav", {std::vector<float>(10, 0.1f)}, 5000000, 16);
    return {{"missing.wav", {Code::notFound}},
            {"empty.wav", {Code::empty}},
            {"text.wav", {Code::notAudio}},
            {"no-frames.wav", {Code::empty, Code::notAudio}},
            {"65ch.wav", {Code::unsupportedChannels}},
            {"0ch.wav", {Code::unsupportedChannels, Code::notAudio}},
            {"10hz.wav", {Code::unsupportedSampleRate}},
            {"5mhz.wav", {Code::unsupportedSampleRate}}};
}

/// Least-squares fit of a sine of `hz` over frames [from, to) of `x`: its amplitude and the ratio (dB)
/// of the fitted tone to what is left over.
struct ToneFit {
    double amplitude = 0;
    double snrDb = 0;
};

inline ToneFit fitTone(const float* x, std::size_t from, std::size_t to, double hz, double rate) {
    double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double w = 2 * M_PI * hz * double(i) / rate;
        const double s = std::sin(w), c = std::cos(w);
        ss += s * s;
        cc += c * c;
        sc += s * c;
        xs += x[i] * s;
        xc += x[i] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (xs * cc - xc * sc) / det, b = (xc * ss - xs * sc) / det;
    double signal = 0, residual = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double w = 2 * M_PI * hz * double(i) / rate;
        const double fit = a * std::sin(w) + b * std::cos(w);
        signal += fit * fit;
        residual += (x[i] - fit) * (x[i] - fit);
    }
    return {std::hypot(a, b), 10 * std::log10(signal / std::max(residual, 1e-30))};
}

} // namespace qv::decodetest
