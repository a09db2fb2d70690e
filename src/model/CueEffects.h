#pragma once
// One pad's processing settings: EQ, reverb, tempo and pitch, fader and duck, fades and volume
// envelope, channel routing and processing, dynamics, output bus and extra bus sends.
// The engine reads a copy of it when the pad fires; editors edit a copy and write it back.
// The imaging and dynamics settings are the shared records of those parameters (ImagingParams.h,
// DynamicsParams.h) in single precision; the EQ uses the shared band layout (EqParams.h).
#include "model/AudioBusId.h"
#include "model/ChannelMode.h"
#include "model/DynamicsParams.h"
#include "model/EnvelopePoint.h"
#include "model/EqParams.h"
#include "model/ImagingParams.h"
#include "model/ImagingPreset.h"
#include "model/audio_editor/MiniDawClip.h"
#include "model/json/DynamicsFields.h"
#include "model/json/FieldList.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

/// One EQ band's gain; band i is centred on CueEffects::bandFreqHz[i].
struct EQBand {
    float gainDB = 0;

    friend bool operator==(const EQBand&, const EQBand&) = default;
};

enum class ReverbType { hall, plate, room };

/// One extra send of a pad to a further bus.
struct BusSend {
    AudioBusId bus = AudioBusId::broadcast;
    float gain = 1; // linear send level, 0 to 1

    /// The bus's raw value ("aux1" …): a pad has at most one resolved send per bus.
    std::string_view id() const { return json::toRaw(bus); }

    friend bool operator==(const BusSend&, const BusSend&) = default;
};

/// Field order, defaults and JSON keys are those of the stored record; the imaging fields (channelMode …
/// lpfHz) and the gate, compressor and limiter fields come from the shared bases.
struct CueEffects : BasicImagingParams<float>, DynamicsStages<float>, CompressorTiming<float> {
    /// The curve of a fade, chosen in the editor and not stored: the same six curves (and raw
    /// values) as the Audio Editor's clip fades, so one definition serves both.
    using FadeShape = MiniDawFadeShape;

    static constexpr std::size_t kBandCount = EqParams::bandCount;
    /// Centre frequency of each EQ band, in band order.
    static constexpr std::array<float, kBandCount> bandFreqHz = [] {
        std::array<float, kBandCount> hz{};
        for (std::size_t i = 0; i < kBandCount; ++i)
            hz[i] = static_cast<float>(EqParams::bandFreqHz[i]);
        return hz;
    }();

    std::vector<EQBand> eq = std::vector<EQBand>(kBandCount);
    bool eqEnabled = EqParams::cueEnabledByDefault;
    float reverb = 0; // wet amount, 0 to 1
    bool reverbOn = false;
    ReverbType reverbType = ReverbType::hall;
    float tempo = 1; // playback rate factor
    bool tempoOn = false;
    float pitchSemitones = 0;
    bool pitchOn = false;
    float volume = 0.8f; // cue fader, linear, up to 2 (+6 dB)
    float duck = 0.5f;   // the pad's own duck residual, linear fraction
    bool duckOn = false;
    double fadeIn = 0;  // seconds from mark-in
    double fadeOut = 0; // seconds up to mark-out
    std::optional<std::vector<EnvelopePoint>> volumeEnvelope;
    float pan = 0; // -1 left … +1 right
    // channelMode, invertPhaseL/R, gainL/R, muteL/R: BasicImagingParams
    bool normalize = false;
    // width, delayMs, dcRemove, hpfHz, lpfHz: BasicImagingParams
    // gate…, compOn, compThreshold, compRatio, compKneeDB: DynamicsStages; compAttackMs, compReleaseMs:
    // CompressorTiming
    float compOutputGainDB = 0; // the compressor's make-up gain
    float channelGainDB = 0;    // input gain ahead of the dynamics
    // limiter…: DynamicsStages
    bool varispeedOn = false; // tempo by resampling (speed and pitch together) instead of stretching
    CueOutputBus outputBus = CueOutputBus::automatic;
    std::optional<std::vector<BusSend>> busSends;
    float reverbHpfHz = 0; // 0 = off
    float reverbLpfHz = 0; // 0 = off

    /// The imaging part of the settings.
    const BasicImagingParams<float>& imaging() const { return *this; }
    BasicImagingParams<float>& imaging() { return *this; }
    /// The gate, compressor and limiter as the dynamics processors take them: widened to double, not
    /// clamped, the output gain as make-up gain.
    DynamicsParams dynamics() const;
    /// Whether the dynamics change the signal: a stage is on, or there is an output gain to apply.
    bool dynamicsActive() const { return anyStageOn() || makeupActive(compOutputGainDB); }
    /// Hidden: the imaging part's `clamped()` would give back only that part.
    void clamped() const = delete;

