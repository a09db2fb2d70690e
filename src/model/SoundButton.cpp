/*
 * Reads and writes pads and their kinds as JSON; a kind value is read leniently, a missing kind
 * key is an error.
 */
#include "model/SoundButton.h"

#include "model/json/FieldCodec.h"

namespace qv::json {

ButtonKind Codec<ButtonKind>::decode(JsonView j, const Path&) {
    if (!j.is_string()) return ButtonKind::sound;
    return fromRaw<ButtonKind>(j.text()).value_or(ButtonKind::sound);
}

void Codec<ButtonKind>::write(Writer& out, ButtonKind v) { out.string(toRaw(v)); }

template struct FieldCodec<VideoCueOptions>;

ButtonKind AnyKindText::decode(const ObjectReader& r, std::string_view key, ButtonKind) const {
    const auto kind = r.member(key);
    // fail must not return, since the next statement dereferences kind.
    if (!kind) r.fail(key, "required key is missing");
    return Codec<ButtonKind>::decode(*kind, r.child(key));
}

template struct FieldCodec<SoundButton>;

} // namespace qv::json
