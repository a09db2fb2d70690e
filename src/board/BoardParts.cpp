#include "board/BoardParts.h"

#include "board/inspector/RightInspector.h"
#include "shell/BoardShellBody.h"
#include "shell/dock/TransportDock.h"

namespace qv {

void addBoardParts(ShellParts& parts, CenterStage::GridFactory grid) {
    BoardShellBody::Pieces pieces;
    pieces.centre = [grid = std::move(grid)](AppStore& store, QWidget* parent) -> QWidget* {
        return new CenterStage(store, grid, parent);
    };
    pieces.inspector = [](AppStore& store, QWidget* parent) -> QWidget* { return new RightInspector(store, parent); };
    parts.workspaces.push_back(BoardShellBody::workspace(std::move(pieces)));
    parts.transportDock = [](AppStore& store, QWidget* parent) -> QWidget* { return new TransportDock(store, parent); };
}

} // namespace qv
