/*
 * Registers factories for the stacks workspace and two sheets with the shell. Nothing is built
 * here: each factory creates its widget when called, from the store and parent it is given.
 */
#include "stacks/StacksParts.h"

#include "stacks/RecoveryBrowser.h"
#include "stacks/RenumberSheet.h"
#include "stacks/StacksWorkspace.h"
#include "store/AppStore.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv {

// Meant to run once per ShellParts: a second call would append the workspace again, while the
// sheet entries, set by key, would only be replaced.
void addStacksParts(ShellParts& parts) {
    parts.workspaces.push_back({WorkspaceMode::stacks, [](AppStore& store, QWidget* parent) -> QWidget* {
                                    // The braced list is matched by position, so its order must
                                    // follow the workspace's parameter type.
                                    return new stacks::StacksWorkspace({store.stacks(), store.playback(),
                                                                        store.document(), store.shell(), store.view(),
                                                                        store.media(), store.files(), store},
                                                                       parent);
                                }});
    parts.sheets[ShellState::Sheet::stackRenumberSheet] = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new stacks::RenumberSheet(store.stacks(), store.shell(), parent);
    };
    parts.sheets[ShellState::Sheet::showRecoveryBrowser] = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new stacks::RecoveryBrowser(store.files(), store.shell(), store.document(), store, store.settings(),
                                           parent);
    };
}

} // namespace qv
