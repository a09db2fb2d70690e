#pragma once
// Where a pad refers to an audio file from: in place when the media library knows the file or it lies
// inside a library root, otherwise from a copy in the program's own "Library" folder. Pure file-system
// work without store state; any thread (the folder import runs it on its worker).
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/core/TaskControl.h"

namespace qv::media {

/// True when `path` lies below `folder`, compared by whole path components of both paths made canonical
/// (links, "." and ".." resolved as far as the paths exist). "Showtime/x.wav" is not inside "Show".
bool isInsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

/// What the media library holds, as the library path rule needs it: a snapshot taken on the main thread.
struct LibraryIndex {
    std::unordered_set<std::string> trackPaths; // absolute paths of indexed tracks, as the library lists them
    std::vector<std::filesystem::path> roots;

    /// The file is referenced where it is: indexed by exact path, or inside one of the roots.
    bool holds(const std::filesystem::path& file) const;
};

struct LibraryCopy {
    enum class Outcome { copied, reusedIdentical, failed };
    Outcome outcome = Outcome::failed;
    std::filesystem::path path; // the copy's path; empty on failure
    std::string error;          // why it failed
    bool ok() const { return outcome != Outcome::failed; }
};

/// Copies `file` into `folder` under its own name. A file already there under that name is reused only
/// when its bytes are the same; otherwise the copy takes the first free name "Stem 2.ext", "Stem 3.ext" ….
/// Only a regular file is copied, no more than its size when opened, a window at a time as the project's
/// copies are (a FIFO or a device is refused, never waited on). The copy is written to a hidden partial
/// file in the folder and renamed into place, so no half file is ever left under a name a pad could point
/// at. The control's progress counts the bytes copied of the file's size; its cancel stops the copy, which
/// fails ("cancelled copying …") and leaves nothing behind. Blocking I/O; any thread.
LibraryCopy copyIntoLibrary(const std::filesystem::path& file, const std::filesystem::path& folder,
                            const TaskControl& control = {});
/// Removes what copies into `folder` cut short by a crash or a kill left there (hidden partial files).
void sweepLibraryFolder(const std::filesystem::path& folder);

/// True when both files can be read and hold the same bytes.
bool sameFileContent(const std::filesystem::path& a, const std::filesystem::path& b);

} // namespace qv::media
