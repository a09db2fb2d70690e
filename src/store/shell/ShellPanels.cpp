// The operations behind the play log sheet and the history panel, and the one way the cue editor opens.
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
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

void ShellState::openCueEditor(const std::optional<Uuid>& padId, bool select) {
    const auto pad = padId ? store_.document().show().button(*padId) : std::nullopt;
    if (!pad) {
        setStatusMessage("Select a pad first");
        return;
    }
    if (select) store_.playback().setSelectedButtonId(pad->id);
    setEditingButton(pad); // what the editor shows, before it opens
    setShown(Sheet::showAEM, true);
}

} // namespace qv
