#include "model/EnvelopePoint.h"

#include "model/json/JsonCodec.h"

namespace qv::json {

EnvelopePoint Codec<EnvelopePoint>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    return EnvelopePoint{r.required<Uuid>("id"), r.required<double>("time"), r.required<double>("level")};
}

void Codec<EnvelopePoint>::write(Writer& out, const EnvelopePoint& v) {
    ObjectWriter w(out);
    w.set("id", v.id);
    w.set("level", v.level);
    w.set("time", v.time);
    w.end();
}

} // namespace qv::json
