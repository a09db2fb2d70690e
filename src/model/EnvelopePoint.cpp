/*
 * Compiles the envelope point's JSON codec once, matching the header's extern template
 * declaration.
 */
#include "model/EnvelopePoint.h"

#include "model/json/FieldCodec.h"

namespace qv::json {

template struct FieldCodec<EnvelopePoint>;

} // namespace qv::json
