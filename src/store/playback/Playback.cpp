// Playback's construction: the services it is given (plain stand-ins for the others), and the MIDI
// service's input handler, which goes with it.
#include "store/playback/Playback.h"

#include "engine/core/EngineClock.h"
#include "store/AppStore.h"

namespace qv {

Playback::Playback(AppStore& store, Settings& settings, PlaybackServices services)
    : StoreGroup(store, settings), tick_(store.clock().now()),
      playbackServices_(PlaybackServices::plain(std::move(services))),
      modes_(std::make_unique<TransportModes>(store, settings)),
      midiLearn_(std::make_unique<MidiLearn>(store, settings, *playbackServices_.midi)),
      nowPlaying_(std::make_unique<NowPlaying>(store, settings)),
      boardMove_(std::make_unique<BoardMoveMode>(store, settings)) {
    playbackServices_.midi->setInputHandler(
        [this](const MidiInputAction& action) { midiLearn_->handleMidiInput(action); });
}
Playback::~Playback() {
    // The service may outlive the store (the application holds it too).
    playbackServices_.midi->setInputHandler({});
}

} // namespace qv
