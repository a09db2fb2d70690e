#include "platform/core/AtomicFile.h"
#include "platform/core/BoundedJson.h"
#include "store/persistence/PersistenceFiles.h"
#include "store/persistence/ProjectDraft.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace qv {

namespace fs = std::filesystem;
using namespace persistence;

// ---- previous session ------------------------------------------------------------------------------

bool ProjectDraft::hasPreviousSession() {
    // Without the folder lock: the menus ask at every change of the show, and a stash of a large show holds
    // the lock for a second. The stash renames a whole file into place, so the file is there or it is not.
    migrateLegacyDraftNamesIfNeeded();
    return existsAt(workingDraftDir() / previousFile);
}

std::optional<std::string> ProjectDraft::previousSessionName() {
    std::lock_guard lock(folderLock());
    const fs::path dir = workingDraftDir();
    std::string bytes;
    if (readWholeFile(dir / previousMetaFile, bytes))
        if (auto meta = decodeMeta(bytes)) return meta->projectName;
    migrateLegacyDraftNamesIfNeeded();
    if (auto bundle = readBundleFile(dir / previousFile)) return std::move(bundle->show.name);
    return std::nullopt;
}

std::optional<ProjectDraft::RestoreResult> ProjectDraft::loadPreviousSession(std::string* error) {
    std::lock_guard lock(folderLock());
    migrateLegacyDraftNamesIfNeeded();
    const fs::path file = workingDraftDir() / previousFile;
    std::string why;
    auto bundle = readBundleFile(file, &why);
    if (!bundle) {
        if (error) *error = existsAt(file) ? why : std::string();
        return std::nullopt;
    }
    RestoreResult r;
    if (bundle->meta.projectPath && !bundle->meta.projectPath->empty()) r.setURL = fs::path(*bundle->meta.projectPath);
    r.isDirty = bundle->meta.isDirty;
    r.lastSavedAt = bundle->meta.lastSavedAt;
    r.session = std::move(bundle->meta.session);
    r.message = "Restored previous session “" + bundle->show.name + "”";
    r.show = std::move(bundle->show);
    return r;
}

bool ProjectDraft::stashCurrentAsPrevious(std::string* error) {
    std::lock_guard lock(folderLock());
    migrateLegacyDraftNamesIfNeeded();
    const fs::path dir = workingDraftDir();
    if (!existsAt(dir / draftFile)) return true;
    // Each copy replaces its target only once it is whole, so a failed copy keeps the old previous
    // session rather than leaving none.
    std::string why;
    bool ok = copyFileAtomically(dir / draftFile, dir / previousFile, &why);
    if (ok) {
        const bool hasMeta = existsAt(dir / draftMetaFile);
        const bool metaCopied = hasMeta && copyFileAtomically(dir / draftMetaFile, dir / previousMetaFile, &why);
        if (!metaCopied) {
            // The older session's meta file would name the wrong show beside the new bundle.
            std::error_code ec;
            fs::remove(dir / previousMetaFile, ec);
        }
        ok = metaCopied || !hasMeta;
    }
    if (ok) return true;
    std::printf("Stash previous session failed: %s\n", why.c_str());
    std::fflush(stdout);
    if (error) *error = why;
    return false;
}

// ---- recent projects -------------------------------------------------------------------------------

namespace {
// One entry per file: a path is kept in its absolute, lexically normal form, and two paths that reach the
// same file (through a link, a "..", a second name) are one entry.
std::string recentForm(const fs::path& document) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(document, ec);
    return (ec ? document : absolute).lexically_normal().string();
}

using DraftFileKey = std::pair<dev_t, ino_t>;
std::optional<DraftFileKey> identityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return DraftFileKey{st.st_dev, st.st_ino};
}

// The recent list has a lock of its own: the main thread reads and writes it, and must not wait for a draft
// write holding the folder's.
std::recursive_mutex& recentLock() {
    static std::recursive_mutex* const m = new std::recursive_mutex; // never destroyed, as folderLock()
    return *m;
}
} // namespace

std::vector<std::string> ProjectDraft::recentList() {
    std::vector<std::string> out;
    std::string bytes;
    {
        std::lock_guard lock(recentLock());
        if (!readWholeFile(workingDraftDir() / recentFile, bytes)) return out;
    }
    const auto j = parseBoundedJson(bytes);
    if (!j || !j->is_array() || !std::all_of(j->begin(), j->end(), [](const auto& e) { return e.is_string(); }))
        return out;
    for (const auto& e : *j)
        if (auto path = e.get<std::string>(); !path.empty()) out.push_back(std::move(path));
    return out;
}

std::vector<std::string> ProjectDraft::recentPaths(std::size_t limit) {
    std::vector<std::string> out;
    std::set<DraftFileKey> listed;
    for (auto& path : recentList()) {
        if (out.size() >= limit) break;
        // Gone, or a file listed already under another path: not shown.
        const auto identity = identityOf(path);
        if (identity && listed.insert(*identity).second) out.push_back(std::move(path));
    }
    return out;
}

void ProjectDraft::rememberRecent(const fs::path& document) {
    // Asks the disk about every entry: a path to no file, or to the document's file under another name.
    const auto identity = identityOf(recentForm(document));
    rememberRecent(document, [&identity](const std::string& path) {
        const auto other = identityOf(path);
        return !other || (identity && other == identity);
    });
}

void ProjectDraft::rememberRecent(const fs::path& document, const std::function<bool(const std::string&)>& isGone) {
    std::lock_guard lock(recentLock());
    const std::string path = recentForm(document);
    auto list = recentList();
    std::erase_if(list, [&](const std::string& p) { return p == path || isGone(p); });
    list.insert(list.begin(), path);
    if (list.size() > recentKeep) list.resize(recentKeep);
    const nlohmann::json j = list;
    writeFileAtomically(workingDraftDir() / recentFile,
                        j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

} // namespace qv
