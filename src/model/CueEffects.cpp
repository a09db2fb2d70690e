/*
 * Answers what one pad's settings mean for playback and display, and decodes the stored record.
 * Decoding reads the fields, brings the EQ to its band count and then limits the dynamics, with
 * the defaults as fallback values. The queries are const and work from the fields as they stand,
 * so they follow every edit without a refresh.
 */
#include "model/CueEffects.h"

#include "model/json/FieldCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv {

// Varispeed counts only when the tempo is more than 0.01 away from 1: 1.005 alone asks for no
// processing.
bool CueEffects::needsChannelProcess() const {
    return imagingActive() || normalize || gateOn || compOn || channelGainDB > 0.001f || limiterOn ||
           (varispeedOn && std::abs(tempo - 1) > 0.01f);
}

std::vector<BusSend> CueEffects::resolvedSends() const {
    std::vector<BusSend> out;
    // The main output goes in first at full gain, so an extra send to the same bus cannot lower
    // it.
    if (auto bus = busOf(outputBus)) out.push_back(BusSend{*bus, 1});
    if (!busSends) return out;
    for (const BusSend& send : *busSends) {
        // Written as a negated comparison so that a gain that is not a number is dropped too.
        if (!(send.gain > 0.001f)) continue;
        const float g = std::min(send.gain, 1.0f);
        // Sends to one bus are merged by the larger gain, not summed: 0.3 and 0.7 give 0.7.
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
    // 0.01 reads "C", -0.5 reads "L50".
    if (std::abs(pan) < 0.02f) return "C";
    char buf[32];
    std::snprintf(buf, sizeof buf, pan < 0 ? "L%.0f" : "R%.0f", static_cast<double>(std::abs(pan) * 100));
    return buf;
}

} // namespace qv

namespace qv::json {

template struct FieldCodec<EQBand>;
template struct FieldCodec<BusSend>;

CueEffects Codec<CueEffects>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    const CueEffects d;
    CueEffects c;
    readFields(r, c);
    c.normalizeEQBandCount();
    // Thresholds and the ceiling may be linear levels of older documents; the clamps are those of the
    // shared ranges, for the fields this record keeps in range.
    using R = DynamicsRange;
    // Conversion must precede the clamp: a stored linear 0.1 becomes -20 dB, whereas clamping
    // first would cut it to 0.
    c.gateThreshold = R::gateThreshold.clamp(R::levelFromStored(c.gateThreshold, d.gateThreshold), d.gateThreshold);
    c.gateRangeDB = R::gateRangeDB.clamp(c.gateRangeDB, d.gateRangeDB);
    c.compThreshold = R::compThreshold.clamp(R::levelFromStored(c.compThreshold, d.compThreshold), d.compThreshold);
    c.compKneeDB = R::compKneeDB.clamp(c.compKneeDB, d.compKneeDB);
    c.compOutputGainDB = R::makeupGainDB.clamp(c.compOutputGainDB, d.compOutputGainDB);
    c.channelGainDB = R::channelGainDB.clamp(c.channelGainDB, d.channelGainDB);
    // Taken as decibels directly, unlike the two thresholds above and the ceiling below.
    c.limiterThreshold = R::limiterThreshold.clamp(c.limiterThreshold, d.limiterThreshold);
    c.limiterCeiling =
        R::limiterCeiling.clamp(R::levelFromStored(c.limiterCeiling, d.limiterCeiling), d.limiterCeiling);
    c.limiterReleaseMs = R::cueLimiterReleaseMs.clamp(c.limiterReleaseMs, d.limiterReleaseMs);
    return c;
}

template struct FieldCodec<CueEffects>;

} // namespace qv::json
