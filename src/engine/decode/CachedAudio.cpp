#include "engine/decode/CachedAudio.h"

#include <system_error>

namespace qv {

FileIdentity fileIdentity(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) return {};
    FileIdentity identity;
    if (fs::is_regular_file(status)) {
        const auto size = fs::file_size(path, ec);
        if (!ec) identity.size = size;
    }
    const auto modified = fs::last_write_time(path, ec);
    if (!ec) identity.modDate = modified;
    return identity;
}

} // namespace qv
