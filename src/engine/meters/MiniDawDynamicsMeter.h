#pragma once
// One channel strip's dynamics readout, as the Audio Editor shows it. Value type; any thread.

namespace qv {

struct MiniDawDynamicsMeter {
    float inputDB = -80; // smoothed input peak, dBFS
    float gateOpen = 0;  // 0 (shut at its floor) ... 1 (open)
    float compGRDB = 0;  // compressor gain reduction, dB, positive
    bool gateEnabled = false;
    bool compEnabled = false;

    /// The meter of a strip with nothing to show (bypassed unit, stopped playback).
    static constexpr MiniDawDynamicsMeter idle() { return {}; }

    friend bool operator==(const MiniDawDynamicsMeter&, const MiniDawDynamicsMeter&) = default;
};

} // namespace qv
