#pragma once
// The body of the main window in the board workspace: the workspace frame with the centre stage in the
// middle, the left stage rail and the right inspector on its rails, both on the rail ground.
#include "shell/ShellParts.h"
#include "shell/frame/WorkspaceFrame.h"

namespace qv {

class AppStore;

class BoardShellBody : public WorkspaceFrame {
    Q_OBJECT
public:
    /// What the board folder builds into the frame; a piece not given shows as a placeholder.
    struct Pieces {
        ShellParts::Factory centre;    // stage hero, mode strip and the pad grid
        ShellParts::Factory inspector; // the right rail's content
    };

    BoardShellBody(AppStore& store, const Pieces& pieces, QWidget* parent = nullptr);

    /// Where the board keeps its rails.
    static FrameRails rails();
    /// The board's entry in the window's workspaces, built with the window.
    static ShellParts::Workspace workspace(Pieces pieces);

    QWidget* centerStage() const { return centre(); }
};

} // namespace qv
