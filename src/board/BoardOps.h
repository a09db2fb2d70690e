#pragma once
// Store operations the board's views call that the store does not offer yet (mode pill visibility and
// order, the end of a layout drag, clearing a pad, opening the waveform studio, choosing an output
// device, the hero clocks' visibility). Each keeps the contract the store's own operation will have, so
// the store's version replaces it whole; views call nothing else to change the show.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/SoundButton.h"
#include "model/ViewChrome.h"
#include "platform/core/Uuid.h"

namespace qv {

class AppStore;

namespace board {

/// The pills the strip shows, in strip order: the listed ones first in the listed order (unknown,
/// hidden and repeated titles skipped), then every other visible pill in declaration order.
std::vector<ModePillID> visibleModePills(const ViewChrome& chrome);
bool isModePillVisible(const ViewChrome& chrome, ModePillID pill);
/// Shows or hides one pill (a pill shown again that the order lacks is appended), stores the record and
/// says so in the status line.
void setModePillVisible(AppStore& store, ModePillID pill, bool visible);
/// Moves a shown pill one place left (-1) or right (+1); at an end nothing moves. Stores the record.
void moveModePill(AppStore& store, ModePillID pill, int direction);

/// Ends a rail or hero drag: the meters run again and the board's hero height is persisted.
void endLayoutDrag(AppStore& store);

/// Writes the edited pad into the show and marks the show changed; with `recordUndo` one "Edit pad"
/// step that coalesces with the previous edit of the same pad.
void updatePad(AppStore& store, const SoundButton& pad, bool recordUndo);
/// Empties the pad's file, titles, duration and marks as one undo step ("Clear pad"); its place,
/// hotkey, kind and effects stay. An unknown id does nothing.
void clearButton(AppStore& store, const Uuid& padId);
/// Opens the waveform studio on the pad (without an id: the selected pad, else the sounding one).
void openWaveformStudio(AppStore& store, std::optional<Uuid> padId);

/// Makes the device the output of the house (or, with `monitor`, the monitor) engine. Refused while
/// the devices settle; an unknown id is reported.
void selectOutputDevice(AppStore& store, std::uint32_t deviceId, bool monitor);

/// The hero shows the clock: enabled in the show options and switched on in the view chrome.
bool gameClockVisible(const AppStore& store);
bool shotClockVisible(const AppStore& store);
/// The game clock's time in the show's style, "—" while it is disabled.
std::string gameClockDisplay(const AppStore& store);
/// Switches the game clock's cell in the stage hero on or off (saved with the view chrome).
void setHeroGameClockVisible(AppStore& store, bool visible);

/// Global MIDI learn mode: clicks on controls arm learn for their command instead of acting.
bool globalMidiLearn(const AppStore& store);
/// The MIDI Learn chip is lit: global learn mode, or a learn armed by any route.
bool midiLearnLit(const AppStore& store);
/// Global learn mode on or off, with the learn banner and the status line.
void toggleGlobalMidiLearn(AppStore& store);

} // namespace board
} // namespace qv
