#pragma once
// The operator's work kept in files, apart from AppStore: the working draft and its records, the
// start-up choice of what to bring back, the previous session, the recent-projects list, recovery
// snapshots with their copies in a project's "Backups" folder, and the move of draft files from the
// legacy product's names. The store decides when; this class knows the files.
//
// Implemented in:
//   ProjectDraftRecords.cpp   SessionUI, Meta, Bundle: capture and JSON
//   ProjectDraft.cpp          the working-draft pair, loading for recovery, clear, legacy draft-file
//                             names (the folder lock and file helpers: PersistenceFiles.cpp)
//   ProjectDraftSession.cpp   previous session (stash, load, name) and recent projects
//   ProjectDraftRecovery.cpp  recovery snapshots: names, writing, pruning, listing, settings
//
// Threads: every operation may run on any thread. The store encodes and writes drafts and snapshots
// on its own serial queue from an immutable copy of the show, and loads on the main thread. The
// operations that touch the "WorkingDraft" folder hold one process-wide lock for their file work, so
// a stash never sees half of a flush. Nothing here throws: failures come back in the result, and the
// writers print the one diagnostic line the operator's console expects.
#include "model/ShowSet.h"
#include "platform/core/Date.h"
#include "platform/core/Uuid.h"
#include "store/persistence/DraftRecords.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class SettingsStore;

class ProjectDraft {
public:
    /// Written into every meta record, whatever the program's own version.
    static constexpr std::string_view appVersion = kDraftAppVersion;

    static constexpr std::string_view workingDraftFolder = "WorkingDraft";
    static constexpr std::string_view recoveryFolder = "Recovery";
    static constexpr std::string_view draftFile = "working-draft.quorvale.json";
    static constexpr std::string_view draftMetaFile = "working-draft-meta.json";
    static constexpr std::string_view previousFile = "previous-session.quorvale.json";
    static constexpr std::string_view previousMetaFile = "previous-session-meta.json";
    static constexpr std::string_view recentFile = "recent-projects.json";

    // The records of the draft files (store/persistence/DraftRecords.h).
    using SessionUI = DraftSessionUI;
    using Meta = DraftMeta;
    using Bundle = DraftBundle;
    using RestoreResult = DraftRestoreResult;
    using RecoveryEntry = qv::RecoveryEntry;

    // ---- JSON (pure; any thread) --------------------------------------------------------------

    /// The bundle {meta, show} as pretty JSON with sorted keys and ISO-8601 dates. The show is read
    /// in place, never copied. Nothing (and `error`) when a value cannot be written.
    static std::optional<std::string> encodeBundle(const Meta& meta, const ShowSet& show, std::string* error = nullptr);
    static std::optional<std::string> encodeMeta(const Meta& meta, std::string* error = nullptr);
    static std::optional<Bundle> decodeBundle(std::string_view bytes, std::string* error = nullptr);
    static std::optional<Meta> decodeMeta(std::string_view bytes, std::string* error = nullptr);
    /// Reads a whole file and decodes it as a bundle (a recovery file to restore, say).
    static std::optional<Bundle> readBundleFile(const std::filesystem::path& file, std::string* error = nullptr);

    // ---- folders (any thread; created on each call, a failure to create is left to the writer) ---

    static std::filesystem::path workingDraftDir();
    /// The working-draft folder named only, nothing made or asked of the disk (for what the main thread says).
    static std::filesystem::path workingDraftPath();
    static std::filesystem::path recoveryDir();

    // ---- the working draft --------------------------------------------------------------------

    /// Writes "working-draft.quorvale.json" atomically, then, only once that succeeded,
    /// "working-draft-meta.json". False (and `error`) on a failure; files already on disk stay. While
    /// an unreadable draft found at start-up could not be kept aside, the write first tries again
    /// to keep it, and refuses to replace it otherwise. Any thread (the store's writer queue).
    static bool writeWorkingDraft(std::string_view bundleBytes, std::string_view metaBytes,
                                  std::string* error = nullptr);
    /// Encodes and writes the pair; a failure prints "Draft write failed: " and the error to standard
    /// output. Any thread.
    static bool flushWorkingDraft(const Meta& meta, const ShowSet& show, std::string* error = nullptr);

    /// What start-up found in the working draft.
    struct DraftLoad {
        /// The show to start with, or nothing (no draft, or an unreadable one).
        std::optional<RestoreResult> restored;
        /// A draft file was there but could not be read or decoded. It has been moved out of the way,
        /// so the next flush cannot destroy it: into the recovery folder as "unreadable-draft-<stamp>…"
        /// (`keptAt`), or, failing that, beside the draft. `keptAt` is empty only when both moves
        /// failed; the draft writer then refuses to replace the file.
        bool unreadable = false;
        std::string reason;
        std::optional<std::filesystem::path> keptAt;
        /// For the status line when `unreadable`: what happened and where the file is.
        std::string notice;
        /// The draft's own record when `restored` holds the draft's show (not the project document's).
        std::optional<Meta> draftMeta;
    };
    /// The start-up choice between the working draft and the project document it came from, with
    /// its status message. First removes the temporary files of writes a quit gave up on (see
    /// removeLeftoverTemporaries). Main thread at start-up (safe on any).
    static DraftLoad loadForRecovery();
    /// Deletes the temporary files an atomic write of the draft folder's own files left behind (".<name>."
    /// and six characters, for the draft, previous-session and recent-list files and the snapshots): what a
    /// write that quitting gave up on leaves. Other files are left alone. Any thread.
    static void removeLeftoverTemporaries();

