#pragma once
// The three processing records of an Audio Editor channel: 15-band graphic EQ, gate/compressor/
// limiter, and stereo imaging. Stored inside every track of the editor's session.
#include "model/ChannelMode.h"
#include "model/json/JsonFwd.h"

#include <array>
#include <string_view>
#include <vector>

namespace qv {

struct CueEffects;

struct MiniDawConstants {
    static constexpr int eqBandCount = 15;
    /// Centre frequency of each EQ band, lowest first.
    static constexpr std::array<double, eqBandCount> eqFreqHz{31,   63,   100,  160,  250,   400,   630,  1000,
                                                              1600, 2500, 4000, 6300, 10000, 12500, 16000};
    /// The channel strip's label of each band.
    static constexpr std::array<std::string_view, eqBandCount> eqFreqLabels{
        "31", "63", "100", "160", "250", "400", "630", "1k", "1.6k", "2.5k", "4k", "6.3k", "10k", "12.5k", "16k"};
};

struct MiniDawEQ {
    static constexpr double minGainDB = -12;
    static constexpr double maxGainDB = 12;

    std::vector<double> gainsDB = std::vector<double>(MiniDawConstants::eqBandCount, 0.0);
    bool enabled = true;

    /// Exactly 15 bands, each within ±12 dB; a band that is not a number becomes flat (0 dB).
    void normalize();

    friend bool operator==(const MiniDawEQ&, const MiniDawEQ&) = default;
};

/// Times in milliseconds, levels in dB relative to full scale.
struct MiniDawDynamics {
    bool gateOn = false;
    double gateThreshold = -40;
    double gateAttackMs = 0.5;
    double gateHoldMs = 50;
    double gateReleaseMs = 100;
    double gateRangeDB = -80;
    bool compOn = false;
    double compThreshold = -18;
    double compRatio = 4;
    double compAttackMs = 10;
    double compReleaseMs = 100;
    double compKneeDB = 6;
    double makeupGainDB = 0;
    bool limiterOn = false;
    double limiterThreshold = 0;
    double limiterCeiling = -0.3;
    double limiterReleaseMs = 50;

    /// The cue's gate, compressor and limiter settings, unclamped (its compressor output gain
    /// becomes the make-up gain); the engine runs a cue's dynamics through this record.
    static MiniDawDynamics fromCue(const CueEffects& cue);

    friend bool operator==(const MiniDawDynamics&, const MiniDawDynamics&) = default;
};

struct MiniDawImaging {
    ChannelMode channelMode = ChannelMode::stereo;
    double width = 1;   // 1 = unchanged
    double delayMs = 0; // signed inter-channel delay
    double gainL = 1;   // linear
    double gainR = 1;
    bool muteL = false;
    bool muteR = false;
    bool invertPhaseL = false;
    bool invertPhaseR = false;
    bool dcRemove = false;
    double hpfHz = 0; // 20 or less = off
    double lpfHz = 0; // 0 or less, or 20000 or more = off

    /// True when any setting differs from neutral, so the imaging stage has to run.
    bool needsProcess() const;
    /// Neutral cue effects that apply only this imaging and `pan` (-1…1) through the cue channel
    /// processor; values are limited to what the cue record allows.
    CueEffects asCueEffects(double pan) const;

    friend bool operator==(const MiniDawImaging&, const MiniDawImaging&) = default;
};

} // namespace qv

template <> struct qv::json::Codec<qv::MiniDawEQ> {
    static qv::MiniDawEQ decode(const Json& j, const Path& p);
    static Json encode(const qv::MiniDawEQ& v);
};

template <> struct qv::json::Codec<qv::MiniDawDynamics> {
    static qv::MiniDawDynamics decode(const Json& j, const Path& p);
    static Json encode(const qv::MiniDawDynamics& v);
};

template <> struct qv::json::Codec<qv::MiniDawImaging> {
    static qv::MiniDawImaging decode(const Json& j, const Path& p);
    static Json encode(const qv::MiniDawImaging& v);
};
