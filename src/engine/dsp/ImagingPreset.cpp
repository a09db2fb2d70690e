/*
 * Reads and writes an imaging preset as JSON, with one field visitor supplying the keys in both
 * directions. Decoding fills the fields first and only then converts and clamps the three level
 * fields; encoding writes the values as they stand.
 */
#include "engine/dsp/ImagingPreset.h"

#include "model/CueEffects.h"
#include "model/json/JsonCodec.h"

#include <algorithm>

namespace qv::json {

ImagingPreset Codec<ImagingPreset>::decode(const Json& j, const Path& p) {
    ObjectReader r(j, p);
    // Default-constructed, so its member values are the fallbacks for missing keys and for the
    // threshold conversion below.
    const ImagingPreset d;
    ImagingPreset v;
    forEachImagingField([&r](const char* key, auto& field, const auto& fallback) { field = r.value(key, fallback); }, v,
                        d);

    // Older files kept these three as linear amplitudes.
    v.gateThreshold = std::clamp(CueEffects::thresholdFromStored(v.gateThreshold, d.gateThreshold), -80.0f, 0.0f);
    v.compThreshold = std::clamp(CueEffects::thresholdFromStored(v.compThreshold, d.compThreshold), -60.0f, 0.0f);
    v.limiterCeiling = std::clamp(CueEffects::thresholdFromStored(v.limiterCeiling, d.limiterCeiling), -6.0f, 0.0f);
    return v;
}

Json Codec<ImagingPreset>::encode(const ImagingPreset& v) {
    ObjectWriter w;
    forEachImagingField([&w](const char* key, const auto& field) { w.set(key, field); }, v);
    return w.take();
}

} // namespace qv::json
