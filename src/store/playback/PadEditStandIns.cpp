// A pad's MIDI trigger from the tiles' menu, in the least form the tiles need until MIDI learn lands.
#include <algorithm>

#include "store/AppStore.h"

namespace qv {

void AppStore::assignMidiChannelNote(const Uuid& padId, int channel, int note) {
    auto pad = show_->button(padId);
    if (!pad) return;
    registerUndo("MIDI assign");
    MidiBinding binding = pad->midi.value_or(MidiBinding{});
    binding.inChannel = std::uint8_t(std::clamp(channel, 0, 16));
    binding.inNote = std::uint8_t(std::clamp(note, 0, 127));
    binding.inCC.reset();
    pad->midi = binding;
    updateButton(*pad, false);
    markShowChanged();
    setStatusMessage("MIDI " + pad->title + " ← " + binding.inSummary());
}

void AppStore::clearMidiOnButton(const Uuid& padId) {
    auto pad = show_->button(padId);
    if (!pad) return;
    registerUndo("Clear MIDI");
    pad->midi = MidiBinding{};
    updateButton(*pad, false);
    markShowChanged();
    setStatusMessage("MIDI cleared on pad");
}

} // namespace qv
