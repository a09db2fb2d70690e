#include "platform/paths/QuorvalePaths.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace qv {

namespace fs = std::filesystem;

namespace {
std::mutex gMutex;
fs::path gAppSupportBase;
fs::path gDocumentsBase;
std::atomic<bool> gDidMigrate{false};

fs::path home() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    return fs::temp_directory_path();
}

fs::path envOr(const char* name, const fs::path& fallback) {
    if (const char* v = std::getenv(name); v && *v) return v;
    return fallback;
}

void migrateLegacyIfNeeded() {
    if (gDidMigrate.exchange(true)) return;
    const fs::path base = QuorvalePaths::appSupportBase();
    const fs::path legacy = base / QuorvalePaths::privateImportFolder;
    const fs::path current = base / QuorvalePaths::productFolder;
    std::error_code ec;
    if (!fs::exists(legacy, ec)) return;
    if (fs::exists(current, ec)) {
        // Merge: copy only what the current folder lacks; the legacy folder stays.
        for (fs::directory_iterator it(legacy, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path target = current / it->path().filename();
            std::error_code e2;
            if (fs::exists(fs::symlink_status(target, e2))) continue;
            fs::copy(it->path(), target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, e2);
        }
        return;
    }
    fs::rename(legacy, current, ec);
}

void migrateLegacyDocumentsIfNeeded() {
    const fs::path base = QuorvalePaths::documentsBase();
    const fs::path legacy = base / QuorvalePaths::privateImportFolder;
    const fs::path current = base / QuorvalePaths::productFolder;
    std::error_code ec;
    if (fs::exists(legacy, ec) && !fs::exists(current, ec)) fs::rename(legacy, current, ec);
}

fs::path created(fs::path p) {
    std::error_code ec;
    fs::create_directories(p, ec);
    return p;
}
} // namespace

void QuorvalePaths::setBaseFolders(fs::path appSupportBase, fs::path documentsBase) {
    std::lock_guard lock(gMutex);
    gAppSupportBase = std::move(appSupportBase);
    gDocumentsBase = std::move(documentsBase);
}

fs::path QuorvalePaths::appSupportBase() {
    std::lock_guard lock(gMutex);
    if (!gAppSupportBase.empty()) return gAppSupportBase;
    return envOr("QV_APP_SUPPORT_BASE", envOr("XDG_DATA_HOME", home() / ".local" / "share"));
}

fs::path QuorvalePaths::documentsBase() {
    std::lock_guard lock(gMutex);
    if (!gDocumentsBase.empty()) return gDocumentsBase;
    return envOr("QV_DOCUMENTS_BASE", home() / "Documents");
}

fs::path QuorvalePaths::applicationSupportRoot() {
    migrateLegacyIfNeeded();
    return created(appSupportBase() / productFolder);
}

fs::path QuorvalePaths::documentsRoot() {
    migrateLegacyDocumentsIfNeeded();
    return created(documentsBase() / productFolder);
}

fs::path QuorvalePaths::appSupport(std::initializer_list<std::string> components) {
    fs::path p = applicationSupportRoot();
    for (const auto& c : components) p /= c;
    return created(p);
}

void QuorvalePaths::resetMigrationForTesting() { gDidMigrate = false; }

} // namespace qv
