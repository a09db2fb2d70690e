/*
 * Instantiates the JSON codecs that the header declares as extern templates.
 */
#include "model/PlayLogEntry.h"

#include "model/json/FieldCodec.h"

namespace qv::json {

template struct FieldCodec<PlayLogEntry>;
template struct FieldCodec<RosterPlayer>;

} // namespace qv::json
