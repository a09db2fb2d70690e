#pragma once
// Store operations the board's views call that the store does not offer yet (choosing an output device
// live, the game clock's text, the global MIDI learn mode). Each keeps the contract the store's own
// operation will have, so the store's version replaces it whole; views call nothing else to change the
// show.
#include <cstdint>
#include <string>

namespace qv {

class AppStore;

namespace board {

/// Makes the device the output of the house (or, with `monitor`, the monitor) engine. Refused while
/// the devices settle; an unknown id is reported.
void selectOutputDevice(AppStore& store, std::uint32_t deviceId, bool monitor);

/// The game clock's time in the show's style, "—" while it is disabled.
std::string gameClockDisplay(const AppStore& store);
/// Global MIDI learn mode: clicks on controls arm learn for their command instead of acting.
bool globalMidiLearn(const AppStore& store);
/// The MIDI Learn chip is lit: global learn mode, or a learn armed by any route.
bool midiLearnLit(const AppStore& store);
/// Global learn mode on or off, with the learn banner and the status line.
void toggleGlobalMidiLearn(AppStore& store);

} // namespace board
} // namespace qv
