#pragma once
// Upstream for the variable-rate stages: plays a recorded signal on every channel, then silence, and
// records how much was pulled and in what largest piece.
#include "FxSignals.h"
#include "platform/audio/EffectProcessor.h"

#include <algorithm>

namespace qv::test {

class SignalSource final : public audio::PullSource {
public:
    /// Channels after the first carry the signal times `laterChannelsGain`, so a mix-up shows.
    explicit SignalSource(Signal s, float laterChannelsGain = 1.0f)
        : signal_(std::move(s)), laterGain_(laterChannelsGain) {}
    void pull(float* const* channels, int channelCount, int frames) noexcept override {
        for (int n = 0; n < frames; ++n) {
            const float v = pos_ + std::size_t(n) < signal_.size() ? signal_[pos_ + std::size_t(n)] : 0.0f;
            for (int c = 0; c < channelCount; ++c)
                channels[c][n] = c == 0 ? v : laterGain_ * v;
        }
        pos_ += std::size_t(frames);
        maxPull_ = std::max(maxPull_, frames);
    }
    std::size_t pulled() const { return pos_; }
    int maxPull() const { return maxPull_; }

private:
    Signal signal_;
    float laterGain_;
    std::size_t pos_ = 0;
    int maxPull_ = 0;
};

} // namespace qv::test
