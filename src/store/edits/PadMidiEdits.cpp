// A pad's MIDI trigger set by hand from the tiles' menu, and a pad's MIDI reset. Learned bindings are
// written by the store's MIDI learn (playback/MidiInput.cpp).
#include <algorithm>

#include "store/core/StatusLine.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"

namespace qv {

void ShowEditing::assignMidiChannelNote(const Uuid& padId, int channel, int note) {
    auto pad = document_.show().button(padId);
    if (!pad) return;
    document_.registerUndo("MIDI assign");
    MidiBinding binding = pad->midi.value_or(MidiBinding{});
    binding.inChannel = std::uint8_t(std::clamp(channel, 0, midi::kLastChannel));
    binding.inNote = std::uint8_t(std::clamp(note, 0, midi::kMaxDataByte));
    binding.inCC.reset();
    pad->midi = binding;
    updateButton(*pad, false);
    status_.set("MIDI " + pad->title + " ← " + binding.inSummary());
}

void ShowEditing::clearMidiOnButton(const Uuid& padId) {
    auto pad = document_.show().button(padId);
    if (!pad) return;
    document_.registerUndo("Clear MIDI");
    // Reset, not removed: the pad keeps a binding with nothing bound.
    pad->midi = MidiBinding{};
    updateButton(*pad, false);
    status_.set("MIDI cleared on pad");
}

} // namespace qv
