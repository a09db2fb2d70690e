#pragma once
// A copy of a pad's imaging, clean-up and dynamics settings: the cue editor's A/B snapshot and the
// store's imaging clipboard. Compressor attack, release and output gain and the channel gain are not
// part of it; they stay with the pad when a preset is applied.
#include "model/AudioBusId.h"
#include "model/ChannelMode.h"
#include "model/json/JsonFwd.h"

namespace qv {

struct ImagingPreset {
    float pan = 0;
    ChannelMode channelMode = ChannelMode::stereo;
    bool invertPhaseL = false;
    bool invertPhaseR = false;
    float gainL = 1;
    float gainR = 1;
    bool muteL = false;
    bool muteR = false;
    bool normalize = false;
    float width = 1;
    float delayMs = 0;
    bool dcRemove = false;
    float hpfHz = 0;
    float lpfHz = 0;
    bool gateOn = false;
    float gateThreshold = -40;
    float gateAttackMs = 0.5f;
    float gateHoldMs = 50;
    float gateReleaseMs = 100;
    float gateRangeDB = -80;
    bool compOn = false;
    float compThreshold = -18;
    float compRatio = 3;
    float compKneeDB = 6;
    bool limiterOn = false;
    float limiterThreshold = 0;
    float limiterCeiling = -0.3f;
    float limiterReleaseMs = 50;
    bool varispeedOn = false;
    CueOutputBus outputBus = CueOutputBus::automatic;

    friend bool operator==(const ImagingPreset&, const ImagingPreset&) = default;
};

} // namespace qv

/// Decoding is tolerant: every key is optional (missing keys take the defaults above), and thresholds
/// and the ceiling once stored as linear amplitudes are converted to dB and clamped. A key of the wrong
/// type or an unknown bus or channel-mode string fails the decode.
template <> struct qv::json::Codec<qv::ImagingPreset> {
    static qv::ImagingPreset decode(const Json& j, const Path& p);
    static Json encode(const qv::ImagingPreset& v);
};
