// The clocks group: built with the store, gone with it.
#include "store/clocks/Clocks.h"

namespace qv {

Clocks::Clocks(const GroupBasics& basics, ShowDocument& document, ViewPrefs& view, Playback& playback,
               CueStacks& stacks, ShowEditing& editing)
    : StoreGroup(basics), firing_(basics.firing), routing_(basics.routing), clock_(basics.clock), document_(document),
      status_(basics.status), view_(view), playback_(playback), stacks_(stacks), editing_(editing) {}
Clocks::~Clocks() = default;

} // namespace qv
