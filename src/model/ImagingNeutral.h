#pragma once
// When imaging settings leave the sound as it is. A pad's settings (CueEffects), an editor track's
// (MiniDawImaging) and both imaging processors (the offline strip and the realtime stage) decide with
// these, so a setting one of them treats as neutral is neutral for all.
//
// Tests are made in the settings' own precision (single for a pad, double for an editor track), so a
// stored 0.05f ms delay counts as 0.05 ms.
#include "model/ChannelMode.h"

#include <cmath>

namespace qv::imaging {

template <class T> bool highPassActive(T hz) { return hz > T(20); }
template <class T> bool lowPassActive(T hz) { return hz > T(0) && hz < T(20000); }
template <class T> bool widthActive(T width) { return std::abs(width - T(1)) > T(0.01); }
template <class T> bool delayActive(T delayMs) { return std::abs(delayMs) > T(0.05); }
template <class T> bool gainActive(T gain) { return std::abs(gain - T(1)) > T(0.001); }

/// True when any imaging setting of `r` differs from neutral: channel mode, phase, per-channel gain and
/// mute, width, delay, DC removal, high- and low-pass. `Record` has those fields under the same names.
template <class Record> bool active(const Record& r) {
    return r.channelMode != ChannelMode::stereo || r.invertPhaseL || r.invertPhaseR || gainActive(r.gainL) ||
           gainActive(r.gainR) || r.muteL || r.muteR || widthActive(r.width) || delayActive(r.delayMs) || r.dcRemove ||
           highPassActive(r.hpfHz) || lowPassActive(r.lpfHz);
}

} // namespace qv::imaging
