// The show document group: built with the store, gone with it.
#include "store/document/ShowDocument.h"

namespace qv {

ShowDocument::ShowDocument(const GroupBasics& basics, ShowFiles& files, ShellState& shell, ViewPrefs& view,
                           Playback& playback, CueStacks& stacks, Clocks& clocks, AudioPatch& patch)
    : StoreGroup(basics), clock_(basics.clock), files_(files), shell_(shell), status_(basics.status), view_(view),
      playback_(playback), stacks_(stacks), clocks_(clocks), patch_(patch) {}
ShowDocument::~ShowDocument() = default;

} // namespace qv
