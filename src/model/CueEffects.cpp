#include "model/CueEffects.h"

#include "model/json/DynamicsFields.h"
#include "model/json/JsonCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv {

bool CueEffects::needsChannelProcess() const {
    return imagingActive() || normalize || gateOn || compOn || channelGainDB > 0.001f || limiterOn ||
           (varispeedOn && std::abs(tempo - 1) > 0.01f);
}

std::vector<BusSend> CueEffects::resolvedSends() const {
    std::vector<BusSend> out;
    if (auto bus = busOf(outputBus)) out.push_back(BusSend{*bus, 1});
    if (!busSends) return out;
    for (const BusSend& send : *busSends) {
        if (!(send.gain > 0.001f)) continue;
        const float g = std::min(send.gain, 1.0f);
        auto it = std::find_if(out.begin(), out.end(), [&](const BusSend& s) { return s.bus == send.bus; });
        if (it != out.end())
            it->gain = std::max(it->gain, g);
        else
            out.push_back(BusSend{send.bus, g});
    }
    return out;
}

void CueEffects::normalizeEQBandCount() { eq.resize(kBandCount); }

DynamicsParams CueEffects::dynamics() const { return DynamicsParams(*this, *this, compOutputGainDB); }

std::string CueEffects::panDisplay() const {
    if (std::abs(pan) < 0.02f) return "C";
    char buf[32];
    std::snprintf(buf, sizeof buf, pan < 0 ? "L%.0f" : "R%.0f", static_cast<double>(std::abs(pan) * 100));
    return buf;
}

} // namespace qv

namespace qv::json {

EQBand Codec<EQBand>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    return EQBand{r.required<float>("gainDB")};
}

void Codec<EQBand>::write(Writer& out, const EQBand& v) {
    ObjectWriter w(out);
    w.set("gainDB", v.gainDB);
    w.end();
}

BusSend Codec<BusSend>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    return BusSend{r.required<AudioBusId>("bus"), r.required<float>("gain")};
}

void Codec<BusSend>::write(Writer& out, const BusSend& v) {
    ObjectWriter w(out);
    w.set("bus", v.bus);
    w.set("gain", v.gain);
    w.end();
}

CueEffects Codec<CueEffects>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    const CueEffects d;
    CueEffects c;
    c.eq = r.required<std::vector<EQBand>>("eq");
    c.normalizeEQBandCount();
    c.eqEnabled = r.value("eqEnabled", d.eqEnabled);
    c.reverb = r.required<float>("reverb");
    c.reverbOn = r.required<bool>("reverbOn");
    c.reverbType = r.value("reverbType", d.reverbType);
    c.tempo = r.required<float>("tempo");
    c.tempoOn = r.required<bool>("tempoOn");
    c.pitchSemitones = r.required<float>("pitchSemitones");
    c.pitchOn = r.required<bool>("pitchOn");
    c.volume = r.required<float>("volume");
    c.duck = r.required<float>("duck");
    c.duckOn = r.required<bool>("duckOn");
    c.fadeIn = r.required<double>("fadeIn");
    c.fadeOut = r.required<double>("fadeOut");
    c.volumeEnvelope = r.optional<std::vector<EnvelopePoint>>("volumeEnvelope");
    c.pan = r.value("pan", d.pan);
    c.channelMode = r.value("channelMode", d.channelMode);
    c.invertPhaseL = r.value("invertPhaseL", d.invertPhaseL);
    c.invertPhaseR = r.value("invertPhaseR", d.invertPhaseR);
    c.gainL = r.value("gainL", d.gainL);
    c.gainR = r.value("gainR", d.gainR);
    c.muteL = r.value("muteL", d.muteL);
    c.muteR = r.value("muteR", d.muteR);
    c.normalize = r.value("normalize", d.normalize);
    c.width = r.value("width", d.width);
    c.delayMs = r.value("delayMs", d.delayMs);
    c.dcRemove = r.value("dcRemove", d.dcRemove);
    c.hpfHz = r.value("hpfHz", d.hpfHz);
    c.lpfHz = r.value("lpfHz", d.lpfHz);
    // Thresholds and the ceiling may be linear levels of older documents; the clamps are those of the
    // shared ranges, for the fields this record keeps in range.
    using R = DynamicsRange;
    auto level = [&r](const char* key, float fallback) { return R::levelFromStored(r.value(key, fallback), fallback); };
    // Every field as stored (or the default), then the kept ones to their ranges.
    const auto read = [&r](const char* key, auto& field) { field = r.value(key, field); };
    visitGateAndCompressor(c, c, read);
    visitLimiter(c, read);
    c.gateThreshold = R::gateThreshold.clamp(level("gateThreshold", d.gateThreshold), d.gateThreshold);
    c.gateRangeDB = R::gateRangeDB.clamp(c.gateRangeDB, d.gateRangeDB);
    c.compThreshold = R::compThreshold.clamp(level("compThreshold", d.compThreshold), d.compThreshold);
    c.compKneeDB = R::compKneeDB.clamp(c.compKneeDB, d.compKneeDB);
    c.compOutputGainDB = R::makeupGainDB.clamp(r.value("compOutputGainDB", d.compOutputGainDB), d.compOutputGainDB);
    c.channelGainDB = R::channelGainDB.clamp(r.value("channelGainDB", d.channelGainDB), d.channelGainDB);
    c.limiterThreshold = R::limiterThreshold.clamp(c.limiterThreshold, d.limiterThreshold);
    c.limiterCeiling = R::limiterCeiling.clamp(level("limiterCeiling", d.limiterCeiling), d.limiterCeiling);
    c.limiterReleaseMs = R::cueLimiterReleaseMs.clamp(c.limiterReleaseMs, d.limiterReleaseMs);
    c.varispeedOn = r.value("varispeedOn", d.varispeedOn);
    c.outputBus = r.value("outputBus", d.outputBus);
    c.busSends = r.optional<std::vector<BusSend>>("busSends");
    c.reverbHpfHz = r.value("reverbHpfHz", d.reverbHpfHz);
    c.reverbLpfHz = r.value("reverbLpfHz", d.reverbLpfHz);
    return c;
}

