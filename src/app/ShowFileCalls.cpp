/*
 * Moves a show between its file and the store, and tells failures on the store's status line.
 * Opening reads and decodes the whole file before the show is replaced. The question before
 * quitting saves through writeShow(), and a false answer from there keeps the application running.
 * Both ways of ending up with a file on disk update the set URL, the dirty flag, the save time,
 * the recent list and the draft together.
 */
#include "app/ShowFileCalls.h"

#include <QDir>

#include "model/json/JsonCodec.h"
#include "platform/core/AtomicFile.h"
#include "platform/paths/QuorvalePaths.h"
#include "store/AppStore.h"
#include "store/persistence/ProjectDraft.h"
#include "store/persistence/ShowDocumentFormat.h"

namespace qv::app {

namespace {

// Both positions are inclusive, hence the + 1: in " A b\n" the first is 1 and the last 3, which
// gives three characters, "A b". Text of nothing but blanks returns early, since npos is no valid
// start for substr.
std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Options go into the show before it is encoded, or the file would lack them. On failure the URL
// and the dirty flag stay as they were, so the show still counts as unsaved.
bool writeShow(AppStore& store, const std::filesystem::path& target) {
    store.syncOptionsIntoShowForSave();
    const auto encoded = json::encodePretty(store.show());
    // Starts as the encoder's message. The writer runs only when there is text to write, so it
    // cannot replace an encoding error with its own.
    std::string error = encoded.error;
    if (!encoded.text || !writeFileAtomically(target, *encoded.text, &error)) {
        store.setStatusMessage("Save failed: " + error);
        return false;
    }
    store.setSetURL(target);
    store.setIsDirty(false);
    store.setLastSavedAt(store.clock().now());
    ProjectDraft::rememberRecent(target);
    store.flushDraftNow();
    return true;
}

} // namespace

void openShowDocument(AppStore& store, const std::filesystem::path& path) {
    const std::filesystem::path file =
        path.is_absolute() ? path : std::filesystem::path(QDir::currentPath().toStdString()) / path;
    const std::string name = file.filename().string();
    if (!ShowDocumentFormat::isOpenableName(name)) {
        store.setStatusMessage("Load failed: " + name + " is not a show document");
        return;
    }
    std::string text, error;
    if (!readWholeFile(file, text, &error)) {
        store.setStatusMessage("Load failed: " + error);
        return;
    }
    auto decoded = json::decodeText<ShowSet>(text);
    if (!decoded.value) {
        store.setStatusMessage("Load failed: " + decoded.error);
        return;
    }
    // Unsaved work in the show being replaced stays in a recovery snapshot.
    if (store.isDirty()) store.writeRecoverySnapshot("pre-load");
    // The file has been read and decoded in full by now, so a failed load never gets this far. The
    // calls below that adopt, heal and hydrate work on the show set here and must come after it.
    store.setShow(std::move(*decoded.value));
    store.setSetURL(file);
    store.setIsDirty(false);
    // This is the time of loading, not the file's own modification time.
    store.setLastSavedAt(store.clock().now());
    store.resetHistory();
    store.adoptOptionsFromShow();
    store.healMediaPaths(false);
    store.hydrateMiniDawFromShow();
    store.ensureWorkingBoardSelection();
    store.ensureStacksExist();
    store.applyWorkspaceFromShowOrDefault();
    ProjectDraft::rememberRecent(file);
    store.flushDraftNow();
    store.setStatusMessage("Loaded show \u201c" + store.show().name + "\u201d \u2014 " + name);
}

bool confirmSaveBeforeQuit(AppStore& store) {
    store.flushDraftNow();
    if (!store.isDirty()) return true;
    std::string name = trimmed(store.show().name);
    // The fallback serves the question and the suggested file name; the show itself keeps its
    // blank name.
    if (name.empty()) name = "Untitled";
    const bool hasFile = store.setURL().has_value();
    StoreAlert alert;
    alert.style = StoreAlert::Style::warning;
    alert.title = "Save changes before quitting?";
    alert.message = "\u201c" + name +
                    (hasFile ? "\u201d has unsaved changes. Don\u2019t Save leaves the last project file as-is; a "
                               "working draft is still kept for Restore Previous Session."
                             : "\u201d has never been saved to a project file. Save As\u2026 writes a .quorvale. A "
                               "working draft is still kept for Restore Previous Session.");
    alert.buttons = {hasFile ? "Save" : "Save As\u2026", "Don\u2019t Save", "Cancel"};
    // The answer is the index into alert.buttons, so the order of the buttons and the case numbers
    // must change together. Cancel and every other value refuse the quit.
    switch (store.prompter().alert(alert)) {
    case 0: {
        std::optional<std::filesystem::path> target = store.setURL();
        if (!target) {
            StoreFilePanel panel;
            panel.title = "Save Show";
            panel.directory = QuorvalePaths::documentsRoot();
            panel.suggestedName = ShowDocumentFormat::filename(name);
            panel.extensions = {std::string(ShowDocumentFormat::documentExtension)};
            target = store.prompter().saveFile(panel);
            // Leaving the file panel without a choice counts as Cancel, not as Don't Save.
            if (!target) return false;
        }
        // A failed write returns false as well, so the application stays open with the unsaved
        // show and the reason on the status line.
        return writeShow(store, *target);
    }
    case 1:
        store.setIsDirty(false);
        store.flushDraftNow();
        store.writeRecoverySnapshot("quit-discard");
        return true;
    default: return false;
    }
}

} // namespace qv::app
