#include "model/Quorvale.h"

#include "model/TextTrim.h"
#include "model/json/JsonCodec.h"

#include <cmath>

namespace qv {

double StackStep::clampedBpm(double bpm) {
    if (std::isnan(bpm)) return kDefaultBpm;
    if (bpm < kMinBpm) return kMinBpm;
    if (bpm > kMaxBpm) return kMaxBpm;
    return bpm;
}

} // namespace qv

namespace qv::json {

namespace {

// A cue number is a label: text (trimmed; blank is none) or a whole number written in decimal.
// Any other value reads as none and never fails the step.
std::optional<std::string> decodeCueNumber(const ObjectReader& r) {
    const auto v = r.find("cueNumber");
    if (!v) return std::nullopt;
    if (v->is_string()) {
        std::string text = trimmingWhitespace(v->text());
        if (text.empty()) return std::nullopt;
        return text;
    }
    try {
        return std::to_string(Codec<std::int64_t>::decode(*v, r.child("cueNumber")));
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

} // namespace

StackStep Codec<StackStep>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    const StackStep d;
    StackStep s;
    s.id = r.required<Uuid>("id");
    s.buttonId = r.optional<Uuid>("buttonId");
    s.title = r.required<std::string>("title");
    s.preWait = r.value("preWait", d.preWait);
    s.postWait = r.value("postWait", d.postWait);
    s.continueMode = r.value("continueMode", d.continueMode);
    s.armed = r.value("armed", d.armed);
    s.notes = r.value("notes", d.notes);
    s.cueNumber = decodeCueNumber(r);
    s.hotkey = r.optional<std::string>("hotkey");
    s.flagged = r.value("flagged", d.flagged);
    s.fadeStopOthers = r.value("fadeStopOthers", d.fadeStopOthers);
    s.secondTrigger = r.value("secondTrigger", d.secondTrigger);
    s.setBpm(r.value("bpm", d.bpm));
    return s;
}

void Codec<StackStep>::write(Writer& out, const StackStep& v) {
    ObjectWriter w(out);
    w.set("armed", v.armed);
    w.set("bpm", v.bpm);
    w.setOptional("buttonId", v.buttonId);
    w.set("continueMode", v.continueMode);
    w.setOptional("cueNumber", v.cueNumber);
    w.set("fadeStopOthers", v.fadeStopOthers);
    w.set("flagged", v.flagged);
    w.setOptional("hotkey", v.hotkey);
    w.set("id", v.id);
    w.set("notes", v.notes);
    w.set("postWait", v.postWait);
    w.set("preWait", v.preWait);
    w.set("secondTrigger", v.secondTrigger);
    w.set("title", v.title);
    w.end();
}

Quorvale Codec<Quorvale>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    Quorvale q;
    q.id = r.required<Uuid>("id");
    q.name = r.required<std::string>("name");
    q.steps = r.value("steps", std::vector<StackStep>{});
    q.defaultContinueMode = r.value("defaultContinueMode", StackContinueMode::stop);
    q.notes = r.value("notes", std::string{});
    return q;
}

void Codec<Quorvale>::write(Writer& out, const Quorvale& v) {
    ObjectWriter w(out);
    w.set("defaultContinueMode", v.defaultContinueMode);
    w.set("id", v.id);
    w.set("name", v.name);
    w.set("notes", v.notes);
    w.set("steps", v.steps);
    w.end();
}

} // namespace qv::json
