/*
 * Writes, names, prunes and lists recovery snapshots. A snapshot is encoded to text, given a name
 * built from the local time and a reason, written to the recovery folder and, when the draft
 * belongs to a project, copied under the same name into that project's backups folder. Each folder
 * is then cut back to the newest files. Listing reads a summary of each snapshot and sorts by
 * date, leaving out files whose summary cannot be read.
 */
#include "platform/core/AtomicFile.h"
#include "store/core/SettingKeys.h"
#include "store/persistence/PersistenceFiles.h"
#include "store/persistence/ProjectDraft.h"
#include "store/persistence/ProjectPackage.h"
#include "store/persistence/SnapshotSummary.h"

#include <QString>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace qv {

namespace fs = std::filesystem;
using namespace persistence;

namespace {
constexpr std::string_view kSnapshotPrefix = "recovery-";
constexpr std::string_view kSnapshotEnding = ".quorvale.json";
constexpr std::size_t kStampLength = 19; // yyyy-MM-dd_HH-mm-ss
constexpr int kReasonCharacters = 24;

// Checks the shape only: 19 characters with separators at fixed places and digits elsewhere, so a
// month of 99 passes.
bool isStamp(std::string_view s) {
    if (s.size() != kStampLength) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char want = i == 4 || i == 7 || i == 13 || i == 16 ? '-' : i == 10 ? '_' : '0';
        // The '0' in the pattern stands for any digit. The cast matters because isdigit is
        // undefined for negative values, which non-ASCII bytes become where char is signed.
        if (want == '0' ? !std::isdigit(static_cast<unsigned char>(s[i])) : s[i] != want) return false;
    }
    return true;
}

// Deletes the entries of `folder` that `isCandidate` names, beyond the `keep` newest by
// modification date (undated ones count as oldest; equal dates keep the listing order).
template <class Candidate> void pruneFolder(const fs::path& folder, int keep, Candidate&& isCandidate) {
    bool listed = false;
    const auto entries = visibleEntries(folder, &listed);
    // A folder that cannot be listed is left alone.
    if (!listed) return;
    struct Dated {
        fs::path path;
        std::optional<std::int64_t> modified;
    };
    std::vector<Dated> candidates;
    for (const auto& e : entries)
        if (isCandidate(e.filename().string())) candidates.push_back({e, modifiedNanos(e)});
    std::stable_sort(candidates.begin(), candidates.end(), [](const Dated& a, const Dated& b) {
        return a.modified.value_or(INT64_MIN) > b.modified.value_or(INT64_MIN);
    });
    // A negative count is raised to 0 before the cast, since -1 as size_t would keep everything.
    // With keep 3 and 5 candidates, indexes 3 and 4 are deleted.
    const std::size_t kept = std::size_t(std::max(keep, 0));
    for (std::size_t i = kept; i < candidates.size(); ++i) {
        std::error_code ec;
        // A failed delete is passed over so the rest still go; the file is a candidate again at
        // the next pruning.
        fs::remove(candidates[i].path, ec);
    }
}

} // namespace

// ---- names ---------------------------------------------------------------------------------------

std::string ProjectDraft::stamp(Date when) {
    // Rounds down, also before 1970: -0.5 gives -1, where a plain cast would give 0.
    const std::time_t t = std::time_t(std::floor(when.secondsSince1970));
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d_%H-%M-%S", &local);
    return buf;
}

std::string ProjectDraft::safeReason(std::string_view reason) {
    QString s = QString::fromUtf8(reason.data(), qsizetype(reason.size()));
    // A slash would split the file name into folders.
    s.replace('/', '-').replace(' ', '-');
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, s);
    int count = 0;
    // Cuts after 24 graphemes rather than code units, so an accented letter or emoji made of
    // several code points is never split. toNextBoundary returns -1 at the end, which also ends
    // the loop at once for empty text.
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary())
        if (++count == kReasonCharacters) return s.left(at).toStdString();
    return s.toStdString();
}

std::string ProjectDraft::recoveryLabel(Date when, std::string_view reason) {
    return stamp(when) + " · " + std::string(reason);
}

std::string ProjectDraft::snapshotFileName(std::string_view stamp, std::string_view reason, int serial) {
    std::string name = std::string(kSnapshotPrefix) + std::string(stamp) + "-" + safeReason(reason);
    // The first file carries no number: the reason "before load" ends the name in
    // "-before-load.quorvale.json", and serial 2 makes that "-before-load-2.quorvale.json".
    if (serial > 1) name += "-" + std::to_string(serial);
    return name + std::string(kSnapshotEnding);
}

bool ProjectDraft::isSnapshotFileName(std::string_view name) {
    if (!name.starts_with(kSnapshotPrefix) || !name.ends_with(kSnapshotEnding)) return false;
    // Keeps the ending from overlapping the stamp. The shortest name accepted is 9 + 19 + 1 + 14 =
    // 43 characters, which has an empty reason.
    if (name.size() < kSnapshotPrefix.size() + kStampLength + 1 + kSnapshotEnding.size()) return false;
    const std::string_view rest = name.substr(kSnapshotPrefix.size());
    return isStamp(rest.substr(0, kStampLength)) && rest[kStampLength] == '-';
}

