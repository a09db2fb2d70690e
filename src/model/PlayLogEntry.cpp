#include "model/PlayLogEntry.h"

#include "model/json/FieldCodec.h"

namespace qv::json {

PlayLogEntry Codec<PlayLogEntry>::decode(JsonView j, const Path& p) { return decodeFields<PlayLogEntry>(j, p); }

void Codec<PlayLogEntry>::write(Writer& out, const PlayLogEntry& v) { writeFields(out, v); }

RosterPlayer Codec<RosterPlayer>::decode(JsonView j, const Path& p) { return decodeFields<RosterPlayer>(j, p); }

void Codec<RosterPlayer>::write(Writer& out, const RosterPlayer& v) { writeFields(out, v); }

} // namespace qv::json
