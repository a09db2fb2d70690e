#pragma once
// A project save runs on the store's save queue and comes back through the event loop: these start one and
// wait for its outcome, for tests that check what the save did right after asking for it.
#include <filesystem>
#include <optional>

#include "store/files/ShowFileQueue.h"
#include "store/files/ShowFiles.h"

namespace qv::test {

/// True when the file was written.
inline bool saveAndWait(ShowFiles& files, std::optional<std::filesystem::path> url, bool copyMedia) {
    bool saved = false;
    if (!files.queue().saveSet(std::move(url), copyMedia, [&saved](bool ok) { saved = ok; })) return false;
    files.queue().waitForSaves();
    return saved;
}

inline bool saveAsAndWait(ShowFiles& files, const std::filesystem::path& url, bool copyMedia) {
    bool saved = false;
    if (!files.queue().saveSetAs(url, copyMedia, [&saved](bool ok) { saved = ok; })) return false;
    files.queue().waitForSaves();
    return saved;
}

} // namespace qv::test
