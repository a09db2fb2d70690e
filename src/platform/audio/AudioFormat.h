#pragma once
// Sample formats of the graph: 32-bit float (the processing format) or 16-bit integer, always
// non-interleaved, 1 to 64 channels, at any sane rate. Value type; any thread.
#include <cstdint>
#include <optional>
#include <string>

namespace qv::audio {

enum class SampleFormat {
    float32, // the graph's processing format
    int16,
};

class AudioFormat {
public:
    static constexpr int kMaxChannels = 64;
    /// Rates outside this range (Hz) are refused as absurd.
    static constexpr double kMinSampleRate = 1000;
    static constexpr double kMaxSampleRate = 768000;

    /// Stereo float at 44100 Hz: the fallback when a wanted format cannot be made.
    AudioFormat() = default;

    /// Nothing when the channel count is outside 1..64 or the rate outside kMinSampleRate..kMaxSampleRate
    /// (or not finite).
    static std::optional<AudioFormat> make(double sampleRate, int channelCount,
                                           SampleFormat sampleFormat = SampleFormat::float32);
    /// The standard format: float, non-interleaved, `channelCount` channels (clamped to 1..64) at
    /// `sampleRate` (44100 when not valid).
    static AudioFormat standard(double sampleRate, int channelCount);

    double sampleRate() const { return sampleRate_; }
    int channelCount() const { return channelCount_; }
    SampleFormat sampleFormat() const { return sampleFormat_; }
    bool isFloat() const { return sampleFormat_ == SampleFormat::float32; }
    /// Always false: every buffer of the graph keeps one plane per channel.
    bool isInterleaved() const { return false; }
    std::size_t bytesPerSample() const { return isFloat() ? sizeof(float) : sizeof(std::int16_t); }

    /// "48000 Hz, 2 ch, float32" for diagnostics.
    std::string description() const;

    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;

private:
    AudioFormat(double rate, int channels, SampleFormat format)
        : sampleRate_(rate), channelCount_(channels), sampleFormat_(format) {}

    double sampleRate_ = 44100;
    int channelCount_ = 2;
    SampleFormat sampleFormat_ = SampleFormat::float32;
};

} // namespace qv::audio