void Codec<CueEffects>::write(Writer& out, const CueEffects& v) {
    // In key order, the dynamics' keys among the others (not through their visitors): given so, every field
    // is written as it comes.
    ObjectWriter w(out);
    w.setOptional("busSends", v.busSends);
    w.set("channelGainDB", v.channelGainDB);
    w.set("channelMode", v.channelMode);
    w.set("compAttackMs", v.compAttackMs);
    w.set("compKneeDB", v.compKneeDB);
    w.set("compOn", v.compOn);
    w.set("compOutputGainDB", v.compOutputGainDB);
    w.set("compRatio", v.compRatio);
    w.set("compReleaseMs", v.compReleaseMs);
    w.set("compThreshold", v.compThreshold);
    w.set("dcRemove", v.dcRemove);
    w.set("delayMs", v.delayMs);
    w.set("duck", v.duck);
    w.set("duckOn", v.duckOn);
    w.set("eq", v.eq);
    w.set("eqEnabled", v.eqEnabled);
    w.set("fadeIn", v.fadeIn);
    w.set("fadeOut", v.fadeOut);
    w.set("gainL", v.gainL);
    w.set("gainR", v.gainR);
    w.set("gateAttackMs", v.gateAttackMs);
    w.set("gateHoldMs", v.gateHoldMs);
    w.set("gateOn", v.gateOn);
    w.set("gateRangeDB", v.gateRangeDB);
    w.set("gateReleaseMs", v.gateReleaseMs);
    w.set("gateThreshold", v.gateThreshold);
    w.set("hpfHz", v.hpfHz);
    w.set("invertPhaseL", v.invertPhaseL);
    w.set("invertPhaseR", v.invertPhaseR);
    w.set("limiterCeiling", v.limiterCeiling);
    w.set("limiterOn", v.limiterOn);
    w.set("limiterReleaseMs", v.limiterReleaseMs);
    w.set("limiterThreshold", v.limiterThreshold);
    w.set("lpfHz", v.lpfHz);
    w.set("muteL", v.muteL);
    w.set("muteR", v.muteR);
    w.set("normalize", v.normalize);
    w.set("outputBus", v.outputBus);
    w.set("pan", v.pan);
    w.set("pitchOn", v.pitchOn);
    w.set("pitchSemitones", v.pitchSemitones);
    w.set("reverb", v.reverb);
    w.set("reverbHpfHz", v.reverbHpfHz);
    w.set("reverbLpfHz", v.reverbLpfHz);
    w.set("reverbOn", v.reverbOn);
    w.set("reverbType", v.reverbType);
    w.set("tempo", v.tempo);
    w.set("tempoOn", v.tempoOn);
    w.set("varispeedOn", v.varispeedOn);
    w.set("volume", v.volume);
    w.setOptional("volumeEnvelope", v.volumeEnvelope);
    w.set("width", v.width);
    w.end();
}

} // namespace qv::json
