#pragma once
// The application's two calls into the store's show-file handling: the show document named on the
// command line, and the question before quitting. The store's own operations (open through its open
// path, confirm before quitting) replace the bodies of these functions when they land; until then they
// are built here from the store's public state, and every caller goes through these two functions.
//
// Threads: main thread.
#include <filesystem>

namespace qv {
class AppStore;
}

namespace qv::app {

/// Opens the show document at `path` (relative: from the working folder); a file that cannot be opened
/// changes nothing and says why on the status line.
void openShowDocument(AppStore& store, const std::filesystem::path& path);

/// True when the application may quit now: the draft is flushed, and a show with unsaved changes asks
/// "Save changes before quitting?" (save, don't save, or cancel).
bool confirmSaveBeforeQuit(AppStore& store);

} // namespace qv::app
