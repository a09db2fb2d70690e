#pragma once
// Store operations the board's views call that the store does not offer yet (the global MIDI learn
// mode). Each keeps the contract the store's own operation will have, so the store's version replaces it
// whole; views call nothing else to change the show.

namespace qv {

class AppStore;

namespace board {

/// Global MIDI learn mode: clicks on controls arm learn for their command instead of acting.
bool globalMidiLearn(const AppStore& store);
/// The MIDI Learn chip is lit: global learn mode, or a learn armed by any route.
bool midiLearnLit(const AppStore& store);
/// Global learn mode on or off, with the learn banner and the status line.
void toggleGlobalMidiLearn(AppStore& store);

} // namespace board
} // namespace qv
