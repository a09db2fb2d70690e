#include "model/ImagingPreset.h"

#include "model/json/JsonCodec.h"

namespace qv::json {

ImagingPreset Codec<ImagingPreset>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    const ImagingPreset d;
    ImagingPreset v;
    forEachImagingField([&r](const char* key, auto& field, const auto& fallback) { field = r.value(key, fallback); }, v,
                        d);

    // Older files kept these three as linear amplitudes.
    using R = DynamicsRange;
    v.gateThreshold = R::gateThreshold.clamp(R::levelFromStored(v.gateThreshold, d.gateThreshold), d.gateThreshold);
    v.compThreshold = R::compThreshold.clamp(R::levelFromStored(v.compThreshold, d.compThreshold), d.compThreshold);
    v.limiterCeiling =
        R::limiterCeiling.clamp(R::levelFromStored(v.limiterCeiling, d.limiterCeiling), d.limiterCeiling);
    return v;
}

void Codec<ImagingPreset>::write(Writer& out, const ImagingPreset& v) {
    ObjectWriter w(out);
    forEachImagingField([&w](const char* key, const auto& field) { w.set(key, field); }, v);
    w.end();
}

} // namespace qv::json
