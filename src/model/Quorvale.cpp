/*
 * Limits step tempos, reads cue numbers leniently and instantiates the JSON codecs of steps and
 * stacks.
 */
#include "model/Quorvale.h"

#include "model/TextTrim.h"
#include "model/json/FieldCodec.h"

#include <cmath>

namespace qv {

double StackStep::clampedBpm(double bpm) {
    // NaN fails both comparisons below and would otherwise be returned unchanged; infinities end
    // at the limits.
    if (std::isnan(bpm)) return kDefaultBpm;
    if (bpm < kMinBpm) return kMinBpm;
    if (bpm > kMaxBpm) return kMaxBpm;
    return bpm;
}

} // namespace qv

namespace qv::json {

std::optional<std::string> CueNumberText::decode(const ObjectReader& r, std::string_view key,
                                                 const std::optional<std::string>&) const {
    const auto v = r.find(key);
    if (!v) return std::nullopt;
    if (v->is_string()) {
        std::string text = trimmingWhitespace(v->text());
        if (text.empty()) return std::nullopt;
        return text;
    }
    try {
        // The number 7 becomes "7"; a value the integer codec rejects costs the label, not the
        // step.
        return std::to_string(Codec<std::int64_t>::decode(*v, r.child(key)));
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

template struct FieldCodec<StackStep>;
template struct FieldCodec<Quorvale>;

} // namespace qv::json
