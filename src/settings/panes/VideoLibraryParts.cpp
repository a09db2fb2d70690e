/*
 * Adds up to two factories to the settings hub's map, one for the Video pane and one for the Media
 * Library pane. Each factory keeps a weak pointer to its service and takes the store only when it
 * is called, so nothing is built here.
 */
#include "settings/panes/VideoLibraryParts.h"

#include <QPointer>

#include "library/MediaLibraryService.h"
#include "platform/settings/Settings.h"
#include "settings/panes/MediaLibraryPane.h"
#include "settings/panes/VideoPane.h"
#include "stage/outputs/SurfacePushController.h"
#include "store/AppStore.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "store/media/MediaOps.h"
#include "store/shell/ShellState.h"

namespace qv {

void addVideoLibraryPanes(std::map<SettingsPane, ShellParts::Factory>& panes, const AppServices& services) {
    // The cast gives null both for a missing stage and for a stage of another class, and the map's
    // video entry is then left as it was. The stage is read now, so it must be set before this
    // call.
    if (auto* outputs = dynamic_cast<SurfacePushController*>(services.stage)) {
        // Held weakly: a hub built after the controller went shows the placeholder.
        QPointer<SurfacePushController> weak(outputs);
        panes[SettingsPane::video] = [weak](AppStore& store, QWidget* parent) -> QWidget* {
            return weak ? new VideoPane(store.document(), store.clocks(), *weak, parent) : nullptr;
        };
    }
    if (library::MediaLibraryService* library = services.library) {
        QPointer<library::MediaLibraryService> weak(library);
        panes[SettingsPane::library] = [weak](AppStore& store, QWidget* parent) -> QWidget* {
            return weak ? new MediaLibraryPane({store.document(), store.files(), store.media(), store.shell()}, *weak,
                                               store.settings(), parent)
                        : nullptr;
        };
    }
}

} // namespace qv
