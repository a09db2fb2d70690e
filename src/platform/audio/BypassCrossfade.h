#pragma once
// Bypass switching for an in-place stage (audio thread only). In the block where the bypass changes, the
// stage runs and its output is cross-faded against a copy of its input across that block, so switching
// makes no click whether or not the host fades too; every other bypassed block is left untouched.
// The stage restarts its state (filters, tails) when it comes back from bypass, so nothing stale from
// before the bypass is heard.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace qv::audio {

class BypassCrossfade {
public:
    static constexpr int kMaxChannels = 64;

    enum class Step {
        skip,    // bypassed: leave the buffer alone
        run,     // active: process
        fadeOut, // process, then fade from the processed signal to the input
        fadeIn,  // restart the stage's state, process, then fade from the input to the processed signal
    };

    /// Non-audio thread. The next call of next() takes the bypass state as it is, without a fade.
    void prepare(int maxFrames, int channels) {
        maxFrames_ = std::max(maxFrames, 1);
        channels_ = std::clamp(channels, 1, kMaxChannels);
        dry_.assign(static_cast<std::size_t>(maxFrames_) * static_cast<std::size_t>(channels_), 0.0f);
        primed_ = false;
    }
    void restart() { primed_ = false; }

    /// Once per process call.
    Step next(bool bypass) noexcept {
        const bool was = bypassed_;
        bypassed_ = bypass;
        if (!primed_) {
            primed_ = true;
            return bypass ? Step::skip : Step::run;
        }
        if (bypass) return was ? Step::skip : Step::fadeOut;
        return was ? Step::fadeIn : Step::run;
    }

    /// A fading step: runs `run(channels, channelCount, frames)` over pieces of at most maxFrames frames,
    /// fading each piece against its input across the whole block.
    template <class Run>
    void fade(float* const* channels, int channelCount, int frames, bool toDry, Run&& run) noexcept {
        channelCount = std::min({channelCount, channels_, kMaxChannels});
        float* part[kMaxChannels];
        for (int offset = 0; offset < frames; offset += maxFrames_) {
            const int n = std::min(maxFrames_, frames - offset);
            for (int c = 0; c < channelCount; ++c) {
                part[c] = channels[c] + offset;
                std::memcpy(dry(c), part[c], sizeof(float) * static_cast<std::size_t>(n));
            }
            run(static_cast<float* const*>(part), channelCount, n);
            const float step = 1.0f / static_cast<float>(frames);
            for (int c = 0; c < channelCount; ++c) {
                const float* d = dry(c);
                float* x = part[c];
                for (int k = 0; k < n; ++k) {
                    const float t = step * static_cast<float>(offset + k + 1);
                    const float s = t * t * (3.0f - 2.0f * t); // S-shaped: no kink at either end
                    const float wet = toDry ? 1.0f - s : s;
                    x[k] = d[k] + wet * (x[k] - d[k]);
                }
            }
        }
    }

private:
    float* dry(int c) { return dry_.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(maxFrames_); }

    std::vector<float> dry_;
    int maxFrames_ = 1;
    int channels_ = 1;
    bool bypassed_ = false;
    bool primed_ = false;
};

} // namespace qv::audio
