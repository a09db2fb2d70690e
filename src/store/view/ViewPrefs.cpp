// The view preferences group: built with the store, gone with it.
#include "store/view/ViewPrefs.h"

namespace qv {

ViewPrefs::ViewPrefs(Settings& settings, EngineReadouts& readouts, StorePrompter& prompter, ShowDocument& document,
                     ShowFiles& files, ShellState& shell, StatusLine& status, Playback& playback, CueStacks& stacks,
                     Clocks& clocks)
    : StoreGroup(settings), readouts_(readouts), prompter_(prompter), document_(document), files_(files), shell_(shell),
      status_(status), playback_(playback), stacks_(stacks), clocks_(clocks) {}
ViewPrefs::~ViewPrefs() = default;

} // namespace qv
