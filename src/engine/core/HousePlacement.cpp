/*
 * Turns a voice's sends into a pair of gains per house channel and applies them as left * gl +
 * right * gr, clipped to full scale. placeBuffer() renders a whole copy with that matrix, while
 * the stage receives it through a mailbox and rewrites each block in place. Both use a single
 * input channel as left and right alike.
 */
#include "engine/core/HousePlacement.h"

#include <algorithm>
#include <cmath>

namespace qv::engine {

HousePlacement makeHousePlacement(const std::vector<BusSend>& sends,
                                  const std::map<AudioBusId, std::vector<int>>& busMaps,
                                  const std::map<AudioBusId, float>& busGains, int houseChannels) {
    HousePlacement p;
    if (houseChannels <= 2) return p;
    const int n = std::min(houseChannels, HousePlacement::kMaxChannels);
    p.channels = n;
    const std::vector<BusSend> fallback{BusSend{AudioBusId::broadcast, 1.0f}};
    for (const BusSend& send : sends.empty() ? fallback : sends) {
        const auto map = busMaps.find(send.bus);
        const std::vector<int> channels = map != busMaps.end() ? map->second : std::vector<int>{0, 1};
        const auto table = busGains.find(send.bus);
        float g = table != busGains.end() ? send.gain * table->second : send.gain;
        // The limit holds for each send alone. Two sends at 1.0 to the same channel add up to 2.0
        // there, and only the clamp on the samples catches the excess.
        if (g >= 1.0f)
            g = 1.0f;
        else if (!(g > 0.0001f))
            continue; // also NaN
        // Channels outside the output fold onto its edge: with n = 4, a map of [5, 6] becomes 3
        // and 3, which then counts as one channel and gets the half gains.
        auto clampChannel = [n](int c) { return std::clamp(c, 0, n - 1); };
        auto both = [&](int c) {
            p.fromLeft[std::size_t(c)] += 0.5f * g;
            p.fromRight[std::size_t(c)] += 0.5f * g;
        };
        if (channels.empty()) {
            both(0);
        } else if (channels.size() == 1) {
            both(clampChannel(channels[0]));
        } else {
            const int a = clampChannel(channels[0]), b = clampChannel(channels[1]);
            if (a == b) {
                both(a);
            } else {
                p.fromLeft[std::size_t(a)] += g;
                p.fromRight[std::size_t(b)] += g;
            }
        }
    }
    return p;
}

std::shared_ptr<audio::PcmBuffer> placeBuffer(const std::shared_ptr<audio::PcmBuffer>& source,
                                              const HousePlacement& placement) {
    if (!placement.active() || !source) return source;
    const auto format = audio::AudioFormat::make(source->format().sampleRate(), placement.channels);
    if (!format) return source;
    auto out = audio::PcmBuffer::make(*format, source->frameLength());
    if (!out || !out->floatChannelData()) return source;
    // Channels with no gain are skipped in the loop below and never written, so their silence
    // rests on this call.
    out->zero();
    out->setFrameLength(source->frameLength());
    const float* const* in = source->floatChannelData();
    if (!in || source->channelCount() < 1) return out;
    const float* left = in[0];
    const float* right = source->channelCount() > 1 ? in[1] : in[0];
    const std::uint32_t frames = source->frameLength();
    for (int c = 0; c < placement.channels; ++c) {
        const float gl = placement.fromLeft[std::size_t(c)], gr = placement.fromRight[std::size_t(c)];
        if (gl == 0.0f && gr == 0.0f) continue;
        float* o = out->floatChannelData()[c];
        for (std::uint32_t i = 0; i < frames; ++i)
            o[i] = std::clamp(left[i] * gl + right[i] * gr, -1.0f, 1.0f);
    }
    return out;
}

HousePlacementStage::HousePlacementStage() { setBypass(true); }

void HousePlacementStage::setPlacement(const HousePlacement& placement) {
    // Published before the bypass changes; in the other order a block rendered between the two
    // calls could be placed with the previous matrix.
    mailbox_.publish(placement);
    setBypass(!placement.active());
}

void HousePlacementStage::clearPlacement() { setPlacement(HousePlacement{}); }

void HousePlacementStage::process(float* const* channels, int channelCount, int frames) noexcept {
    // Taken ahead of the bypass test, so a waiting matrix is picked up even by a block that passes
    // through.
    if (const HousePlacement* fresh = mailbox_.take()) current_ = *fresh;
    if (bypass() || !current_.active() || channelCount < 1 || frames <= 0) return;
    constexpr int kPiece = 256;
    float left[kPiece], right[kPiece];
    const int count = std::min(channelCount, current_.channels);
    for (int offset = 0; offset < frames; offset += kPiece) {
        const std::size_t n = std::size_t(std::min(kPiece, frames - offset));
        // Left and right are copied out first because channels 0 and 1 are also outputs and would
        // be overwritten while later channels still need them. The fixed scratch avoids allocating
        // here: 600 frames go as 256, 256 and 88.
        std::copy_n(channels[0] + offset, n, left);
        std::copy_n((channelCount > 1 ? channels[1] : channels[0]) + offset, n, right);
        for (int c = 0; c < channelCount; ++c) {
            float* o = channels[c] + offset;
            const float gl = c < count ? current_.fromLeft[std::size_t(c)] : 0.0f;
            const float gr = c < count ? current_.fromRight[std::size_t(c)] : 0.0f;
            if (gl == 0.0f && gr == 0.0f) {
                // Has to be written, unlike in placeBuffer(), since channels 0 and 1 still hold
                // the input. Channels beyond the matrix are silenced here too.
                std::fill_n(o, n, 0.0f);
                continue;
            }
            for (std::size_t i = 0; i < n; ++i)
                o[i] = std::clamp(left[i] * gl + right[i] * gr, -1.0f, 1.0f);
        }
    }
}

} // namespace qv::engine
