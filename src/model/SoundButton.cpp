#include "model/SoundButton.h"

#include "model/json/JsonCodec.h"

namespace qv::json {

ButtonKind Codec<ButtonKind>::decode(JsonView j, const Path&) {
    if (!j.is_string()) return ButtonKind::sound;
    return fromRaw<ButtonKind>(j.text()).value_or(ButtonKind::sound);
}

void Codec<ButtonKind>::write(Writer& out, ButtonKind v) { out.string(toRaw(v)); }

VideoCueOptions Codec<VideoCueOptions>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    VideoCueOptions v;
    v.loop = r.required<bool>("loop");
    v.fit = r.optional<DsmVideoFit>("fit");
    v.endAction = r.optional<DsmVideoEndAction>("endAction");
    v.opacity = r.required<double>("opacity");
    v.fadeInSec = r.required<double>("fadeInSec");
    return v;
}

void Codec<VideoCueOptions>::write(Writer& out, const VideoCueOptions& v) {
    ObjectWriter w(out);
    w.setOptional("endAction", v.endAction);
    w.set("fadeInSec", v.fadeInSec);
    w.setOptional("fit", v.fit);
    w.set("loop", v.loop);
    w.set("opacity", v.opacity);
    w.end();
}

SoundButton Codec<SoundButton>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    SoundButton b;
    b.id = r.required<Uuid>("id");
    b.title = r.required<std::string>("title");
    b.subtitle = r.required<std::string>("subtitle");
    b.filePath = r.optional<std::string>("filePath");
    b.duration = r.required<double>("duration");
    b.markIn = r.required<double>("markIn");
    b.markOut = r.optional<double>("markOut");
    b.hotkey = r.optional<std::string>("hotkey");
    // The kind key must be there, but whatever it holds (even null) reads as a kind.
    const auto kind = r.member("kind");
    if (!kind) r.fail("kind", "required key is missing");
    b.kind = Codec<ButtonKind>::decode(*kind, r.child("kind"));
    b.effects = r.required<CueEffects>("effects");
    b.loop = r.required<bool>("loop");
    b.stackSecondPress = r.optional<bool>("stackSecondPress");
    b.colorOverride = r.optional<std::uint32_t>("colorOverride");
    // An older pad without a binding stays without one (unlike a blank pad).
    b.midi = r.optional<MidiBinding>("midi");
    b.videoSurface = r.optional<std::string>("videoSurface");
    b.videoFullscreen = r.optional<bool>("videoFullscreen");
    b.videoOptions = r.optional<VideoCueOptions>("videoOptions");
    return b;
}

void Codec<SoundButton>::write(Writer& out, const SoundButton& v) {
    std::optional<std::string> formed;
    const std::optional<std::string>& filePath = out.mediaPath(v.filePath, formed);
    ObjectWriter w(out);
    w.setOptional("colorOverride", v.colorOverride);
    w.set("duration", v.duration);
    w.set("effects", v.effects);
    w.setOptional("filePath", filePath);
    w.setOptional("hotkey", v.hotkey);
    w.set("id", v.id);
    w.set("kind", v.kind);
    w.set("loop", v.loop);
    w.set("markIn", v.markIn);
    w.setOptional("markOut", v.markOut);
    w.setOptional("midi", v.midi);
    w.setOptional("stackSecondPress", v.stackSecondPress);
    w.set("subtitle", v.subtitle);
    w.set("title", v.title);
    w.setOptional("videoFullscreen", v.videoFullscreen);
    w.setOptional("videoOptions", v.videoOptions);
    w.setOptional("videoSurface", v.videoSurface);
    w.end();
}

} // namespace qv::json
