/*
 * Decodes an imaging preset from JSON: the field list fills a record that starts at its defaults,
 * then the two thresholds and the ceiling are brought to dB.
 */
#include "model/ImagingPreset.h"

#include "model/json/FieldCodec.h"

namespace qv::json {

ImagingPreset Codec<ImagingPreset>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    const ImagingPreset d;
    ImagingPreset v;
    readFields(r, v);

    // Older files kept these three as linear amplitudes.
    using R = DynamicsRange;
    // Conversion comes before clamping because the limits are in dB.
    v.gateThreshold = R::gateThreshold.clamp(R::levelFromStored(v.gateThreshold, d.gateThreshold), d.gateThreshold);
    v.compThreshold = R::compThreshold.clamp(R::levelFromStored(v.compThreshold, d.compThreshold), d.compThreshold);
    v.limiterCeiling =
        R::limiterCeiling.clamp(R::levelFromStored(v.limiterCeiling, d.limiterCeiling), d.limiterCeiling);
    return v;
}

template struct FieldCodec<ImagingPreset>;

} // namespace qv::json
