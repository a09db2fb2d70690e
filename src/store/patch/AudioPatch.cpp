// The audio patch group: built with the store, gone with it.
#include "store/patch/AudioPatch.h"

namespace qv {

AudioPatch::AudioPatch(AppStore& store, Settings& settings) : StoreGroup(store, settings) {}
AudioPatch::~AudioPatch() = default;

} // namespace qv
