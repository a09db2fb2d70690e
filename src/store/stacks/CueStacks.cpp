// The cue stacks group: built with the store; going, it cancels its pending work.
#include "store/stacks/CueStacks.h"

namespace qv {

CueStacks::CueStacks(Settings& settings, EngineCache& cache, EngineFiring& firing, engine::EngineClock& clock, StorePrompter& prompter,
                     CommandPath& commands, ShowDocument& document, ShowFiles& files, StatusLine& status,
                     ViewPrefs& view, Playback& playback, ShowEditing& editing, MediaOps& media, Clocks& clocks)
    : StoreGroup(settings), cache_(cache), firing_(firing), clock_(clock), prompter_(prompter), commands_(commands),
      document_(document), files_(files), status_(status), view_(view), playback_(playback), editing_(editing),
      media_(media), clocks_(clocks) {}
CueStacks::~CueStacks() {
    flashClearWork_.reset();
    sequenceTokens_.clear();
}

} // namespace qv
