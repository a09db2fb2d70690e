#pragma once
// A copy of a pad's imaging, clean-up and dynamics settings: the cue editor's A/B snapshot and the
// store's imaging clipboard. Compressor attack, release and output gain and the channel gain are not
// part of it; they stay with the pad when a preset is applied. The imaging and dynamics settings are
// the shared records of those parameters, in a pad's single precision.
#include "model/AudioBusId.h"
#include "model/ChannelMode.h"
#include "model/DynamicsParams.h"
#include "model/ImagingParams.h"
#include "model/json/JsonFwd.h"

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

/// Calls `f(key, field...)` once per preset field, with the key it is stored under and that field of
/// each record: presets, or any record holding the same fields (a pad's CueEffects). The one list of
/// what a preset holds, for copying, reading and writing.
template <class F, class... Records> void forEachImagingField(F&& f, Records&... records) {
    f("pan", records.pan...);
    f("channelMode", records.channelMode...);
    f("invertPhaseL", records.invertPhaseL...);
    f("invertPhaseR", records.invertPhaseR...);
    f("gainL", records.gainL...);
    f("gainR", records.gainR...);
    f("muteL", records.muteL...);
    f("muteR", records.muteR...);
    f("normalize", records.normalize...);
    f("width", records.width...);
    f("delayMs", records.delayMs...);
    f("dcRemove", records.dcRemove...);
    f("hpfHz", records.hpfHz...);
    f("lpfHz", records.lpfHz...);
    f("gateOn", records.gateOn...);
    f("gateThreshold", records.gateThreshold...);
    f("gateAttackMs", records.gateAttackMs...);
    f("gateHoldMs", records.gateHoldMs...);
    f("gateReleaseMs", records.gateReleaseMs...);
    f("gateRangeDB", records.gateRangeDB...);
    f("compOn", records.compOn...);
    f("compThreshold", records.compThreshold...);
    f("compRatio", records.compRatio...);
    f("compKneeDB", records.compKneeDB...);
    f("limiterOn", records.limiterOn...);
    f("limiterThreshold", records.limiterThreshold...);
    f("limiterCeiling", records.limiterCeiling...);
    f("limiterReleaseMs", records.limiterReleaseMs...);
    f("varispeedOn", records.varispeedOn...);
    f("outputBus", records.outputBus...);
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

/// Decoding is tolerant: every key is optional (missing keys take the defaults above), and thresholds
/// and the ceiling once stored as linear amplitudes are converted to dB and clamped. A key of the wrong
/// type or an unknown bus or channel-mode string fails the decode.
template <> struct qv::json::Codec<qv::ImagingPreset> {
    static qv::ImagingPreset decode(JsonView j, const Path& p);
    static void write(Writer& out, const qv::ImagingPreset& v);
};
