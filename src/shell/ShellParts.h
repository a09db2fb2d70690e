#pragma once
// The pieces of the main window that other folders build (board workspace, stacks workspace, the
// sheets of later subsystems). The application hands them to ShellRoot as factories, so the shell does
// not depend on the folders built on top of it. A piece without a factory is shown as a placeholder
// that says what will be there.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QString>

#include "store/AppStore.h"
#include "store/shell/ShellState.h"

class QWidget;

namespace qv {

struct ShellParts {
    /// Builds a widget for the store under `parent`.
    using Factory = std::function<QWidget*(AppStore& store, QWidget* parent)>;

    Factory centerStage;     // the board's centre column (stage hero, mode strip, pad grid)
    Factory rightInspector;  // the board's right rail content
    Factory transportDock;   // the strip along the window's bottom, both workspaces
    Factory stacksWorkspace; // the body while the stacks workspace is in front
    Factory midiLearnBanner; // the banner under the top chrome bar while MIDI learn waits
    /// The content of a sheet dialog, by the flag that shows it.
    std::map<ShellState::Sheet, Factory> sheets;

    /// The stage-output windows the Stage menus open and close (none: their items are disabled).
    std::shared_ptr<class StageOutputs> stageOutputs;
};

} // namespace qv
