/*
 * Registers the builder for the showHelp sheet, which makes a HelpWikiView from the store's shell.
 */
#include "help/views/HelpParts.h"

#include "help/views/HelpWikiView.h"
#include "store/AppStore.h"
#include "store/shell/Sheet.h"

namespace qv {

void addHelpParts(ShellParts& parts) {
    parts.sheets[Sheet::showHelp] = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new HelpWikiView(store.shell(), parent);
    };
}

} // namespace qv
