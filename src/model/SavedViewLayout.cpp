#include "model/SavedViewLayout.h"

#include "model/json/FieldCodec.h"

namespace qv::json {

WorkspaceChromeState Codec<WorkspaceChromeState>::decode(JsonView j, const Path& p) {
    return decodeFields<WorkspaceChromeState>(j, p);
}

void Codec<WorkspaceChromeState>::write(Writer& out, const WorkspaceChromeState& v) { writeFields(out, v); }

StackListColumns Codec<StackListColumns>::decode(JsonView j, const Path& p) {
    return decodeFields<StackListColumns>(j, p);
}

void Codec<StackListColumns>::write(Writer& out, const StackListColumns& v) { writeFields(out, v); }

ViewLayoutSnapshot Codec<ViewLayoutSnapshot>::decode(JsonView j, const Path& p) {
    return decodeFields<ViewLayoutSnapshot>(j, p);
}

void Codec<ViewLayoutSnapshot>::write(Writer& out, const ViewLayoutSnapshot& v) { writeFields(out, v); }

SavedViewLayout Codec<SavedViewLayout>::decode(JsonView j, const Path& p) {
    return decodeFields<SavedViewLayout>(j, p);
}

void Codec<SavedViewLayout>::write(Writer& out, const SavedViewLayout& v) { writeFields(out, v); }

} // namespace qv::json
