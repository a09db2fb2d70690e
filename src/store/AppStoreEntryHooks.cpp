// Stand-ins for the two show-file operations the application's entry needs (a document named on the
// command line, and the question before quitting), until the store's own show-file operations replace
// them.
#include <QDir>

#include "model/json/JsonCodec.h"
#include "platform/core/AtomicFile.h"
#include "platform/paths/QuorvalePaths.h"
#include "store/AppStore.h"
#include "store/persistence/ShowDocumentFormat.h"

namespace qv {

namespace {

// Strips spaces, tabs and line ends from both ends: " My Show\n" gives "My Show". Text of nothing
// but these gives an empty string, which confirmSaveBeforeQuit relies on to fall back to
// "Untitled".
std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

// Reads and decodes the whole file before touching the store, so every early return leaves the
// current show, its file and its dirty mark as they were and changes only the status line.
void AppStore::openDocument(const std::filesystem::path& path) {
    // A relative path is resolved once, against the current directory, because the result is kept
    // as the show's save target.
    const std::filesystem::path file =
        path.is_absolute() ? path : std::filesystem::path(QDir::currentPath().toStdString()) / path;
    const std::string name = file.filename().string();
    if (!ShowDocumentFormat::isOpenableName(name)) {
        setStatusMessage("Not a show document: " + name);
        return;
    }
    std::string text, error;
    if (!readWholeFile(file, text, &error)) {
        setStatusMessage("Could not open " + name + " \u00b7 " + error);
        return;
    }
    auto decoded = json::decodeText<ShowSet>(text);
    if (!decoded.value) {
        setStatusMessage("Could not open " + name + " \u00b7 " + decoded.error);
        return;
    }
    // Unsaved work in the show being replaced stays in a recovery snapshot.
    if (isDirty_) writeRecoverySnapshot("pre-load");
    setShow(std::move(*decoded.value));
    setSetURL(file);
    setIsDirty(false);
    setLastSavedAt(clock().now());
    resetHistory();
    adoptOptionsFromShow();
    healMediaPaths(false);
    hydrateMiniDawFromShow();
    ensureWorkingBoardSelection();
    ensureStacksExist();
    applyWorkspaceFromShowOrDefault();
    ProjectDraft::rememberRecent(file);
    // Flushed after the show, file, dirty mark and selections are set: the draft's metadata is
    // captured from those fields at the call.
    flushDraftNow();
    setStatusMessage("Opened " + show_->name);
}

// True lets the quit go on; cancelling either prompt or failing to save returns false. The draft
// is handed to the writer before the question, whatever the answer.
bool AppStore::confirmSaveBeforeQuit() {
    flushDraftNow();
    if (!isDirty_) return true;
    std::string name = trimmed(show_->name);
    if (name.empty()) name = "Untitled";
    const bool hasFile = setURL_.has_value();
    StoreAlert alert;
    alert.title = "Save changes before quitting?";
    alert.message = "\u201c" + name +
                    (hasFile ? "\u201d has unsaved changes. Don\u2019t Save leaves the last project file as-is; a "
                               "working draft is still kept for Restore Previous Session."
                             : "\u201d has never been saved to a project file. Save As\u2026 writes a .quorvale. A "
                               "working draft is still kept for Restore Previous Session.");
    // The order is tied to the switch below: 0 saves, 1 discards, and Cancel (2) falls to the
    // default.
    alert.buttons = {hasFile ? "Save" : "Save As\u2026", "Don\u2019t Save", "Cancel"};
    alert.style = StoreAlert::Style::warning;
    switch (prompter().alert(alert)) {
    case 0: {
        std::optional<std::filesystem::path> target = setURL_;
        if (!target) {
            StoreFilePanel panel;
            panel.title = "Save Show";
            panel.directory = QuorvalePaths::documentsRoot();
            panel.suggestedName = ShowDocumentFormat::filename(name);
            panel.extensions = {std::string(ShowDocumentFormat::documentExtension)};
            target = prompter().saveFile(panel);
            if (!target) return false;
        }
        syncOptionsIntoShowForSave();
        const auto encoded = json::encodePretty(*show_);
        std::string error = encoded.error;
        // Without encoded text the write is skipped and the encoder's error is the one shown. The
        // save target and dirty mark change only after a successful write.
        if (!encoded.text || !writeFileAtomically(*target, *encoded.text, &error)) {
            setStatusMessage("Save failed: " + error);
            return false;
        }
        setSetURL(*target);
        setIsDirty(false);
        setLastSavedAt(clock().now());
        ProjectDraft::rememberRecent(*target);
        flushDraftNow();
        return true;
    }
    case 1:
        // With the mark cleared, a repeated call returns true without asking again.
        setIsDirty(false);
        flushDraftNow();
        writeRecoverySnapshot("quit-discard");
        return true;
    default: return false;
    }
}

} // namespace qv