    /// The neutral settings every blank pad starts from.
    static CueEffects flat() { return CueEffects{}; }

    /// Whether the pad's audio must go through the per-channel offline processing before playback.
    bool needsChannelProcess() const;
    /// The buses the pad feeds, one entry per bus in first-seen order, every gain in (0.001, 1].
    std::vector<BusSend> resolvedSends() const;
    /// Brings `eq` to exactly kBandCount bands (0 dB bands appended, extra bands dropped).
    void normalizeEQBandCount();
    /// "C", "L50", "R100" …
    std::string panDisplay() const;

    // ---- volume envelope ----------------------------------------------------------------------
    // Times are seconds on the file's own timeline (the marks' timeline); levels are linear.

    /// The envelope playback applies between the marks: the stored points bounded to the marks
    /// (levels to 0…2), or, without stored points, the trapezoid of the fade lengths.
    std::vector<EnvelopePoint> resolvedEnvelope(double markIn, double markOut) const;
    /// Rebuilds `volumeEnvelope` from a fade shape; an absent length means the stored one. Each fade
    /// is limited to 48 % of the span and stored back into fadeIn / fadeOut. Non-finite marks change
    /// nothing; a length that is not a number counts as absent.
    void applyFadeShape(FadeShape shape, double markIn, double markOut, std::optional<double> fadeInSeconds = {},
                        std::optional<double> fadeOutSeconds = {});
    /// Derives fadeIn / fadeOut back from the resolved envelope after points were moved.
    /// Non-finite marks change nothing.
    void syncFadeTimesFromEnvelope(double markIn, double markOut);
    /// The level at time `at` by linear interpolation over points ordered by time (1 without points).
    static double gain(double at, const std::vector<EnvelopePoint>& points);
    /// Over points sorted by time: a point less than `distance` seconds after the last kept point
    /// replaces it.
    static std::vector<EnvelopePoint> mergeNearPoints(std::vector<EnvelopePoint> sorted, double distance);

    friend bool operator==(const CueEffects&, const CueEffects&) = default;
};

} // namespace qv

template <> struct qv::json::EnumStrings<qv::ReverbType> {
    static constexpr std::array<std::pair<qv::ReverbType, std::string_view>, 3> items{
        {{qv::ReverbType::hall, "hall"}, {qv::ReverbType::plate, "plate"}, {qv::ReverbType::room, "room"}}};
};

template <> struct qv::json::Fields<qv::EQBand> {
    using T = qv::EQBand;
    static constexpr auto list = fieldList(req("gainDB", &T::gainDB));
};

extern template struct qv::json::FieldCodec<qv::EQBand>;

template <> struct qv::json::Fields<qv::BusSend> {
    using T = qv::BusSend;
    static constexpr auto list = fieldList(req("bus", &T::bus), req("gain", &T::gain));
};

extern template struct qv::json::FieldCodec<qv::BusSend>;

template <> struct qv::json::Fields<qv::CueEffects> {
    using T = qv::CueEffects;
    static constexpr auto list = fieldList(
        req("eq", &T::eq), orDefault("eqEnabled", &T::eqEnabled), req("reverb", &T::reverb),
        req("reverbOn", &T::reverbOn), orDefault("reverbType", &T::reverbType), req("tempo", &T::tempo),
        req("tempoOn", &T::tempoOn), req("pitchSemitones", &T::pitchSemitones), req("pitchOn", &T::pitchOn),
        req("volume", &T::volume), req("duck", &T::duck), req("duckOn", &T::duckOn), req("fadeIn", &T::fadeIn),
        req("fadeOut", &T::fadeOut), opt("volumeEnvelope", &T::volumeEnvelope), cueImagingFields<T>(),
        gateAndCompressorFields<T>(), limiterFields<T>(), orDefault("compOutputGainDB", &T::compOutputGainDB),
        orDefault("channelGainDB", &T::channelGainDB), orDefault("varispeedOn", &T::varispeedOn),
        orDefault("outputBus", &T::outputBus), opt("busSends", &T::busSends), orDefault("reverbHpfHz", &T::reverbHpfHz),
        orDefault("reverbLpfHz", &T::reverbLpfHz));
};

template <> struct qv::json::Codec<qv::CueEffects> : FieldCodec<qv::CueEffects> {
    static qv::CueEffects decode(JsonView j, const Path& p);
};
extern template struct qv::json::FieldCodec<qv::CueEffects>;
