#include "model/EnvelopePoint.h"

#include "model/json/FieldCodec.h"

namespace qv::json {

EnvelopePoint Codec<EnvelopePoint>::decode(JsonView j, const Path& p) { return decodeFields<EnvelopePoint>(j, p); }

void Codec<EnvelopePoint>::write(Writer& out, const EnvelopePoint& v) { writeFields(out, v); }

} // namespace qv::json
