#include "model/audio_editor/MiniDawProcessing.h"

#include "model/CueEffects.h"
#include "model/json/FieldCodec.h"

#include <algorithm>
#include <cmath>

namespace qv {

MiniDawDynamics MiniDawDynamics::fromCue(const CueEffects& cue) { return MiniDawDynamics(cue.dynamics()); }

CueEffects MiniDawImaging::asCueEffects(double pan) const {
    // The processors' limits, then the cue's delay range; a value that is not a number falls back to
    // neutral, so the cue record stays writable.
    BasicImagingParams<float> imaging(clamped());
    imaging.delayMs = static_cast<float>(ImagingRange::delayMs.clamp(delayMs, 0.0));
    CueEffects c = CueEffects::flat();
    c.imaging() = imaging;
    c.pan = static_cast<float>(ImagingRange::pan.clamp(pan, 0.0));
    c.gateOn = false;
    c.compOn = false;
    c.limiterOn = false;
    c.channelGainDB = 0;
    return c;
}

} // namespace qv

namespace qv::json {

namespace {

// Earlier versions stored the gate and compressor thresholds and the limiter ceiling as linear
// levels (0…1); the shared rule turns them into decibels, in single precision as written.
double readThreshold(const ObjectReader& r, std::string_view key, double fallback) {
    const auto stored = r.optional<double>(key);
    if (!stored) return fallback;
    return DynamicsRange::levelFromStored(static_cast<float>(*stored), static_cast<float>(fallback));
}

// An absent ceiling is the default in single precision, as earlier versions stored it.
double readLimiterCeiling(const ObjectReader& r) {
    const auto fallback = static_cast<float>(MiniDawDynamics::editorDefault().limiterCeiling);
    const auto stored = r.optional<double>("limiterCeiling");
    if (!stored) return fallback;
    return DynamicsRange::limiterCeiling.clamp(DynamicsRange::levelFromStored(static_cast<float>(*stored), fallback),
                                               fallback);
}

} // namespace

MiniDawEQ Codec<MiniDawEQ>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    MiniDawEQ eq;
    if (r.has("gainsDB")) {
        readFields(r, eq);
    } else {
        // The three-band EQ of earlier documents spread over the fixed bands, enabled as a new EQ is.
        const double low = r.value<double>("lowDB", 0), mid = r.value<double>("midDB", 0),
                     high = r.value<double>("highDB", 0);
        eq.gainsDB = {low, low, low, 0, 0, mid, mid, mid, mid, 0, 0, high, high, high, high};
    }
    eq.normalize();
    return eq;
}

template struct FieldCodec<MiniDawEQ>;

MiniDawDynamics Codec<MiniDawDynamics>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    const MiniDawDynamics d;
    MiniDawDynamics out;
    // Every field as stored (or the default), then the levels older documents may hold as linear ones.
    readFields(r, out);
    out.gateThreshold = readThreshold(r, "gateThreshold", d.gateThreshold);
    out.compThreshold = readThreshold(r, "compThreshold", d.compThreshold);
    out.limiterCeiling = readLimiterCeiling(r);
    return out;
}

template struct FieldCodec<MiniDawDynamics>;
template struct FieldCodec<MiniDawImaging>;

} // namespace qv::json
