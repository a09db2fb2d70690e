#include "import/ImportParts.h"

#include "import/ProjectSheet.h"
#include "store/AppStore.h"
#include "store/files/ShowFiles.h"
#include "store/shell/ShellState.h"

namespace qv {

void addImportParts(ShellParts& parts) {
    parts.sheets[ShellState::Sheet::showSaveProject] = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new ProjectSheet(store.files(), store, parent);
    };
}

} // namespace qv
