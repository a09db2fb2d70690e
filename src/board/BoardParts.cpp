#include "board/BoardParts.h"

#include "shell/dock/TransportDock.h"
#include "board/inspector/RightInspector.h"

namespace qv {

void addBoardParts(ShellParts& parts, CenterStage::GridFactory grid) {
    parts.centerStage = [grid = std::move(grid)](AppStore& store, QWidget* parent) -> QWidget* {
        return new CenterStage(store, grid, parent);
    };
    parts.rightInspector = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new RightInspector(store, parent);
    };
    parts.transportDock = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new TransportDock(store.playback(), store.stacks(), store.view(), store.shell(), store.document(),
                                 store.patch(), store, parent);
    };
}

} // namespace qv
