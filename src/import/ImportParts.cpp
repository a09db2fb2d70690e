/*
 * Registers the factory that builds the project sheet over the store's project part, with the
 * store also passed as its services.
 */
#include "import/ImportParts.h"

#include "import/ProjectSheet.h"
#include "store/AppStore.h"
#include "store/files/ShowFiles.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv {

void addImportParts(ShellParts& parts) {
    parts.sheets[ShellState::Sheet::showSaveProject] = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new ProjectSheet(store.files().project(), store, parent);
    };
}

} // namespace qv
