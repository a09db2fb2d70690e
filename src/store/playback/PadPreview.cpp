// The pad editors' Play: the Cue Editor and the Waveform Studio write their copy of the pad and fire it
// in one operation, so both keep the same order (the write, the solo stop, the fire).
#include "store/edits/ShowEditing.h"
#include "store/playback/Playback.h"

namespace qv {

void Playback::previewPad(const SoundButton& pad, bool solo, const PadPreviewWrite& write) {
    const SoundButton& stored = write.stored ? *write.stored : pad;
    ShowEditing& editing = editing_;
    editing.updateButton(stored, true);
    if (write.pushLive) {
        editing.pushEffectsLive(stored.id, stored.effects);
        nowPlaying_->refreshBroadcastWaveform();
    }
    if (solo) hardStopVoices();
    fire(pad);
}

} // namespace qv
