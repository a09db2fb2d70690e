// The playback fields that have no behaviour of their own beyond notifying.
#include "model/ImagingPreset.h"
#include "store/playback/Playback.h"

namespace qv {

// ---- Transport fields without handlers

void Playback::setFlags(std::set<std::string> flags) { assign(flags_, std::move(flags), &Playback::flagsChanged); }
void Playback::setStereo(bool on) { assign(stereo_, on, &Playback::stereoChanged); }
void Playback::setFixMonoOnImport(bool on) { assign(fixMonoOnImport_, on, &Playback::fixMonoOnImportChanged); }
std::optional<ImagingPreset> Playback::imagingClipboard() const {
    return imagingClipboard_ ? std::optional<ImagingPreset>(*imagingClipboard_) : std::nullopt;
}

void Playback::setImagingClipboard(std::optional<ImagingPreset> preset) {
    if (imagingClipboard() == preset) return;
    imagingClipboard_ = preset ? std::make_shared<const ImagingPreset>(std::move(*preset)) : nullptr;
    emit imagingClipboardChanged();
}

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
