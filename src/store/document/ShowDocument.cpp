// The show document group: built with the store, gone with it.
#include "store/document/ShowDocument.h"

namespace qv {

ShowDocument::ShowDocument(Settings& settings, engine::EngineClock& clock, ShowFiles& files, ShellState& shell,
                           StatusLine& status, ViewPrefs& view, Playback& playback, CueStacks& stacks, Clocks& clocks,
                           AudioPatch& patch)
    : StoreGroup(settings), clock_(clock), files_(files), shell_(shell), status_(status), view_(view),
      playback_(playback), stacks_(stacks), clocks_(clocks), patch_(patch) {}
ShowDocument::~ShowDocument() = default;

} // namespace qv
