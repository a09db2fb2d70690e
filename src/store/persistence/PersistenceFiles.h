#pragma once
// The store's file helpers: what ProjectDraft and ProjectPackage share, and the one way the store copies a
// file (the library copies use it too). Any thread; nothing throws.
#include "platform/core/Date.h"
#include "platform/core/TaskControl.h"

#include <cstdint>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qv {
class RegularFile;
}

namespace qv::persistence {

/// Held by every ProjectDraft operation while it works in the "WorkingDraft" folder (recursive:
/// an operation runs the legacy-name migration under it).
std::recursive_mutex& folderLock();

/// The file's content-modification time in nanoseconds since 1970, or nothing when it cannot be read.
std::optional<std::int64_t> modifiedNanos(const std::filesystem::path& path);
inline Date dateOfNanos(std::int64_t ns) { return Date{double(ns) / 1e9}; }

/// Whether anything (a file, a folder, a dangling link) is at `path`.
bool existsAt(const std::filesystem::path& path);

/// The entries of a folder whose names do not begin with "."; empty when it cannot be listed.
std::vector<std::filesystem::path> visibleEntries(const std::filesystem::path& folder, bool* listed = nullptr);

/// Copies a file to `target` through a temporary file in the target's folder, renamed over the
/// target only once the copy is whole: a failure leaves the old target as it was.
bool copyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target,
                        std::string* error = nullptr);

/// `path` with "." and ".." components resolved lexically and no trailing separator.
std::filesystem::path normalized(const std::filesystem::path& path);
/// Whether `path` lies below `folder` (both normalized lexically, no file-system access): the path
/// begins with the folder's path, "/" and at least one more character.
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder);
/// The part of `path` below `folder` ("Crowd/roar.wav"), or nothing when it is not inside.
std::optional<std::string> pathBelow(const std::filesystem::path& path, const std::filesystem::path& folder);

/// Whether two regular files hold the same bytes (false when either is no regular file or cannot be read,
/// and when the control's cancel stops the comparison).
bool sameContent(const std::filesystem::path& a, const std::filesystem::path& b);
bool sameContent(const RegularFile& a, const std::filesystem::path& b, const TaskControl& control = {});

// Copies take a regular file only (a FIFO or a device is refused, never waited on or read without end),
// no more than its size when opened, and are made with the source's read and write permissions less the
// user's file-creation mask. The control's progress counts the bytes copied of the file's size; its
// cancel stops a copy as a failure ("cancelled copying …").

enum class PlaceResult { placed, taken, failed };
/// Copies `source` to a hidden temporary file in the target's folder and renames it to `target`
/// only when nothing is there: `taken` (nothing changed) when an item is, `failed` (and `error`)
/// when the copy or the rename fails. The temporary file never stays behind.
PlaceResult copyIntoPlace(const std::filesystem::path& source, const std::filesystem::path& target,
                          std::string* error = nullptr, const TaskControl& control = {});
PlaceResult copyIntoPlace(const RegularFile& source, const std::filesystem::path& target, std::string* error = nullptr,
                          const TaskControl& control = {});
/// The same, renamed over whatever is at `target` once the copy is whole; true when placed.
bool replaceWithCopy(const RegularFile& source, const std::filesystem::path& target, std::string* error = nullptr,
                     const TaskControl& control = {});
/// Removes from `folder` (and with `below` every folder below it, hidden ones passed over) the temporary
/// files of copies that a process ended in the middle of; a copy still running, in any process, is left
/// alone. The partial copies of earlier versions go when unchanged for `earlierAge`: zero for a folder only
/// this process copies into, kStalePartialAge for one that others may share (a project's "Media"). How many
/// were removed.
int removePartialCopies(const std::filesystem::path& folder, bool below = false,
                        std::chrono::minutes earlierAge = std::chrono::minutes(0));

/// The first of nameFor(1), nameFor(2) … that names nothing in any of the folders.
std::string firstFreeName(const std::vector<std::filesystem::path>& folders,
                          const std::function<std::string(int serial)>& nameFor);

/// Where moveToFreeName put a file, or why it could not.
struct FreeNameMove {
    std::optional<std::filesystem::path> placed;
    int error = 0;               // of the rename that failed; EEXIST when every name tried was taken
    std::filesystem::path tried; // the last name tried
};

/// Moves the finished file `from` into `folder` under the first free name of nameFor(1), nameFor(2) …,
/// never over another file: a name taken between the look and the rename is passed over, at most
/// `attempts` times. On failure `from` is left where it is.
FreeNameMove moveToFreeName(const std::filesystem::path& from, const std::filesystem::path& folder,
                            const std::function<std::string(int serial)>& nameFor, int attempts);

} // namespace qv::persistence
