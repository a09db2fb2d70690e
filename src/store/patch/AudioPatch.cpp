// The audio patch group: built with the store, gone with it.
#include "store/patch/AudioPatch.h"

namespace qv {

AudioPatch::AudioPatch(const GroupBasics& basics, ShowDocument& document, ShellState& shell)
    : StoreGroup(basics), routing_(basics.routing), clock_(basics.clock), prompter_(basics.prompter),
      document_(document), shell_(shell), status_(basics.status), services_(basics.services) {}
AudioPatch::~AudioPatch() = default;

} // namespace qv
