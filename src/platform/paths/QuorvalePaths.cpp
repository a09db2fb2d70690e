#include "platform/paths/QuorvalePaths.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/BoundedJson.h"

#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

namespace qv {

namespace fs = std::filesystem;

namespace {
std::mutex gMutex;
// Never destroyed: a worker the quit did not wait for still names its folders while the process ends.
struct Bases {
    fs::path appSupport;
    fs::path documents;
};
Bases& bases() {
    static Bases* const b = new Bases;
    return *b;
}
std::mutex gMigrationMutex; // held across the migration, so no thread sees a half-migrated root
bool gDidMigrate = false;

fs::path home() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    return fs::temp_directory_path();
}

fs::path envOr(const char* name, const fs::path& fallback) {
    if (const char* v = std::getenv(name); v && *v) return v;
    return fallback;
}

// The names of legacy entries already taken over, kept in the current folder. An entry is taken
// over once: one the operator later deletes is not copied back at the next launch, while one the
// legacy folder gains later still is.
constexpr const char* kTakenOverFile = ".legacy-import.json";

std::set<std::string> readTakenOver(const fs::path& current) {
    std::set<std::string> names;
    std::string bytes;
    if (!readWholeFile(current / kTakenOverFile, bytes)) return names;
    const auto j = parseBoundedJson(bytes);
    if (!j || !j->is_array()) return names;
    for (const auto& e : *j)
        if (e.is_string()) names.insert(e.get<std::string>());
    return names;
}

void writeTakenOver(const fs::path& current, const std::set<std::string>& names) {
    nlohmann::json j = nlohmann::json::array();
    for (const auto& n : names)
        j.push_back(n);
    writeFileAtomically(current / kTakenOverFile, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Copies one legacy entry (file or folder) under a temporary name and renames it into place, so an
// interrupted copy never leaves a partial entry under the real name.
bool copyEntryInto(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    const fs::path temp = target.parent_path() / ("." + target.filename().string() + ".importing");
    fs::remove_all(temp, ec);
    fs::copy(source, temp, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (!ec) fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove_all(temp, ignored);
        return false;
    }
    return true;
}

void migrateLegacyIfNeeded() {
    std::lock_guard lock(gMigrationMutex);
    if (gDidMigrate) return;
    gDidMigrate = true;
    const fs::path base = QuorvalePaths::appSupportBase();
    const fs::path legacy = base / QuorvalePaths::privateImportFolder;
    const fs::path current = base / QuorvalePaths::productFolder;
    std::error_code ec;
    if (!fs::exists(legacy, ec)) return;
    if (!fs::exists(current, ec)) {
        fs::rename(legacy, current, ec);
        if (ec) return;
        std::set<std::string> moved;
        for (fs::directory_iterator it(current, ec), end; !ec && it != end; it.increment(ec))
            moved.insert(it->path().filename().string());
        writeTakenOver(current, moved);
        return;
    }
    // Merge: copy what the current folder lacks and was never taken over; the legacy folder stays.
    std::set<std::string> taken = readTakenOver(current);
    const std::size_t before = taken.size();
    for (fs::directory_iterator it(legacy, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (taken.count(name)) continue;
        const fs::path target = current / name;
        std::error_code e2;
        // An entry the current folder already has counts as taken over: the current one wins.
        // A failed copy is not recorded, so the next launch tries it again.
        if (fs::exists(fs::symlink_status(target, e2)) || copyEntryInto(it->path(), target)) taken.insert(name);
    }
    if (taken.size() != before) writeTakenOver(current, taken);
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
    bases().appSupport = std::move(appSupportBase);
    bases().documents = std::move(documentsBase);
}

fs::path QuorvalePaths::appSupportBase() {
    std::lock_guard lock(gMutex);
    if (!bases().appSupport.empty()) return bases().appSupport;
    return envOr("QV_APP_SUPPORT_BASE", envOr("XDG_DATA_HOME", home() / ".local" / "share"));
}

fs::path QuorvalePaths::documentsBase() {
    std::lock_guard lock(gMutex);
    if (!bases().documents.empty()) return bases().documents;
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
    for (const auto& c : components)
        p /= c;
    return created(p);
}

fs::path QuorvalePaths::appSupportPath(std::initializer_list<std::string> components) {
    fs::path p = appSupportBase() / productFolder;
    for (const auto& c : components)
        p /= c;
    return p;
}

void QuorvalePaths::resetMigrationForTesting() {
    std::lock_guard lock(gMigrationMutex);
    gDidMigrate = false;
}

} // namespace qv
