#include "store/persistence/ProjectDraft.h"

#include "model/CueKind.h"
#include "model/json/JsonCodec.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/StalePartialFiles.h"
#include "platform/paths/QuorvalePaths.h"
#include "store/persistence/PersistenceFiles.h"
#include "store/persistence/ShowDocumentFormat.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <sys/stat.h>

namespace qv {

namespace fs = std::filesystem;

using namespace persistence;

// ---- folders and process state -------------------------------------------------------------------

namespace {
// Read without the folder lock by the main thread's quick checks, once the migration has run.
std::atomic<bool> gLegacyNamesMigrated = false;
// An unreadable draft found at start-up that could not be moved out of the way: until it has been,
// no flush may replace it.
bool gUnreadableDraftInPlace = false;

std::string unreadableDraftName(Date when, int serial) {
    std::string n = "unreadable-draft-" + ProjectDraft::stamp(when);
    if (serial > 1) n += "-" + std::to_string(serial);
    return n + ".quorvale.json";
}

// Moves the draft file out of the way under a name that says what it is: into the recovery folder,
// or, when that fails, beside the draft. The path it went to, or nothing when both moves failed.
std::optional<fs::path> keepUnreadableDraftAside(const fs::path& draft) {
    const Date now = Date::now();
    for (const fs::path& folder : {ProjectDraft::recoveryDir(), draft.parent_path()}) {
        const fs::path target = folder / firstFreeName({folder}, [&](int s) { return unreadableDraftName(now, s); });
        std::error_code ec;
        fs::rename(draft, target, ec);
        if (!ec) return target;
    }
    return std::nullopt;
}

bool hasSteps(const ShowSet& show) {
    if (!show.stacks) return false;
    for (const auto& s : *show.stacks)
        if (!s.steps.empty()) return true;
    return false;
}

// A pad the show lists as a sound with a non-empty file path.
bool hasMedia(const ShowSet& show) {
    for (const auto& g : show.groups)
        for (const auto& p : g.pages)
            for (const auto& b : p.buttons)
                if (playsAudio(b.kind) && b.filePath && !b.filePath->empty()) return true;
    return false;
}

std::string quoted(std::string_view before, const std::string& name, std::string_view after = "”") {
    return std::string(before) + name + std::string(after);
}
} // namespace

fs::path ProjectDraft::workingDraftDir() { return QuorvalePaths::appSupport({std::string(workingDraftFolder)}); }

fs::path ProjectDraft::workingDraftPath() { return QuorvalePaths::appSupportPath({std::string(workingDraftFolder)}); }

fs::path ProjectDraft::recoveryDir() {
    const fs::path dir = workingDraftDir() / recoveryFolder;
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}

void ProjectDraft::resetForTesting() {
    std::lock_guard lock(folderLock());
    gLegacyNamesMigrated = false;
    gUnreadableDraftInPlace = false;
}

// ---- legacy draft-file names -----------------------------------------------------------------------

void ProjectDraft::migrateLegacyDraftNamesIfNeeded() {
    if (gLegacyNamesMigrated) return; // the usual case: no wait for a write holding the folder
    std::lock_guard lock(folderLock());
    if (gLegacyNamesMigrated) return;
    const std::string legacyEnding = "." + ShowDocumentFormat::privateImportExtension() + ".json";
    const std::string currentEnding = ".quorvale.json";
    const fs::path dir = workingDraftDir();
    auto moveIfFree = [](const fs::path& from, const fs::path& to) {
        std::error_code ec;
        if (existsAt(from) && !existsAt(to)) fs::rename(from, to, ec);
    };
    moveIfFree(dir / ("working-draft" + legacyEnding), dir / draftFile);
    moveIfFree(dir / ("previous-session" + legacyEnding), dir / previousFile);
    // Hidden entries included; the folder is not created here.
    std::error_code ec;
    for (fs::directory_iterator it(dir / recoveryFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= legacyEnding.size() || !name.ends_with(legacyEnding)) continue;
        moveIfFree(it->path(),
                   it->path().parent_path() / (name.substr(0, name.size() - legacyEnding.size()) + currentEnding));
    }
    gLegacyNamesMigrated = true;
}

// ---- the working draft -----------------------------------------------------------------------------

bool ProjectDraft::writeWorkingDraft(std::string_view bundleBytes, std::string_view metaBytes, std::string* error) {
    std::lock_guard lock(folderLock());
    migrateLegacyDraftNamesIfNeeded();
    const fs::path dir = workingDraftDir();
    if (gUnreadableDraftInPlace) {
        if (existsAt(dir / draftFile) && !keepUnreadableDraftAside(dir / draftFile)) {
            if (error) *error = "the unreadable working draft could not be moved aside, so it is not replaced";
            return false;
        }
        gUnreadableDraftInPlace = false;
    }
    return writeFileAtomically(dir / draftFile, bundleBytes, error) &&
           writeFileAtomically(dir / draftMetaFile, metaBytes, error);
}

bool ProjectDraft::flushWorkingDraft(const Meta& meta, const ShowSet& show, std::string* error) {
    std::string why;
    const auto bundle = encodeBundle(meta, show, &why);
    std::optional<std::string> metaBytes;
    if (bundle) metaBytes = encodeMeta(meta, &why);
    // Said once per failure, not at every autosave while the folder stays unwritable. Never destroyed: a
    // flush the quit did not wait for still ends here while the process ends.
    static std::mutex& printed = *new std::mutex;
    static std::string& lastFailure = *new std::string;
    const bool written = metaBytes && writeWorkingDraft(*bundle, *metaBytes, &why);
    std::lock_guard lock(printed);
    if (written) {
        lastFailure.clear();
        return true;
    }
    if (why != lastFailure) {
        std::printf("Draft write failed: %s\n", why.c_str());
        std::fflush(stdout);
        lastFailure = why;
    }
    if (error) *error = why;
    return false;
}

void ProjectDraft::clear() {
    std::lock_guard lock(folderLock());
    migrateLegacyDraftNamesIfNeeded();
    const fs::path dir = workingDraftDir();
    std::error_code ec;
    fs::remove(dir / draftFile, ec);
    fs::remove(dir / draftMetaFile, ec);
}

void ProjectDraft::removeLeftoverTemporaries() {
    std::lock_guard lock(folderLock());
    const auto leftHere = [](const std::string& name) {
        const auto target = atomicWriteTarget(name);
        if (!target) return false;
        for (const std::string_view own : {draftFile, draftMetaFile, previousFile, previousMetaFile, recentFile})
            if (*target == own) return true;
        return isSnapshotFileName(*target);
    };
    // Only this process writes these folders, under the folder lock: whatever is left is a write cut short.
    for (const fs::path& folder : {workingDraftDir(), workingDraftDir() / recoveryFolder}) {
        sweepTemporaries(folder);
        removeStalePartialFiles(folder, leftHere, std::chrono::minutes(0));
    }
}

ProjectDraft::DraftLoad ProjectDraft::loadForRecovery() {
    std::lock_guard lock(folderLock());
    migrateLegacyDraftNamesIfNeeded();
    removeLeftoverTemporaries();
    DraftLoad out;
    const fs::path draft = workingDraftDir() / draftFile;
    if (!existsAt(draft)) return out;

    std::string bytes;
    std::optional<Bundle> bundle;
    if (readWholeFile(draft, bytes, &out.reason)) bundle = decodeBundle(bytes, &out.reason);
    if (!bundle) {
        // The only copy of the last session's work may be in there: never leave it for the next
        // flush to overwrite.
        out.unreadable = true;
        out.keptAt = keepUnreadableDraftAside(draft);
        gUnreadableDraftInPlace = !out.keptAt;
        const std::string lead =
            "Working draft could not be read" + (out.reason.empty() ? std::string() : " (" + out.reason + ")");
        out.notice = out.keptAt ? quoted(lead + " · kept as “", out.keptAt->filename().string(),
                                         "” in the " + out.keptAt->parent_path().filename().string() + " folder")
                                : lead + " · left in place, not overwritten";
        return out;
    }

    const Meta& meta = bundle->meta;
    const std::string& name = bundle->show.name;
    const std::optional<std::string> recorded =
        meta.projectPath && !meta.projectPath->empty() ? meta.projectPath : std::nullopt;
    const bool projectExists = recorded && existsAt(*recorded);

    RestoreResult r;
    if (recorded) r.setURL = fs::path(*recorded);
    r.isDirty = meta.isDirty;
    r.lastSavedAt = meta.lastSavedAt;
    r.session = meta.session;

    auto draftIsNewer = [&] {
        const auto d = modifiedNanos(draft), p = modifiedNanos(*recorded);
        return d && p && *d > *p;
    };
    auto projectShow = [&]() -> std::optional<ShowSet> {
        std::string doc;
        if (!readWholeFile(*recorded, doc)) return std::nullopt;
        return std::move(json::decodeText<ShowSet>(doc).value);
    };

    if (meta.isDirty) {
        r.message = quoted("Restored unsaved work for “", name);
    } else if (!projectExists) {
        r.message = hasSteps(bundle->show) || hasMedia(bundle->show)
                        ? quoted("Restored session “", name, "” from working cache")
                        : quoted("Restored last session “", name);
    } else if (draftIsNewer()) {
        r.message = quoted("Restored session “", name);
    } else if (hasSteps(bundle->show)) {
        r.message = quoted("Restored stacks for “", name);
    } else if (auto doc = projectShow()) {
        r.message = quoted("Opened last project “", doc->name);
        r.show = std::move(*doc);
        out.restored = std::move(r);
        return out;
    } else {
        r.message = quoted("Restored last session “", name);
    }
    out.draftMeta = meta;
    r.show = std::move(bundle->show);
    out.restored = std::move(r);
    return out;
}

} // namespace qv
