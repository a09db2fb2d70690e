// The playback fields that have no behaviour of their own beyond notifying.
#include "store/playback/Playback.h"

namespace qv {

// ---- Selection and playlist

void Playback::setSelectedButtonId(std::optional<Uuid> id) {
    assign(selectedButtonId_, id, &Playback::selectedButtonIdChanged);
}

void Playback::setPlaylistIndex(int index) { assign(playlistIndex_, index, &Playback::playlistIndexChanged); }
void Playback::setPlaylistActive(bool active) { assign(playlistActive_, active, &Playback::playlistActiveChanged); }

} // namespace qv
