#pragma once
// The kernel's mount table, read from /proc/self/mountinfo: which share (mount point) a path lies on,
// told from the path alone. The table is kernel memory, so reading it never waits on a disk, even one
// that stopped answering. A link that leads onto another mount is not followed: the path as written
// decides.
//
// Threads: any.
#include <string>
#include <vector>

namespace qv {

/// The mount points, longest first (octal escapes of blanks and backslashes undone).
std::vector<std::string> mountPoints();
/// The longest of `mounts` that holds `path`; "/" when none does.
std::string shareIn(const std::string& path, const std::vector<std::string>& mounts);
/// shareIn against a copy of the table read at most a few seconds ago (mounts come and go rarely; a new
/// one is seen within that time).
std::string shareOf(const std::string& path);
/// Folders that count as mount points besides the table's, until set again (tests: a folder standing in
/// for a disk mounted there).
void setExtraMountPoints(std::vector<std::string> folders);

} // namespace qv
