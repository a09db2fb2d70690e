// The playback fields that have no behaviour of their own beyond notifying.
#include "store/playback/Playback.h"

namespace qv {

// ---- Selection and playlist

void Playback::setSelectedButtonId(std::optional<Uuid> id) {
    assign(selectedButtonId_, id, &Playback::selectedButtonIdChanged);
}

void Playback::setPlaylistIndex(int index) { assign(playlistIndex_, index, &Playback::playlistIndexChanged); }
void Playback::setPlaylistActive(bool active) { assign(playlistActive_, active, &Playback::playlistActiveChanged); }

// ---- MIDI learn and flashes

void Playback::setMidiLearnBanner(std::optional<std::string> text) {
    assign(midiLearnBanner_, std::move(text), &Playback::midiLearnBannerChanged);
}
void Playback::setMidiFlashButtonId(std::optional<Uuid> id) {
    assign(midiFlashButtonId_, id, &Playback::midiFlashButtonIdChanged);
}
void Playback::setMidiFlashCommandRaw(std::optional<std::string> raw) {
    assign(midiFlashCommandRaw_, std::move(raw), &Playback::midiFlashCommandRawChanged);
}

} // namespace qv
