#pragma once
// The three processing records of an Audio Editor channel: 15-band graphic EQ, gate/compressor/
// limiter, and stereo imaging. Stored inside every track of the editor's session. Each is the shared
// record of its parameters (EqParams.h, DynamicsParams.h, ImagingParams.h) in double precision, with the
// editor's defaults.
#include "model/ChannelMode.h"
#include "model/DynamicsParams.h"
#include "model/EqParams.h"
#include "model/ImagingParams.h"
#include "model/json/DynamicsFields.h"
#include "model/json/FieldList.h"

#include <array>
#include <string_view>
#include <vector>

namespace qv {

struct CueEffects;

struct MiniDawConstants {
    static constexpr int eqBandCount = EqParams::bandCount;
    /// Centre frequency of each EQ band, lowest first.
    static constexpr std::array<double, eqBandCount> eqFreqHz = EqParams::bandFreqHz;
    /// The channel strip's label of each band.
    static constexpr std::array<std::string_view, eqBandCount> eqFreqLabels = EqParams::bandLabels;
};

struct MiniDawEQ : EqParams {
    static constexpr double minGainDB = EqParams::gainDB.lo;
    static constexpr double maxGainDB = EqParams::gainDB.hi;

    /// Exactly 15 bands, each within ±12 dB; a band that is not a number becomes flat (0 dB).
    void normalize() { static_cast<EqParams&>(*this) = clamped(); }

    friend bool operator==(const MiniDawEQ&, const MiniDawEQ&) = default;
};

/// Times in milliseconds, levels in dB relative to full scale. A new record has the editor's defaults
/// (a 4:1 compressor); it is also the parameter record of the dynamics processors.
struct MiniDawDynamics : DynamicsParams {
    MiniDawDynamics() : DynamicsParams(editorDefault()) {}
    explicit MiniDawDynamics(const DynamicsParams& params) : DynamicsParams(params) {}

    /// The cue's gate, compressor and limiter settings, unclamped (its compressor output gain
    /// becomes the make-up gain); the engine runs a cue's dynamics through this record.
    static MiniDawDynamics fromCue(const CueEffects& cue);

    friend bool operator==(const MiniDawDynamics&, const MiniDawDynamics&) = default;
};

struct MiniDawImaging : ImagingParams {
    /// True when any setting differs from neutral, so the imaging stage has to run.
    bool needsProcess() const { return imagingActive(); }
    /// Neutral cue effects that apply only this imaging and `pan` (-1…1) through the cue channel
    /// processor; values are limited to what the cue record allows.
    CueEffects asCueEffects(double pan) const;

    friend bool operator==(const MiniDawImaging&, const MiniDawImaging&) = default;
};

} // namespace qv

/// The EQ as it is stored now; the decode reads the three-band EQ of earlier documents beside it.
template <> struct qv::json::Fields<qv::MiniDawEQ> {
    using T = qv::MiniDawEQ;
    static constexpr auto list = fieldList(req("gainsDB", &T::gainsDB), orDefault("enabled", &T::enabled));
};

template <> struct qv::json::Codec<qv::MiniDawEQ> : FieldCodec<qv::MiniDawEQ> {
    static qv::MiniDawEQ decode(JsonView j, const Path& p);
};
extern template struct qv::json::FieldCodec<qv::MiniDawEQ>;

template <> struct qv::json::Fields<qv::MiniDawDynamics> {
    using T = qv::MiniDawDynamics;
    static constexpr auto list =
        fieldList(gateAndCompressorFields<T>(), limiterFields<T>(), orDefault("makeupGainDB", &T::makeupGainDB));
};

template <> struct qv::json::Codec<qv::MiniDawDynamics> : FieldCodec<qv::MiniDawDynamics> {
    static qv::MiniDawDynamics decode(JsonView j, const Path& p);
};
extern template struct qv::json::FieldCodec<qv::MiniDawDynamics>;

template <> struct qv::json::Fields<qv::MiniDawImaging> {
    using T = qv::MiniDawImaging;
    static constexpr auto list =
        fieldList(req("channelMode", &T::channelMode), req("width", &T::width), req("delayMs", &T::delayMs),
                  req("gainL", &T::gainL), req("gainR", &T::gainR), req("muteL", &T::muteL), req("muteR", &T::muteR),
                  req("invertPhaseL", &T::invertPhaseL), req("invertPhaseR", &T::invertPhaseR),
                  req("dcRemove", &T::dcRemove), req("hpfHz", &T::hpfHz), req("lpfHz", &T::lpfHz));
};

extern template struct qv::json::FieldCodec<qv::MiniDawImaging>;
