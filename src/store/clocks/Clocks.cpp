// The clocks group: built with the store, gone with it.
#include "store/clocks/Clocks.h"

namespace qv {

Clocks::Clocks(const GroupBasics& basics, ShowDocument& document, ViewPrefs& view, ShowEditing& editing,
               const PlaybackFacts& playback, const StackFacts& stacks)
    : StoreGroup(basics), firing_(basics.firing), routing_(basics.routing), clock_(basics.clock), document_(document),
      status_(basics.status), services_(basics.services), view_(view), editing_(editing), playback_(playback),
      stacks_(stacks) {}
Clocks::~Clocks() = default;

} // namespace qv
