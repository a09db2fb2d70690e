#include "stage/outputs/StageOutputsParts.h"

#include "stage/dsm/DsmSurfaceView.h"
#include "stage/outputs/DsmHostState.h"
#include "stage/outputs/SurfacePushController.h"

namespace qv {

DsmLiveValues liveValuesOf(const DsmHostState& host) {
    return {host.stageMessage(), host.messageFlash(), host.messageFlashRed(), host.cueLight(),
            host.blackout(),     host.videoActive(),  host.videoTitle()};
}

std::shared_ptr<SurfacePushController> addStageOutputs(ShellParts& parts) {
    if (auto existing = parts.window<SurfacePushController>()) return existing;
    auto controller = std::make_shared<SurfacePushController>();
    DsmHostState* host = &controller->host();
    controller->setContent(SurfacePushController::Surface::dsm, [host](AppStore& store, QWidget* parent) -> QWidget* {
        auto* view = new DsmSurfaceView(DsmSurfaceSources::of(store), false, parent);
        view->setLiveSource([host] { return liveValuesOf(*host); });
        // The live state publishes on its own, not through the store.
        QObject::connect(host, &DsmHostState::changed, view, &DsmSurfaceView::refresh);
        return view;
    });
    parts.windows.push_back(controller);
    return controller;
}

} // namespace qv
