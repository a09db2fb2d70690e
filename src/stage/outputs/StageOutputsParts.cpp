#include "stage/outputs/StageOutputsParts.h"

#include "stage/outputs/SurfacePushController.h"

namespace qv {

std::shared_ptr<SurfacePushController> addStageOutputs(ShellParts& parts) {
    if (auto existing = parts.window<SurfacePushController>()) return existing;
    auto controller = std::make_shared<SurfacePushController>();
    parts.windows.push_back(controller);
    return controller;
}

} // namespace qv
