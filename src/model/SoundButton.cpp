#include "model/SoundButton.h"

#include "model/json/FieldCodec.h"

namespace qv::json {

ButtonKind Codec<ButtonKind>::decode(JsonView j, const Path&) {
    if (!j.is_string()) return ButtonKind::sound;
    return fromRaw<ButtonKind>(j.text()).value_or(ButtonKind::sound);
}

void Codec<ButtonKind>::write(Writer& out, ButtonKind v) { out.string(toRaw(v)); }

VideoCueOptions Codec<VideoCueOptions>::decode(JsonView j, const Path& p) {
    return decodeFields<VideoCueOptions>(j, p);
}

void Codec<VideoCueOptions>::write(Writer& out, const VideoCueOptions& v) { writeFields(out, v); }

ButtonKind AnyKindText::decode(const ObjectReader& r, std::string_view key, ButtonKind) const {
    const auto kind = r.member(key);
    if (!kind) r.fail(key, "required key is missing");
    return Codec<ButtonKind>::decode(*kind, r.child(key));
}

SoundButton Codec<SoundButton>::decode(JsonView j, const Path& p) { return decodeFields<SoundButton>(j, p); }

void Codec<SoundButton>::write(Writer& out, const SoundButton& v) { writeFields(out, v); }

} // namespace qv::json
