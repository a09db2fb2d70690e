#pragma once
// A folder that counts as a share (mount point) of its own while this lives, as a disk mounted there would:
// the work on its files runs on threads of its own, apart from the rest of the temporary folder's. With a
// StalledFiles over the same folder it plays a mounted disk that stopped answering.
//
// Threads: construct and destroy on the main thread; one at a time.
#include <filesystem>
#include <string>

#include "platform/core/MountTable.h"

namespace qv::test {

class SeparateShare {
public:
    explicit SeparateShare(const std::filesystem::path& folder) { setExtraMountPoints({folder.string()}); }
    ~SeparateShare() { setExtraMountPoints({}); }
    SeparateShare(const SeparateShare&) = delete;
    SeparateShare& operator=(const SeparateShare&) = delete;
};

} // namespace qv::test