// ---- writing ---------------------------------------------------------------------------------------

std::optional<fs::path> ProjectDraft::writeRecoverySnapshotFile(std::string_view bytes, std::string_view reason,
                                                                Date when,
                                                                const std::optional<fs::path>& projectDocument,
                                                                int keep, std::string* error) {
    // Held from the choice of name through both writes, so another holder of this lock cannot take
    // the same name in between.
    std::lock_guard lock(folderLock());
    migrateLegacyDraftNamesIfNeeded();
    const fs::path dir = recoveryDir();
    std::vector<fs::path> folders{dir};
    if (projectDocument) folders.push_back(ProjectPackage::backupsFolder(*projectDocument));
    // A second snapshot of the same second and reason takes the next serial instead of replacing
    // the first; the backups copy keeps the same name, so the name must be free in both folders.
    const std::string stampText = stamp(when);
    const std::string name =
        firstFreeName(folders, [&](int serial) { return snapshotFileName(stampText, reason, serial); });
    const fs::path target = dir / name;
    if (!writeFileAtomically(target, bytes, error)) return std::nullopt;
    // Runs only after the new file is in place, so a failed write costs no older snapshot.
    pruneRecovery(keep);
    if (projectDocument) {
        ProjectPackage::ensureProjectScaffold(*projectDocument);
        // Index 1 exists only when there is a project document. The result is not checked: the
        // returned path and any error concern the recovery folder's copy alone.
        writeFileAtomically(folders[1] / name, bytes);
        pruneProjectBackups(*projectDocument, keep);
    }
    return target;
}

std::optional<fs::path> ProjectDraft::writeRecoverySnapshot(Meta meta, const ShowSet& show, std::string_view reason,
                                                            Date when, int keep, std::string* error) {
    // meta is a copy, so the caller's record keeps its own date and label.
    meta.lastDraftAt = when;
    meta.recoveryLabel = recoveryLabel(when, reason);
    std::optional<fs::path> project;
    if (meta.projectPath && !meta.projectPath->empty()) project = fs::path(*meta.projectPath);
    std::string why;
    std::optional<fs::path> written;
    // One string takes the reason from whichever step fails, encoding or writing.
    if (const auto bytes = encodeBundle(meta, show, &why))
        written = writeRecoverySnapshotFile(*bytes, reason, when, project, keep, &why);
    if (!written) {
        std::printf("Recovery snapshot failed: %s\n", why.c_str());
        std::fflush(stdout);
        if (error) *error = why;
    }
    return written;
}

// ---- pruning and listing ---------------------------------------------------------------------------

void ProjectDraft::pruneRecovery(int keep) {
    // Wider than the test for project backups: "recovery-x.json" counts here, though
    // isSnapshotFileName rejects it for having no stamp.
    pruneFolder(recoveryDir(), keep, [](const std::string& name) {
        return name.starts_with(kSnapshotPrefix) && fs::path(name).extension() == ".json";
    });
}

void ProjectDraft::pruneProjectBackups(const fs::path& projectDocument, int keep) {
    // The operator's own folder: only files this program wrote there are ever deleted.
    pruneFolder(ProjectPackage::backupsFolder(projectDocument), keep,
                [](const std::string& name) { return isSnapshotFileName(name); });
}

std::vector<ProjectDraft::RecoveryEntry> ProjectDraft::listRecoveryEntries() {
    migrateLegacyDraftNamesIfNeeded();
    std::vector<RecoveryEntry> out;
    for (const auto& file : visibleEntries(recoveryDir())) {
        if (!file.filename().string().starts_with(kSnapshotPrefix)) continue;
        auto summary = SnapshotSummary::read(file);
        if (!summary) continue;
        RecoveryEntry e;
        e.url = file;
        const auto modified = modifiedNanos(file);
        // The date in the record is used only when the file's modification time cannot be read.
        e.date = modified ? dateOfNanos(*modified) : summary->meta.lastDraftAt;
        // stem() drops only the last extension, so a label taken from the file name still ends in
        // ".quorvale".
        e.label = summary->meta.recoveryLabel.value_or(file.stem().string());
        e.projectName = summary->meta.projectName;
        e.isDirty = summary->meta.isDirty;
        e.stackSteps = summary->stackSteps;
        out.push_back(std::move(e));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const RecoveryEntry& a, const RecoveryEntry& b) { return a.date > b.date; });
    return out;
}

// ---- settings --------------------------------------------------------------------------------------

int ProjectDraft::recoveryIntervalMinutes(const SettingsStore& settings) {
    return int(getSetting(settings, setting::recoveryIntervalMinutes));
}

int ProjectDraft::recoveryKeepCount(const SettingsStore& settings) {
    return int(getSetting(settings, setting::recoveryKeepCount));
}

} // namespace qv
