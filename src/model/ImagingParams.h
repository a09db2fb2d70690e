#pragma once
// Stereo imaging parameters (channel mode, per-channel gain, mute and polarity, width, inter-channel
// delay, DC removal, high- and low-pass) with their limits and the tests for when they leave the sound as
// it is: one definition for a pad's cue effects, its imaging preset, an Audio Editor channel
// (MiniDawImaging) and both imaging processors (the offline strip and the realtime stage), so a setting
// one of them treats as neutral is neutral for all.
//
// A pad and a preset hold the values in single precision, an editor channel and the realtime stage in
// double. Tests are made in the record's own precision, so a stored 0.05f ms delay counts as 0.05 ms.
#include "model/ChannelMode.h"
#include "model/ParamRange.h"

#include <cmath>

namespace qv {

struct ImagingRange {
    /// Linear gain of one channel.
    static constexpr ParamRange gain{0, 2};
    /// Mid/side width: 0 folds to mono, 1 leaves the image, 2 doubles the side signal.
    static constexpr ParamRange width{0, 2};
    /// A filter corner in Hz (the filters are off at or below 20 Hz for the high-pass, at 0 for the
    /// low-pass, and at 20000 Hz or more for the low-pass).
    static constexpr ParamRange filterHz{0, ParamRange::unbounded};
    /// The delay a pad holds and the editors offer, in ms. The processors take any delay their buffers
    /// hold (a cue's length offline, about 170 ms in the realtime stage), so `clamped` leaves it.
    static constexpr ParamRange delayMs{-30, 30};
    /// A pad's pan, -1 left … +1 right.
    static constexpr ParamRange pan{-1, 1};
};

namespace imaging {

template <class T> bool highPassActive(T hz) { return hz > T(20); }
template <class T> bool lowPassActive(T hz) { return hz > T(0) && hz < T(20000); }
template <class T> bool widthActive(T width) { return std::abs(width - T(1)) > T(0.01); }
template <class T> bool delayActive(T delayMs) { return std::abs(delayMs) > T(0.05); }
template <class T> bool gainActive(T gain) { return std::abs(gain - T(1)) > T(0.001); }

} // namespace imaging

template <class T> struct BasicImagingParams {
    ChannelMode channelMode = ChannelMode::stereo;
    T width = T(1);
    T delayMs = T(0); // signed; a positive delay holds back the right channel
    T gainL = T(1);   // linear
    T gainR = T(1);
    bool muteL = false;
    bool muteR = false;
    bool invertPhaseL = false;
    bool invertPhaseR = false;
    bool dcRemove = false;
    T hpfHz = T(0); // 20 or less = off
    T lpfHz = T(0); // 0 or less, or 20000 or more = off

    BasicImagingParams() = default;
    /// The same settings in another precision, unclamped.
    template <class U>
    explicit BasicImagingParams(const BasicImagingParams<U>& o)
        : channelMode(o.channelMode), width(T(o.width)), delayMs(T(o.delayMs)), gainL(T(o.gainL)),
          gainR(T(o.gainR)), muteL(o.muteL), muteR(o.muteR), invertPhaseL(o.invertPhaseL),
          invertPhaseR(o.invertPhaseR), dcRemove(o.dcRemove), hpfHz(T(o.hpfHz)), lpfHz(T(o.lpfHz)) {}

    /// True when any setting differs from neutral, so an imaging stage has to run.
    bool imagingActive() const {
        using namespace imaging;
        return channelMode != ChannelMode::stereo || invertPhaseL || invertPhaseR || gainActive(gainL) ||
               gainActive(gainR) || muteL || muteR || widthActive(width) || delayActive(delayMs) || dcRemove ||
               highPassActive(hpfHz) || lowPassActive(lpfHz);
    }

    /// What the processors run with: gains and width within their ranges, filter corners at least 0 Hz.
    /// Not a number, an infinite corner or an infinite delay is neutral; a finite delay stays as it is.
    BasicImagingParams clamped() const {
        const BasicImagingParams d;
        BasicImagingParams c = *this;
        c.gainL = ImagingRange::gain.clamp(gainL, d.gainL);
        c.gainR = ImagingRange::gain.clamp(gainR, d.gainR);
        c.width = ImagingRange::width.clamp(width, d.width);
        c.delayMs = ParamRange{}.clamp(delayMs, d.delayMs);
        c.hpfHz = ImagingRange::filterHz.clamp(hpfHz, d.hpfHz);
        c.lpfHz = ImagingRange::filterHz.clamp(lpfHz, d.lpfHz);
        return c;
    }

    friend bool operator==(const BasicImagingParams&, const BasicImagingParams&) = default;
};

/// The parameter record of the imaging processors.
using ImagingParams = BasicImagingParams<double>;

} // namespace qv
