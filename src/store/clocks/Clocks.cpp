// The clocks group: built with the store, gone with it.
#include "store/clocks/Clocks.h"

namespace qv {

Clocks::Clocks(Settings& settings, EngineFiring& firing, EngineRouting& routing, engine::EngineClock& clock, ShowDocument& document,
               StatusLine& status, ViewPrefs& view, Playback& playback, CueStacks& stacks, ShowEditing& editing)
    : StoreGroup(settings), firing_(firing), routing_(routing), clock_(clock), document_(document), status_(status), view_(view),
      playback_(playback), stacks_(stacks), editing_(editing) {}
Clocks::~Clocks() = default;

} // namespace qv
