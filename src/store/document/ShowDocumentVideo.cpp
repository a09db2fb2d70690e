// The show's video defaults, as the Video pane sets them (the two the stage follows at once are Clocks').
#include "store/document/ShowDocument.h"

namespace qv {

void ShowDocument::setVideoFit(DsmVideoFit fit) {
    editShowOptions([fit](ShowOptions& o) { o.dsmVideoFit = fit; });
}

void ShowDocument::setVideoEndAction(DsmVideoEndAction end) {
    editShowOptions([end](ShowOptions& o) { o.dsmVideoEndAction = end; });
}

void ShowDocument::setDsmAutoPushOnVideo(bool on) {
    editShowOptions([on](ShowOptions& o) { o.dsmAutoPushOnVideo = on; });
}

void ShowDocument::setDsmCatchUntargetedVideo(bool on) {
    editShowOptions([on](ShowOptions& o) { o.dsmCatchUntargetedVideo = on; });
}

} // namespace qv
