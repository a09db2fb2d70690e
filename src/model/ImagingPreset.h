#pragma once
// A copy of a pad's imaging, clean-up and dynamics settings: the cue editor's A/B snapshot and the
// store's imaging clipboard. Compressor attack, release and output gain and the channel gain are not
// part of it; they stay with the pad when a preset is applied. The imaging and dynamics settings are
// the shared records of those parameters, in a pad's single precision.
#include "model/AudioBusId.h"
#include "model/ChannelMode.h"
#include "model/DynamicsParams.h"
#include "model/ImagingParams.h"
#include "model/json/DynamicsFields.h"
#include "model/json/FieldList.h"

#include <string_view>
#include <tuple>
#include <type_traits>

namespace qv {

struct ImagingPreset : BasicImagingParams<float>, DynamicsStages<float> {
    float pan = 0;
    bool normalize = false;
    bool varispeedOn = false;
    CueOutputBus outputBus = CueOutputBus::automatic;

    /// Hidden: the imaging part's `clamped()` would give back only that part.
    void clamped() const = delete;

    friend bool operator==(const ImagingPreset&, const ImagingPreset&) = default;
};

} // namespace qv

namespace qv::json {

/// The imaging keys of a pad's effects, which its imaging preset holds too, in the order they are read.
template <class T> constexpr auto cueImagingFields() {
    return fieldList(orDefault("pan", &T::pan), orDefault("channelMode", &T::channelMode),
                     orDefault("invertPhaseL", &T::invertPhaseL), orDefault("invertPhaseR", &T::invertPhaseR),
                     orDefault("gainL", &T::gainL), orDefault("gainR", &T::gainR), orDefault("muteL", &T::muteL),
                     orDefault("muteR", &T::muteR), orDefault("normalize", &T::normalize),
                     orDefault("width", &T::width), orDefault("delayMs", &T::delayMs),
                     orDefault("dcRemove", &T::dcRemove), orDefault("hpfHz", &T::hpfHz), orDefault("lpfHz", &T::lpfHz));
}

/// The preset's fields in a preset or in any record holding the same fields (a pad's CueEffects): the one
/// list of what a preset holds, for copying, reading and writing.
template <class T> constexpr auto imagingPresetFields() {
    return fieldList(cueImagingFields<T>(), gateFields<T>(), orDefault("compOn", &T::compOn),
                     orDefault("compThreshold", &T::compThreshold), orDefault("compRatio", &T::compRatio),
                     orDefault("compKneeDB", &T::compKneeDB), limiterFields<T>(),
                     orDefault("varispeedOn", &T::varispeedOn), orDefault("outputBus", &T::outputBus));
}

} // namespace qv::json

namespace qv {

/// Calls `f(key, field...)` once per preset field, with the key it is stored under and that field of
/// each record: presets, or any record holding the same fields (a pad's CueEffects).
template <class F, class... Records> void forEachImagingField(F&& f, Records&... records) {
    static constexpr auto lists = std::tuple(json::imagingPresetFields<std::remove_const_t<Records>>()...);
    json::forEachFieldAlong(
        lists, [&](std::string_view key, const auto&... field) { f(key.data(), records.*field.member...); });
}

/// The preset fields of `record` (a pad's CueEffects), as they are.
template <class Record> ImagingPreset imagingPresetOf(const Record& record) {
    ImagingPreset preset;
    forEachImagingField([](const char*, auto& to, const auto& from) { to = from; }, preset, record);
    return preset;
}

/// Writes the preset's fields into `record`; every other field of the record keeps its value.
template <class Record> void applyImagingPreset(Record& record, const ImagingPreset& preset) {
    forEachImagingField([](const char*, auto& to, const auto& from) { to = from; }, record, preset);
}

} // namespace qv

template <> struct qv::json::Fields<qv::ImagingPreset> {
    static constexpr auto list = imagingPresetFields<qv::ImagingPreset>();
};

/// Decoding is tolerant: every key is optional (missing keys take the defaults above), and thresholds
/// and the ceiling once stored as linear amplitudes are converted to dB and clamped. A key of the wrong
/// type or an unknown bus or channel-mode string fails the decode.
template <> struct qv::json::Codec<qv::ImagingPreset> : FieldCodec<qv::ImagingPreset> {
    static qv::ImagingPreset decode(JsonView j, const Path& p);
};
extern template struct qv::json::FieldCodec<qv::ImagingPreset>;
