#pragma once
// Shared helpers of the audio tests: the shared temporary folder and WAV writer, fixture tools, and a
// harness that renders an engine block by block on the test thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioFile.h"
#include "platform/audio/AudioGraphEngine.h"
#include "platform/audio/EffectProcessor.h"
#include "platform/audio/PcmBuffer.h"
#include "platform/audio/PlayerNode.h"
#include "support/TestFiles.h"

namespace qv::audio::test {

// The shared file helpers, under the names the audio tests use.
using qv::test::TempFolder;
using qv::test::writeWav;

/// Runs a fixture tool (sox, ffmpeg) and fails the test when it is missing or fails.
inline void runTool(const std::string& command) {
    const int rc = std::system((command + " >/dev/null 2>&1").c_str());
    ASSERT_EQ(rc, 0) << "fixture command failed (is it installed? scripts/install-deps.sh): " << command;
}

/// Every frame, read in order from the start to the real end.
inline std::vector<std::vector<float>> readToEnd(AudioFile& file) {
    const int channels = file.processingFormat().channelCount();
    std::vector<std::vector<float>> all(static_cast<std::size_t>(channels));
    std::vector<std::vector<float>> chunk(static_cast<std::size_t>(channels), std::vector<float>(4096));
    std::vector<float*> dest;
    for (auto& c : chunk)
        dest.push_back(c.data());
    for (std::int64_t at = 0;;) {
        const std::int64_t got = file.readFrames(at, dest.data(), 4096);
        EXPECT_GE(got, 0) << "read at " << at;
        if (got <= 0) break;
        for (int c = 0; c < channels; ++c)
            all[std::size_t(c)].insert(all[std::size_t(c)].end(), chunk[std::size_t(c)].begin(),
                                       chunk[std::size_t(c)].begin() + got);
        at += got;
    }
    return all;
}

inline std::vector<float> sine(double hz, double rate, std::size_t frames, float amplitude, double phase = 0) {
    std::vector<float> v(frames);
    for (std::size_t i = 0; i < frames; ++i)
        v[i] = amplitude * float(std::sin(2 * M_PI * hz * double(i) / rate + phase));
    return v;
}

/// A float buffer holding `planes` (one vector per channel).
inline std::shared_ptr<PcmBuffer> makeBuffer(const std::vector<std::vector<float>>& planes, double rate = 48000) {
    auto buffer = PcmBuffer::make(AudioFormat::standard(rate, int(planes.size())), std::uint32_t(planes[0].size()));
    for (std::size_t c = 0; c < planes.size(); ++c)
        std::copy(planes[c].begin(), planes[c].end(), buffer->floatChannelData()[c]);
    buffer->setFrameLength(std::uint32_t(planes[0].size()));
    return buffer;
}

inline std::shared_ptr<PcmBuffer> constantBuffer(float value, std::uint32_t frames, int channels = 2) {
    return makeBuffer(std::vector<std::vector<float>>(std::size_t(channels), std::vector<float>(frames, value)));
}

/// An engine without hardware, rendered on the test thread. Output is collected per channel.
class Harness {
public:
    explicit Harness(int blockFrames = 256, int channels = 2, double rate = 48000, bool notifierThread = false)
        : block_(blockFrames), channels_(channels) {
        AudioGraphEngine::Options options;
        options.notifierThread = notifierThread;
        engine = std::make_unique<AudioGraphEngine>(options);
        engine->prepareToRender(rate, blockFrames, channels);
        planes_.assign(std::size_t(channels), std::vector<float>(std::size_t(blockFrames)));
        output.assign(std::size_t(channels), {});
    }

    /// Renders `blocks` blocks of `frames` (the block size when 0) and appends them to `output`.
    void render(int blocks, int frames = 0) {
        const int n = frames > 0 ? frames : block_;
        std::vector<float*> ptrs;
        for (auto& p : planes_)
            ptrs.push_back(p.data());
        for (int b = 0; b < blocks; ++b) {
            engine->render(ptrs.data(), channels_, n, time_);
            time_ += n;
            for (int c = 0; c < channels_; ++c)
                output[std::size_t(c)].insert(output[std::size_t(c)].end(), planes_[std::size_t(c)].begin(),
                                              planes_[std::size_t(c)].begin() + n);
        }
    }

    /// As render, filling every streamed segment's read-ahead before each block, so streams never starve.
    void renderPrimed(int blocks) {
        for (int b = 0; b < blocks; ++b) {
            engine->primeStreams();
            render(1);
        }
    }

    std::shared_ptr<PlayerNode> player(std::optional<AudioFormat> format = std::nullopt) {
        auto p = std::make_shared<PlayerNode>();
        engine->attach(p);
        engine->connect(p, engine->mainMixerNode(), format);
        return p;
    }

    /// Index of the first sample of channel c whose magnitude exceeds `threshold`; -1 when none.
    long firstNonZero(int c = 0, float threshold = 0.0f) const {
        const auto& v = output[std::size_t(c)];
        for (std::size_t i = 0; i < v.size(); ++i)
            if (std::fabs(v[i]) > threshold) return long(i);
        return -1;
    }

    std::int64_t time() const { return time_; }
    std::unique_ptr<AudioGraphEngine> engine;
    std::vector<std::vector<float>> output;

private:
    int block_;
    int channels_;
    std::int64_t time_ = 0;
    std::vector<std::vector<float>> planes_;
};

/// A stage that multiplies by a gain (and passes its input through while bypassed): the trivial
/// effect the graph tests host.
class GainStage final : public EffectProcessor {
public:
    explicit GainStage(float gain) : gain_(gain) {}
    RetiredState prepare(double, int maxFrames, int channels) override {
        preparedFrames = maxFrames;
        preparedChannels = channels;
        return {};
    }
    void process(float* const* channels, int channelCount, int frames) noexcept override {
        if (bypass()) return; // the stage's side of the bypass contract
        for (int c = 0; c < channelCount; ++c)
            for (int i = 0; i < frames; ++i)
                channels[c][i] *= gain_;
    }
    void reset() override {}
    int preparedFrames = 0;
    int preparedChannels = 0;

private:
    float gain_;
};

} // namespace qv::audio::test
