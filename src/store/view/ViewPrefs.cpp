// The view preferences group: built with the store, gone with it.
#include "store/view/ViewPrefs.h"

namespace qv {

ViewPrefs::ViewPrefs(const GroupBasics& basics, ShowDocument& document, ShowFiles& files, ShellState& shell,
                     Playback& playback, CueStacks& stacks, Clocks& clocks)
    : StoreGroup(basics), readouts_(basics.readouts), prompter_(basics.prompter), document_(document), files_(files),
      shell_(shell), status_(basics.status), playback_(playback), stacks_(stacks), clocks_(clocks) {}
ViewPrefs::~ViewPrefs() = default;

} // namespace qv
