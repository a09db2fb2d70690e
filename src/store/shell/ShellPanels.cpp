// The operations behind the play log sheet and the history panel.
#include "store/AppStore.h"

namespace qv {

void AppStore::clearPlayLog() {
    if (show().log.empty()) return;
    // The log is part of the show: emptying it is an edit that can be undone and must be saved.
    registerUndo("Clear play log");
    editShow([](ShowSet& s) { s.log.clear(); });
    markShowChanged();
}

void AppStore::clearUndoHistory() {
    resetHistory();
    setStatusMessage("History cleared");
}

} // namespace qv
