// The show's video defaults, as the Video pane and the Video Desk set them.
#include "store/document/ShowDocument.h"

namespace qv {

void ShowDocument::setVideoSoundtrackMuted(bool muted) {
    editShowOptions([muted](ShowOptions& o) { o.dsmMuteVideoAudio = muted; });
}

void ShowDocument::setVideoFit(DsmVideoFit fit) {
    editShowOptions([fit](ShowOptions& o) { o.dsmVideoFit = fit; });
}

void ShowDocument::setVideoEndAction(DsmVideoEndAction end) {
    editShowOptions([end](ShowOptions& o) { o.dsmVideoEndAction = end; });
}

void ShowDocument::setDsmAutoPushOnVideo(bool on) {
    editShowOptions([on](ShowOptions& o) { o.dsmAutoPushOnVideo = on; });
}

void ShowDocument::setDsmOverlayOnVideo(bool on) {
    editShowOptions([on](ShowOptions& o) { o.dsmOverlayOnVideo = on; });
}

void ShowDocument::setDsmCatchUntargetedVideo(bool on) {
    editShowOptions([on](ShowOptions& o) { o.dsmCatchUntargetedVideo = on; });
}

} // namespace qv
