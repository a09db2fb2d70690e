/*
 * Builds audio formats within fixed limits, either refusing bad values through make() or
 * correcting them through standard().
 */
#include "platform/audio/AudioFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv::audio {

std::optional<AudioFormat> AudioFormat::make(double sampleRate, int channelCount, SampleFormat sampleFormat) {
    if (channelCount < 1 || channelCount > kMaxChannels) return std::nullopt;
    if (!std::isfinite(sampleRate) || sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate) return std::nullopt;
    return AudioFormat(sampleRate, channelCount, sampleFormat);
}

AudioFormat AudioFormat::standard(double sampleRate, int channelCount) {
    const int channels = std::clamp(channelCount, 1, kMaxChannels);
    // The channels are already clamped, so only the rate can fail here: standard(0, 100) gives 64
    // channels at 44100.
    if (auto f = make(sampleRate, channels)) return *f;
    return AudioFormat(44100, channels, SampleFormat::float32);
}

std::string AudioFormat::description() const {
    char text[96];
    // %g keeps six significant digits, enough for whole rates up to 768000.
    std::snprintf(text, sizeof text, "%g Hz, %d ch, %s", sampleRate_, channelCount_, isFloat() ? "float32" : "int16");
    return text;
}

} // namespace qv::audio
