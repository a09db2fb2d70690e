#pragma once
// Opening a show reads its file off the main thread and comes back through the event loop: these open one
// and wait for its outcome, for tests that check the show right after asking for it.
#include <filesystem>

#include "store/files/ShowFileQueue.h"
#include "store/files/ShowFiles.h"

namespace qv::test {

inline void loadAndWait(ShowFiles& files, const std::filesystem::path& file) {
    files.queue().loadSet(file);
    files.queue().waitForLoad();
}

inline void openAndWait(ShowFiles& files, const std::filesystem::path& path) {
    files.queue().openDocument(path);
    files.queue().waitForLoad();
}

} // namespace qv::test
