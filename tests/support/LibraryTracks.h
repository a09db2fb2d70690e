#pragma once
// Library tracks for tests that give the library's index by hand (relinking, the browser's queries).
#include <filesystem>
#include <string>

#include "platform/core/Uuid.h"
#include "store/core/PlaybackServices.h"

namespace qv::test {

/// The track of the file at `path`, `relativePath` below its root, in `folder` (empty directly in the root).
inline LibraryTrack libraryTrack(const std::string& path, const std::string& relativePath,
                                 const std::string& folder = {}) {
    LibraryTrack t;
    t.id = Uuid::random();
    t.path = path;
    t.relativePath = relativePath;
    t.fileName = std::filesystem::path(path).filename().string();
    t.title = std::filesystem::path(path).stem().string();
    t.folder = folder;
    return t;
}

} // namespace qv::test
