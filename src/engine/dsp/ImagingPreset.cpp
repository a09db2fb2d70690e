#include "engine/dsp/ImagingPreset.h"

#include "model/CueEffects.h"
#include "model/json/JsonCodec.h"

#include <algorithm>

namespace qv::json {

ImagingPreset Codec<ImagingPreset>::decode(const Json& j, const Path& p) {
    ObjectReader r(j, p);
    const ImagingPreset d;
    ImagingPreset v;
    v.pan = r.value("pan", d.pan);
    v.channelMode = r.value("channelMode", d.channelMode);
    v.invertPhaseL = r.value("invertPhaseL", d.invertPhaseL);
    v.invertPhaseR = r.value("invertPhaseR", d.invertPhaseR);
    v.gainL = r.value("gainL", d.gainL);
    v.gainR = r.value("gainR", d.gainR);
    v.muteL = r.value("muteL", d.muteL);
    v.muteR = r.value("muteR", d.muteR);
    v.normalize = r.value("normalize", d.normalize);
    v.width = r.value("width", d.width);
    v.delayMs = r.value("delayMs", d.delayMs);
    v.dcRemove = r.value("dcRemove", d.dcRemove);
    v.hpfHz = r.value("hpfHz", d.hpfHz);
    v.lpfHz = r.value("lpfHz", d.lpfHz);
    v.gateOn = r.value("gateOn", d.gateOn);
    v.gateThreshold = r.value("gateThreshold", d.gateThreshold);
    v.gateAttackMs = r.value("gateAttackMs", d.gateAttackMs);
    v.gateHoldMs = r.value("gateHoldMs", d.gateHoldMs);
    v.gateReleaseMs = r.value("gateReleaseMs", d.gateReleaseMs);
    v.gateRangeDB = r.value("gateRangeDB", d.gateRangeDB);
    v.compOn = r.value("compOn", d.compOn);
    v.compThreshold = r.value("compThreshold", d.compThreshold);
    v.compRatio = r.value("compRatio", d.compRatio);
    v.compKneeDB = r.value("compKneeDB", d.compKneeDB);
    v.limiterOn = r.value("limiterOn", d.limiterOn);
    v.limiterThreshold = r.value("limiterThreshold", d.limiterThreshold);
    v.limiterCeiling = r.value("limiterCeiling", d.limiterCeiling);
    v.limiterReleaseMs = r.value("limiterReleaseMs", d.limiterReleaseMs);
    v.varispeedOn = r.value("varispeedOn", d.varispeedOn);
    v.outputBus = r.value("outputBus", d.outputBus);

    // Older files kept these three as linear amplitudes.
    v.gateThreshold = std::clamp(CueEffects::thresholdFromStored(v.gateThreshold, d.gateThreshold), -80.0f, 0.0f);
    v.compThreshold = std::clamp(CueEffects::thresholdFromStored(v.compThreshold, d.compThreshold), -60.0f, 0.0f);
    v.limiterCeiling = std::clamp(CueEffects::thresholdFromStored(v.limiterCeiling, d.limiterCeiling), -6.0f, 0.0f);
    return v;
}

Json Codec<ImagingPreset>::encode(const ImagingPreset& v) {
    ObjectWriter w;
    w.set("pan", v.pan);
    w.set("channelMode", v.channelMode);
    w.set("invertPhaseL", v.invertPhaseL);
    w.set("invertPhaseR", v.invertPhaseR);
    w.set("gainL", v.gainL);
    w.set("gainR", v.gainR);
    w.set("muteL", v.muteL);
    w.set("muteR", v.muteR);
    w.set("normalize", v.normalize);
    w.set("width", v.width);
    w.set("delayMs", v.delayMs);
    w.set("dcRemove", v.dcRemove);
    w.set("hpfHz", v.hpfHz);
    w.set("lpfHz", v.lpfHz);
    w.set("gateOn", v.gateOn);
    w.set("gateThreshold", v.gateThreshold);
    w.set("gateAttackMs", v.gateAttackMs);
    w.set("gateHoldMs", v.gateHoldMs);
    w.set("gateReleaseMs", v.gateReleaseMs);
    w.set("gateRangeDB", v.gateRangeDB);
    w.set("compOn", v.compOn);
    w.set("compThreshold", v.compThreshold);
    w.set("compRatio", v.compRatio);
    w.set("compKneeDB", v.compKneeDB);
    w.set("limiterOn", v.limiterOn);
    w.set("limiterThreshold", v.limiterThreshold);
    w.set("limiterCeiling", v.limiterCeiling);
    w.set("limiterReleaseMs", v.limiterReleaseMs);
    w.set("varispeedOn", v.varispeedOn);
    w.set("outputBus", v.outputBus);
    return w.take();
}

} // namespace qv::json
