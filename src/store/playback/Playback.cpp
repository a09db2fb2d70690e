// Playback's construction: the services it is given (plain stand-ins for the others), and the MIDI
// service's input handler, which goes with it.
#include "store/playback/Playback.h"

#include "engine/core/EngineClock.h"

namespace qv {

Playback::Playback(Settings& settings, EngineFiring& firing, EngineCache& cache, EngineReadouts& readouts,
                   EngineRouting& routing, engine::EngineClock& clock, StorePrompter& prompter, CommandPath& commands,
                   ShowDocument& document, ShellState& shell, StatusLine& status, ViewPrefs& view,
                   const StackFacts& stacks, ShowEditing& editing, AudioPatch& patch, PlaybackServices services)
    : StoreGroup(settings), firing_(firing), cache_(cache), readouts_(readouts), routing_(routing), clock_(clock),
      commands_(commands), document_(document), shell_(shell), status_(status), view_(view), stacks_(stacks),
      editing_(editing), patch_(patch), tick_(clock.now()),
      playbackServices_(PlaybackServices::plain(std::move(services))),
      modes_(std::make_unique<TransportModes>(settings, firing, shell, status, view, *this, editing)),
      midiLearn_(std::make_unique<MidiLearn>(settings, clock, commands, document, status, *this, stacks, editing,
                                             *playbackServices_.midi)),
      nowPlaying_(std::make_unique<NowPlaying>(settings, readouts, firing, cache, document, *this)),
      boardMove_(std::make_unique<BoardMoveMode>(settings, firing, clock, prompter, document, status, *this, stacks)) {
    playbackServices_.midi->setInputHandler(
        [this](const MidiInputAction& action) { midiLearn_->handleMidiInput(action); });
}
Playback::~Playback() {
    // The service may outlive the store (the application holds it too).
    playbackServices_.midi->setInputHandler({});
}

} // namespace qv
