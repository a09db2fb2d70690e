/*
 * Fills a file's identity from its status, leaving what is unknown at its default.
 */
#include "platform/core/FileIdentity.h"

#include <system_error>

#include <sys/stat.h>

namespace qv {

FileIdentity fileIdentity(const std::string& path) {
    namespace fs = std::filesystem;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    FileIdentity identity;
    // Folders and devices keep size 0.
    if (S_ISREG(st.st_mode)) identity.size = std::uint64_t(st.st_size);
    std::error_code ec;
    const auto modified = fs::last_write_time(path, ec);
    if (!ec) identity.modDate = modified;
    identity.device = std::uint64_t(st.st_dev);
    identity.inode = std::uint64_t(st.st_ino);
    // Seconds and nanoseconds join in one integer: 2 s and 5 ns give 2000000005.
    identity.changedNanos = std::int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    return identity;
}

} // namespace qv
