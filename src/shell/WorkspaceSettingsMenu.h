#pragma once
// The menus that open the settings hub on a chosen pane: the body's and the top bar's context menus,
// the mode strip's pills, the transport dock, the stacks workspace and the pad tiles use them.
class QMenu;
class QWidget;

namespace qv {

class ShellState;
class ViewPrefs;

namespace WorkspaceSettingsMenu {

/// "Board Settings…" (or "Stacks Settings…" while the stacks workspace is in front, as read now), then
/// with `includeAll` a divider and "All Settings…".
QMenu* modePrimary(ShellState& shell, const ViewPrefs& view, bool includeAll, QWidget* parent = nullptr);
/// Adds the one "Board Settings…" or "Stacks Settings…" item of `modePrimary` to an existing menu.
void addModePrimaryItem(QMenu* menu, ShellState& shell, const ViewPrefs& view);
/// "Stacks Settings…", then with `includeAll` a divider and "All Settings…".
QMenu* stacksOnly(ShellState& shell, bool includeAll, QWidget* parent = nullptr);
/// "Board Settings…", then with `includeAll` a divider and "All Settings…".
QMenu* boardOnly(ShellState& shell, bool includeAll, QWidget* parent = nullptr);

} // namespace WorkspaceSettingsMenu
} // namespace qv
