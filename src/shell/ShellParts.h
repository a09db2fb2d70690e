#pragma once
// The pieces of the main window that other folders build: the workspaces the body shows, the sheets,
// the windows beside the main one, and the two strips every workspace shares (the transport dock and the
// MIDI learn banner). The application hands them to ShellRoot, so the shell does not depend on the
// folders built on top of it. A subsystem plugs in by adding an entry to a list; the board and stacks
// workspaces and the dock, when not given, show as placeholders that say what will be there.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "model/WorkspaceMode.h"
#include "shell/ShellWindow.h"
#include "store/shell/Sheet.h"

class QWidget;

namespace qv {

class AppStore;

struct ShellParts {
    /// Builds a widget for the store under `parent`.
    using Factory = std::function<QWidget*(AppStore& store, QWidget* parent)>;

    /// A workspace: the body the window shows while the store's workspace mode is `mode`. A body that is
    /// the shared frame holds a WorkspaceFrame (shell/frame), with any extras of its own.
    struct Workspace {
        WorkspaceMode mode = WorkspaceMode::board;
        Factory body;
        /// Built with the window; otherwise the first time the workspace comes to the front.
        bool buildWithWindow = false;
    };

    /// One entry per mode (the first one counts).
    std::vector<Workspace> workspaces;
    /// The content of a sheet dialog, by the flag that shows it.
    std::map<Sheet, Factory> sheets;
    /// The windows beside the main one, found by their type (the Stage menus reach StageOutputs; none:
    /// their items are disabled).
    std::vector<std::shared_ptr<ShellWindow>> windows;
    /// Parts that follow the application's store beyond what it builds over it (the stage windows' show):
    /// each is called with the store once it is built and with none before the store goes.
    std::vector<std::function<void(AppStore* store)>> storeBindings;

    Factory transportDock;   // the strip along the window's bottom, both workspaces
    Factory midiLearnBanner; // the banner above the workspace while MIDI learn waits

    const Workspace* workspace(WorkspaceMode mode) const {
        for (const Workspace& w : workspaces)
            if (w.mode == mode) return &w;
        return nullptr;
    }
    /// Calls every store binding with `store` (none: unbinds).
    void bindStore(AppStore* store) const {
        for (const auto& bind : storeBindings)
            bind(store);
    }
    /// The first window of type T, else null.
    template <class T>
    std::shared_ptr<T> window() const {
        for (const auto& w : windows)
            if (auto t = std::dynamic_pointer_cast<T>(w)) return t;
        return nullptr;
    }
};

} // namespace qv
