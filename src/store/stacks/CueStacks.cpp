// The cue stacks group: built with the store; going, it cancels its pending work.
#include "store/stacks/CueStacks.h"

namespace qv {

CueStacks::CueStacks(AppStore& store, Settings& settings) : StoreGroup(store, settings) {}
CueStacks::~CueStacks() {
    flashClearWork_.reset();
    sequenceTokens_.clear();
}

} // namespace qv
