// The operations behind the play log sheet and the history panel.
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/shell/ShellState.h"

namespace qv {

void ShowDocument::clearPlayLog() {
    if (show().log.empty()) return;
    // The log is part of the show: emptying it is an edit that can be undone and must be saved.
    registerUndo("Clear play log");
    editShow([](ShowSet& s) { s.log.clear(); });
    markShowChanged();
}

void ShowDocument::clearUndoHistory() {
    resetHistory();
    store_.shell().setStatusMessage("History cleared");
}

} // namespace qv