    /// Deletes the working-draft pair; missing files are fine. Any thread.
    static void clear();

    // ---- previous session and recent projects --------------------------------------------------

    static bool hasPreviousSession();
    /// The stashed show's project name (from its meta file, else from the bundle's show).
    static std::optional<std::string> previousSessionName();
    /// The stashed session; nothing when there is none, or (with `error` saying why) when its bundle cannot
    /// be read or decoded.
    static std::optional<RestoreResult> loadPreviousSession(std::string* error = nullptr);
    /// Copies the working-draft pair over the previous-session pair, each through a temporary file
    /// renamed over the old one, so a failed copy leaves the old previous session whole. Nothing when
    /// there is no working draft. A failure prints "Stash previous session failed: " and the error.
    /// Any thread (the store's writer queue, after the flush it follows).
    static bool stashCurrentAsPrevious(std::string* error = nullptr);

    static constexpr std::size_t recentKeep = 12;
    static constexpr std::size_t recentMenuLimit = 8;
    /// The recent project paths whose files still exist, most recent first, at most `limit`.
    static std::vector<std::string> recentPaths(std::size_t limit);
    /// Puts the document's path first in the recent list (compact JSON), keeping 12 whose files exist.
    /// Any thread.
    static void rememberRecent(const std::filesystem::path& document);
    /// The same, dropping the paths `isGone` says are gone instead of asking the disk about each: a recent
    /// project on a share that stopped answering never holds up the writer that keeps the list.
    static void rememberRecent(const std::filesystem::path& document,
                               const std::function<bool(const std::string& path)>& isGone);
    /// The recent list as stored, most recent first, whether or not its files are there (one read of the
    /// list file, nothing else asked of the disk).
    static std::vector<std::string> recentList();

    // ---- recovery snapshots ------------------------------------------------------------------

    /// Local wall-clock time of `when` as "yyyy-MM-dd_HH-mm-ss".
    static std::string stamp(Date when);
    /// "/" and " " become "-", then the first 24 characters (grapheme clusters).
    static std::string safeReason(std::string_view reason);
    /// stamp(when) + " · " + the reason unchanged.
    static std::string recoveryLabel(Date when, std::string_view reason);
    /// "recovery-" + stamp + "-" + safe reason (+ "-" + serial from 2 on) + ".quorvale.json".
    static std::string snapshotFileName(std::string_view stamp, std::string_view reason, int serial = 1);
    /// Whether a name is one snapshotFileName() gives (any reason, any serial).
    static bool isSnapshotFileName(std::string_view name);

    /// Writes snapshot bytes into the recovery folder under the name for `when` and `reason` (with a
    /// serial suffix when a snapshot of that second and reason exists already, here or in the
    /// project's backups), prunes the folder to `keep`; with a project document, also writes the same
    /// bytes under the same name into its "Backups" folder (a failure there is ignored) and prunes
    /// that. The file written in the recovery folder, or nothing (and `error`; nothing pruned).
    /// Any thread.
    static std::optional<std::filesystem::path>
    writeRecoverySnapshotFile(std::string_view bytes, std::string_view reason, Date when,
                              const std::optional<std::filesystem::path>& projectDocument, int keep,
                              std::string* error = nullptr);
    /// Fills `meta` for a snapshot at `when` (lastDraftAt, recoveryLabel), encodes it with the show
    /// and writes it as above, the project taken from meta.projectPath. A failure prints "Recovery
    /// snapshot failed: " and the error. Any thread (the store's writer queue).
    static std::optional<std::filesystem::path> writeRecoverySnapshot(Meta meta, const ShowSet& show,
                                                                      std::string_view reason, Date when, int keep,
                                                                      std::string* error = nullptr);

    /// Keeps the `keep` newest entries of the recovery folder whose name begins "recovery-" and ends
    /// ".json" (hidden ones ignored; undated ones count as oldest); deletes the rest. Any thread.
    static void pruneRecovery(int keep);
    /// The same for the "Backups" folder beside a project document, counting only the snapshot files
    /// this program writes there (isSnapshotFileName), never other files of the operator's folder.
    static void pruneProjectBackups(const std::filesystem::path& projectDocument, int keep);
    /// The readable snapshots of the recovery folder, newest first: each read in one pass that builds
    /// nothing of its show. Any thread; the store reads them on its writer queue.
    static std::vector<RecoveryEntry> listRecoveryEntries();

    /// "qv.recoveryIntervalMinutes": default 5, clamped to 1…60; a value of another type gives 5.
    static int recoveryIntervalMinutes(const SettingsStore& settings);
    /// "qv.recoveryKeepCount": default 10, clamped to 3…30; a value of another type gives 10.
    static int recoveryKeepCount(const SettingsStore& settings);

    // ---- legacy draft-file names ----------------------------------------------------------------

    /// Once per process: renames draft, previous-session and recovery files that still carry the
    /// legacy set-file extension to the current names, where those are free. Every operation above
    /// that reads or writes the draft folder runs it first. Any thread.
    static void migrateLegacyDraftNamesIfNeeded();

    /// Tests only: forget the once-per-process state (legacy-name migration, a draft kept aside).
    static void resetForTesting();
};

} // namespace qv
