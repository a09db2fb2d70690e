#pragma once
// Stereo-image arithmetic shared by the realtime imaging processor and the offline channel strip:
// channel routing, one-pole filters, width and per-channel gain, mute and phase. The parameters'
// limits are those of the shared record (ImagingParams::clamped).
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

/// Per-channel gain (0 when muted) with phase sign, in the record's precision.
struct ChannelGains {
    float left = 1, right = 1; // gain times sign
    bool nearUnity = true;     // gains within 0.001 of 1, nothing inverted or muted

    /// From clamped parameters.
    template <class T> static ChannelGains make(const BasicImagingParams<T>& p) {
        const bool invertL = p.invertPhaseL, invertR = p.invertPhaseR, muteL = p.muteL, muteR = p.muteR;
        const T gL = muteL ? T(0) : p.gainL;
        const T gR = muteR ? T(0) : p.gainR;
        ChannelGains g;
        g.left = static_cast<float>((invertL ? T(-1) : T(1)) * gL);
        g.right = static_cast<float>((invertR ? T(-1) : T(1)) * gR);
        g.nearUnity = std::abs(gL - T(1)) <= T(0.001) && std::abs(gR - T(1)) <= T(0.001) && !invertL && !invertR &&
                      !muteL && !muteR;
        return g;
    }
};

/// Everything the realtime imaging stage derives from its parameters at one rate: the one place a
/// parameter record becomes its settings.
struct ImagingSettings {
    bool active = false; // false: the stage leaves the samples and its state alone
    ChannelMode channelMode = ChannelMode::stereo;
    int delay = 0; // samples, at most `maxDelay`
    bool delayLeft = false, delayRight = false;
    ChannelGains gains;
    bool widthOn = false;
    float width = 1;
    bool dcRemove = false;
    float dcCoefficient = 0; // a 15 Hz one-pole high-pass
    bool hpfOn = false;
    float hpfCoefficient = 0;
    bool lpfOn = false;
    float lpfCoefficient = 0;

    /// Clamps `params` (ImagingParams::clamped) and derives the settings at `rate`; the delay is
    /// rounded to whole samples and held to `maxDelay`.
    static ImagingSettings make(const ImagingParams& params, double rate, int maxDelay) {
        const ImagingParams p = params.clamped();
        ImagingSettings s;
        s.active = p.imagingActive();
        const double dt = 1.0 / std::max(rate, 1.0);
        s.channelMode = p.channelMode;
        if (delayActive(p.delayMs)) {
            s.delay =
                static_cast<int>(std::clamp(std::round(std::abs(p.delayMs) / 1000.0 * rate), 0.0, double(maxDelay)));
            s.delayRight = p.delayMs > 0.05 && s.delay > 0;
            s.delayLeft = p.delayMs < -0.05 && s.delay > 0;
        }
        s.gains = ChannelGains::make(p);
        s.widthOn = widthActive(p.width);
        s.width = static_cast<float>(p.width);
        s.dcRemove = p.dcRemove;
        const double dcRC = 1.0 / (2.0 * std::numbers::pi * 15.0);
        s.dcCoefficient = static_cast<float>(dcRC / (dcRC + dt));
        s.hpfOn = highPassActive(p.hpfHz);
        s.hpfCoefficient = highPassCoefficient(p.hpfHz, dt);
        s.lpfOn = lowPassActive(p.lpfHz);
        s.lpfCoefficient = lowPassCoefficient(p.lpfHz, dt);
        return s;
    }
};

} // namespace qv::dsp
