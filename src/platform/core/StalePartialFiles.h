#pragma once
// What writes cut short by a crash or a kill leave behind: the hidden partial files of bounces, media
// extractions and copies. A folder is cleared of them when the program next uses it.
//
// Threads: any; blocking I/O (one listing of the folder).
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace qv {

/// How long a partial file lies unchanged before it counts as left behind. Every write that makes one
/// writes steadily and ends or gives up within minutes (an encoding within three), so a file of a write
/// still running, in this process or another, is never taken.
inline constexpr std::chrono::minutes kStalePartialAge{60};

/// Removes the files directly in `folder` whose names `isPartial` accepts and that were last changed
/// `age` or longer ago; the number removed. A folder that cannot be listed is left alone. An age of zero
/// is for a folder only this process writes, swept before it writes there.
int removeStalePartialFiles(const std::filesystem::path& folder,
                            const std::function<bool(const std::string& name)>& isPartial,
                            std::chrono::minutes age = kStalePartialAge);

} // namespace qv
