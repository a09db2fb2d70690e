/*
 * Instantiates the JSON codecs of the saved view records, matching the header's extern template
 * declarations.
 */
#include "model/SavedViewLayout.h"

#include "model/json/FieldCodec.h"

namespace qv::json {

template struct FieldCodec<WorkspaceChromeState>;
template struct FieldCodec<StackListColumns>;
template struct FieldCodec<ViewLayoutSnapshot>;
template struct FieldCodec<SavedViewLayout>;

} // namespace qv::json
