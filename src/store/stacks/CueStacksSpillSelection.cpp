// The spill's one plain option: whether Show mode's spill leaves the operator's pad selection alone.
#include "store/document/ShowDocument.h"
#include "store/stacks/CueStacks.h"

namespace qv {

void CueStacks::setSpillNeverStealsSelection(bool on) {
    document_.editShowOptions([on](ShowOptions& o) { o.spillNeverStealSelectionInShowMode = on; });
}

} // namespace qv
