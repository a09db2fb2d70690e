#pragma once
// Stereo-image arithmetic shared by the realtime imaging processor and the offline channel strip:
// channel routing, one-pole filters, width and per-channel gain, mute and phase.
#include "model/ChannelMode.h"
#include "model/ImagingParams.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace qv::dsp {

// Which stages run: the same tests the settings records use to decide whether imaging runs at all.
using imaging::delayActive;
using imaging::highPassActive;
using imaging::lowPassActive;
using imaging::widthActive;

/// One-pole high-pass coefficient RC / (RC + dt) for a corner of at least 10 Hz.
inline float highPassCoefficient(double cornerHz, double dt) {
    const double rc = 1.0 / (2.0 * std::numbers::pi * std::max(cornerHz, 10.0));
    return static_cast<float>(rc / (rc + dt));
}
/// One-pole low-pass coefficient dt / (RC + dt) for a corner of at least 20 Hz.
inline float lowPassCoefficient(double cornerHz, double dt) {
    const double rc = 1.0 / (2.0 * std::numbers::pi * std::max(cornerHz, 20.0));
    return static_cast<float>(dt / (rc + dt));
}

struct OnePoleHighPass {
    float prevX = 0, prevY = 0;
    float run(float x, float a) {
        const float y = a * (prevY + x - prevX);
        prevX = x;
        prevY = y;
        return y;
    }
};

struct OnePoleLowPass {
    float prevY = 0;
    float run(float x, float a) { return prevY = prevY + a * (x - prevY); }
};

/// The (left, right) pair a channel mode makes of a source pair.
inline std::pair<float, float> routeChannels(ChannelMode mode, float l, float r) {
    switch (mode) {
    case ChannelMode::stereo: return {l, r};
    case ChannelMode::monoSum: {
        const float m = (l + r) * 0.5f;
        return {m, m};
    }
    case ChannelMode::monoLeft: return {l, l};
    case ChannelMode::monoRight: return {r, r};
    case ChannelMode::swap: return {r, l};
    }
    return {l, r};
}

/// Mid/side width: 0 folds to mono, 1 leaves the pair, 2 doubles the side signal.
inline void applyWidth(float& a, float& b, float width) {
    const float m = (a + b) * 0.5f;
    const float sd = (a - b) * 0.5f * width;
    a = m + sd;
    b = m - sd;
}

template <class T> float clampedWidth(T width) { return static_cast<float>(std::clamp(width, T(0), T(2))); }

/// Per-channel gain (0 ... 2, 0 when muted) with phase sign.
struct ChannelGains {
    float left = 1, right = 1; // gain times sign
    bool nearUnity = true;     // gains within 0.001 of 1, nothing inverted or muted

    template <class T> static ChannelGains make(T gainL, T gainR, bool muteL, bool muteR, bool invertL, bool invertR) {
        const T gL = muteL ? T(0) : std::clamp(gainL, T(0), T(2));
        const T gR = muteR ? T(0) : std::clamp(gainR, T(0), T(2));
        ChannelGains g;
        g.left = static_cast<float>((invertL ? T(-1) : T(1)) * gL);
        g.right = static_cast<float>((invertR ? T(-1) : T(1)) * gR);
        g.nearUnity = std::abs(gL - T(1)) <= T(0.001) && std::abs(gR - T(1)) <= T(0.001) && !invertL && !invertR &&
                      !muteL && !muteR;
        return g;
    }
};

} // namespace qv::dsp
