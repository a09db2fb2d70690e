// Playback's construction: its parts, and the MIDI service's input handler, which goes with it.
#include "store/playback/Playback.h"

#include "engine/core/EngineClock.h"

namespace qv {

Playback::Playback(const GroupBasics& basics, ShowDocument& document, ShellState& shell, ViewPrefs& view,
                   const StackFacts& stacks, ShowEditing& editing, AudioPatch& patch)
    : StoreGroup(basics), firing_(basics.firing), cache_(basics.cache), readouts_(basics.readouts),
      routing_(basics.routing), clock_(basics.clock), commands_(basics.commands), document_(document), shell_(shell),
      status_(basics.status), view_(view), stacks_(stacks), editing_(editing), patch_(patch), tick_(basics.clock.now()),
      playbackServices_(basics.services), modes_(std::make_unique<TransportModes>(basics, shell, view, *this, editing)),
      midiLearn_(std::make_unique<MidiLearn>(basics, document, *this, stacks, editing)),
      nowPlaying_(std::make_unique<NowPlaying>(basics, document, *this)),
      boardMove_(std::make_unique<BoardMoveMode>(basics, document, *this, stacks)) {
    playbackServices_.midi->setInputHandler(
        [this](const MidiInputAction& action) { midiLearn_->handleMidiInput(action); });
}
Playback::~Playback() {
    // The service may outlive the store (the application holds it too).
    playbackServices_.midi->setInputHandler({});
}

} // namespace qv
