// The cue stacks group: built with the store; going, it cancels its pending work.
#include "store/stacks/CueStacks.h"

namespace qv {

CueStacks::CueStacks(const GroupBasics& basics, ShowDocument& document, ViewPrefs& view, Playback& playback,
                     ShowEditing& editing, MediaOps& media, Clocks& clocks)
    : StoreGroup(basics), cache_(basics.cache), firing_(basics.firing), clock_(basics.clock),
      prompter_(basics.prompter), commands_(basics.commands), document_(document), status_(basics.status), view_(view),
      playback_(playback), editing_(editing), media_(media), clocks_(clocks) {}
CueStacks::~CueStacks() {
    flashClearWork_.reset();
    sequenceTokens_.clear();
}

} // namespace qv
