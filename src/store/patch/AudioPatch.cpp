// The audio patch group: built with the store, gone with it.
#include "store/patch/AudioPatch.h"

namespace qv {

AudioPatch::AudioPatch(Settings& settings, EngineRouting& routing, engine::EngineClock& clock, StorePrompter& prompter,
                       ShowDocument& document, ShellState& shell, StatusLine& status, Playback& playback)
    : StoreGroup(settings), routing_(routing), clock_(clock), prompter_(prompter), document_(document), shell_(shell),
      status_(status), playback_(playback) {}
AudioPatch::~AudioPatch() = default;

} // namespace qv
