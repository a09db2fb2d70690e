#include "platform/core/StalePartialFiles.h"

namespace qv {

int removeStalePartialFiles(const std::filesystem::path& folder,
                            const std::function<bool(const std::string& name)>& isPartial,
                            std::chrono::minutes age) {
    namespace fs = std::filesystem;
    const auto cutoff = fs::file_time_type::clock::now() - age;
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entry;
        if (!it->is_regular_file(entry) || !isPartial(it->path().filename().string())) continue;
        const auto changed = it->last_write_time(entry);
        if (entry || changed > cutoff) continue;
        if (fs::remove(it->path(), entry)) ++removed;
    }
    return removed;
}

} // namespace qv
