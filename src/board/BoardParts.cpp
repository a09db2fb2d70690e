/*
 * Registers factories for the board's widgets; each lambda builds its widget only when called,
 * with the store and parent it is given then. A second call would append another workspace but
 * replace the dock factory.
 */
#include "board/BoardParts.h"

#include "board/inspector/RightInspector.h"
#include "board/stage/CenterStage.h"
#include "shell/BoardShellBody.h"
#include "shell/dock/TransportDock.h"
#include "store/AppStore.h"

namespace qv {

void addBoardParts(ShellParts& parts, ShellParts::Factory grid) {
    BoardShellBody::Pieces pieces;
    pieces.centre = [grid = std::move(grid)](AppStore& store, QWidget* parent) -> QWidget* {
        CenterStage::GridFactory makeGrid;
        // An empty factory stays empty here, since wrapping it would hide that there is no grid.
        // The wrapper copies the factory but refers to the store, which must outlive it.
        if (grid) makeGrid = [grid, &store](QWidget* at) { return grid(store, at); };
        return new CenterStage(store.view(), store.document(), store.playback(), store.clocks(), store.shell(),
                               store.media(), store, std::move(makeGrid), parent);
    };
    pieces.inspector = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new RightInspector(store.playback(), store.document(), store.editing(), store.media(), store.shell(),
                                  store.view(), store, parent);
    };
    parts.workspaces.push_back(BoardShellBody::workspace(std::move(pieces)));
    parts.transportDock = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new TransportDock(store.playback(), store.stacks(), store.view(), store.shell(), store.document(),
                                 store.patch(), store, parent);
    };
}

} // namespace qv
