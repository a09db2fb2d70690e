#pragma once
// The menus of the stacks workspace, built by functions so that tests read and trigger their actions
// without opening them. Every action calls the store; nothing here keeps state.
#include <cstddef>

#include "model/Quorvale.h"

class QMenu;
class QWidget;

namespace qv {

class CueStacks;
class Playback;
class ShellState;
class ShowDocument;
class ViewServices;

namespace stacks {

/// "Stacks Settings…", and with `includeAll` a divider and "All Settings…".
void addStacksSettingsItems(QMenu& menu, ShellState& shell, bool includeAll);
QMenu* stacksSettingsMenu(ShellState& shell, bool includeAll, QWidget* parent);

/// The menu of one step row; `index` is the step's place in the whole stack.
QMenu* stepContextMenu(CueStacks& stacks, Playback& playback, ShellState& shell, std::size_t index,
                       const StackStep& step, QWidget* parent);

/// The menu of one stack in the rail. Rename acts on that stack by its id; it stays where it is.
QMenu* stackRowMenu(CueStacks& stacks, const ShowDocument& document, ShellState& shell, ViewServices& services,
                    const Uuid& stackId, QWidget* parent);
/// The rail header's actions on the active stack.
QMenu* stackActionsMenu(CueStacks& stacks, const ShowDocument& document, ShellState& shell, QWidget* parent);
/// The tool strip's stack-wide tools.
QMenu* stackToolsMenu(CueStacks& stacks, ShellState& shell, ViewServices& services, QWidget* parent);

} // namespace stacks
} // namespace qv
