#pragma once
// A project on disk: the show document with, in the document's folder, "Media" (pad media),
// "Backups" (recovery snapshots) and "Audio Editor" (the editor's "session.json" and clip media).
// Every operation takes the path of the show document itself; the project folder is that path
// without its last component.
//
// Stored media paths: absolute ("/…"), home-relative ("~…") or relative to the project folder
// ("Media/…", "Audio Editor/…"). The show in memory holds absolute paths for every file that can be
// found; the document on disk holds the relative forms for files inside the project. A relative
// path never reaches outside the project folder: one that would (through ".." or a link) is refused.
//
// Implemented in:
//   ProjectPackagePaths.cpp    layout, names, resolving, relative and absolute forms
//   ProjectPackageMedia.cpp    collecting pad media into "Media", the media inventory
//   ProjectPackageSidecar.cpp  the Audio Editor sidecar, clip paths and clip media
//
// Threads: every operation may run on any thread (the resolver passed in must allow that too), works
// only on the values and paths it is given, and never throws.
#include "model/audio_editor/MiniDawSession.h"
#include "model/ShowSet.h"
#include "model/json/JsonWriter.h"
#include "platform/core/TaskControl.h"
#include "platform/core/Uuid.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class ProjectPackage {
public:
    static constexpr std::string_view mediaFolderName = "Media";
    static constexpr std::string_view backupsFolderName = "Backups";
    static constexpr std::string_view audioEditorFolderName = "Audio Editor";
    static constexpr std::string_view sidecarFileName = "session.json";
    /// Where copies of stock-pack files go inside "Media", keeping their sub-folder.
    static constexpr std::string_view stockFolderName = "Demo Sounds";

    /// The application's media search (MediaIntegrity::resolvedPath): an existing absolute path for a
    /// stored path text, or nothing. An empty function searches nowhere.
    using MediaResolver = std::function<std::optional<std::string>(const std::string&)>;

    // ---- layout ---------------------------------------------------------------------------------

    static std::filesystem::path projectFolder(const std::filesystem::path& document);
    static std::filesystem::path mediaFolder(const std::filesystem::path& document);
    static std::filesystem::path backupsFolder(const std::filesystem::path& document);
    static std::filesystem::path audioEditorFolder(const std::filesystem::path& document);
    static std::filesystem::path sidecarPath(const std::filesystem::path& document);
    /// Where a stored media path points as written: a relative one inside the document's project folder.
    /// Reads no disk (the share a path lies on is told from it).
    static std::filesystem::path absoluteMediaPath(const std::string& stored, const std::filesystem::path& document);

    /// Creates "Media", "Backups" and "Audio Editor" beside the document (with missing parents),
    /// leaving what they hold alone. False when one of them is not a folder afterwards.
    static bool ensureProjectScaffold(const std::filesystem::path& document);
    /// Removes the temporaries that writes cut short by a kill left in the project (beside the document,
    /// in "Backups" and in "Audio Editor", and the partial copies of a collection in and below "Media"), once
    /// older than any write still running could be; how many.
    /// Blocking I/O: off the main thread.
    static int removeLeftoverTemporaries(const std::filesystem::path& document);

    /// A show or project name made safe as one folder or file name: trimmed; each run of the
    /// characters / : \ ? % * | " < > (and control characters) becomes one space, dropped at the ends;
    /// "." and ".." and a name left empty give "Untitled Show"; at most 200 bytes (whole characters).
    static std::string sanitizedName(std::string_view name);

    /// Whether a file name has an audio or video extension the program plays (any letter case).
    static bool isMediaFileName(std::string_view name);

    // ---- resolving stored paths -------------------------------------------------------------------

    enum class FoundBy {
        storedPath,    // where the stored path names (an absolute path, or relative to the project)
        nameInProject, // by file name in the project's "Media" (or "Audio Editor") folder
        search,        // by the application's media search
    };
    struct Resolution {
        std::optional<std::string> path; // the existing item found
        FoundBy foundBy = FoundBy::storedPath;
        /// A relative path that would lead outside the project folder: not looked up anywhere.
        bool refused = false;
        explicit operator bool() const { return path.has_value(); }
        /// Found somewhere else than the stored path says: the pad was relinked.
        bool relinked() const { return path && foundBy != FoundBy::storedPath; }
    };

    /// Finds the file a pad's stored path refers to: an absolute or "~" path where it says; a relative
    /// path inside the project folder, then by name in "Media"; then the media search; then (for
    /// absolute paths) by name in "Media".
    static Resolution resolve(const std::optional<std::string>& stored,
                              const std::optional<std::filesystem::path>& document, const MediaResolver& search = {});
    static std::optional<std::string> resolvePath(const std::optional<std::string>& stored,
                                                  const std::optional<std::filesystem::path>& document,
                                                  const MediaResolver& search = {});

    /// "Media/" + the path below the Media folder when the file is inside it, else "Media/" + its name.
    static std::string relativeMediaPath(const std::filesystem::path& file, const std::filesystem::path& document);

    /// What a pass over a show's paths did.
    struct PathReport {
        int rewritten = 0;                // paths replaced by another form of the same or a relinked file
        int relinked = 0;                 // of those, files found elsewhere than the stored path said
        int missing = 0;                  // paths that resolve to nothing (left as stored)
        std::vector<std::string> refused; // stored paths that lead outside the project (left as stored)
        friend bool operator==(const PathReport&, const PathReport&) = default;
    };

    /// Rewrites, in place, every pad path whose file lies in the project's Media folder to its
    /// "Media/" form and the Audio Editor clip paths to their project forms; everything else stays as
    /// stored. Meant for the copy that is encoded: see relativizedForSave.
    static PathReport relativizePathsForSave(ShowSet& show, const std::filesystem::path& document,
                                             const MediaResolver& search = {});
    /// The form a save of `document` writes each pad path in, as relativizePathsForSave would put it in
    /// place (without the media search): for the encoder, which writes it instead of the stored path, so the
    /// show is neither copied nor changed. Lists the Media folder when made; blocking I/O as it is asked.
    static json::PathForm padPathFormForSave(const std::filesystem::path& document);
    /// A copy of the show with the document's path forms, for encoding; the live show keeps its
    /// absolute paths whether or not the save then succeeds.
    static ShowSet relativizedForSave(const ShowSet& show, const std::filesystem::path& document,
                                      const MediaResolver& search = {});
    /// Rewrites, in place, every pad path (and clip path) that resolves to the absolute path found,
    /// counting the relinks; paths that resolve to nothing, or are refused, stay as stored.
    static PathReport absolutizePathsAfterLoad(ShowSet& show, const std::filesystem::path& document,
                                               const MediaResolver& search = {});

    // ---- media collection and inventory ------------------------------------------------------------

    struct CollectResult {
        // Counted in files, not pads: pads that share a file share its one copy.
        int copied = 0;           // files given a new copy in "Media"
        int alreadyInProject = 0; // files already in "Media" (or an identical file there)
        int shared = 0;           // files of those two that several pads use
        int missing = 0;          // stored paths that resolve to nothing
        std::int64_t bytesCopied = 0;
        std::vector<std::string> refused; // "name: why" for files not collected (not media, outside the project)
        std::vector<std::string> errors;  // "name: error" for copies that failed, in pad order
        bool cancelled = false;
        int notDone = 0; // pads left as they were because the collection was cancelled before their copy was whole
        /// Every pad's media is in the project now. A run with refusals, errors, missing files or pads
        /// left by a cancel is a partial collection and must not be reported as a success.
        bool complete() const { return missing == 0 && refused.empty() && errors.empty() && notDone == 0; }
        friend bool operator==(const CollectResult&, const CollectResult&) = default;
    };
    /// Copies the media of every sound and video pad that lies outside the project's "Media" folder
    /// into it and points the pad at the copy's absolute path; pads on one file get one copy. Only audio
    /// and video files are copied; each copy goes to a temporary name and is renamed into place, never over an existing
    /// file: a name in use gets "_2", "_3" …, unless that file holds the same bytes (then it is used).
    /// Any thread, on a copy of the show: the control's progress counts bytes of all the copies and
    /// names the file being copied; its cancel ends the copy under way (no partial file is left) and
    /// leaves the pads not yet done as they were.
    static CollectResult collectMedia(const std::filesystem::path& document, ShowSet& show,
                                      const MediaResolver& search = {}, const TaskControl& control = {});

    enum class MediaStatus { inProject, external, missing };
    static std::string_view statusText(MediaStatus status); // "In Project", "External", "Missing"
    static std::vector<MediaStatus> allStatuses();

    struct MediaEntry {
        Uuid id; // the pad's
        std::string title;
        std::string storedPath; // as stored; "(no path)" for a video pad without one
        std::optional<std::string> resolvedPath;
        std::string pageLabel; // board letter + " / " + page name
        ButtonKind kind = ButtonKind::sound;
        MediaStatus status = MediaStatus::missing;
        std::int64_t fileSize = 0;
        bool refused = false; // missing because the path leads outside the project
        /// Why the file found cannot be played (a folder, a pipe, an empty or damaged file); such a pad
        /// gives no sound though its file is there.
        std::optional<std::string> unplayable;
        friend bool operator==(const MediaEntry&, const MediaEntry&) = default;
    };
    /// One row per sound or video pad with media (and per video pad with a title but no path), in
    /// show order. `whyUnplayable`, when given, judges each file found.
    static std::vector<MediaEntry> inventory(const ShowSet& show, const std::optional<std::filesystem::path>& document,
                                             const MediaResolver& search = {}, const MediaResolver& whyUnplayable = {});

    // ---- Audio Editor sidecar ------------------------------------------------------------------------

    /// Finds a clip's file: an absolute path where it says; inside the project folder; by name in
    /// "Audio Editor", then in "Media"; then as a pad path is found.
    static std::optional<std::string> resolveAudioEditorPath(const std::optional<std::string>& stored,
                                                             const std::optional<std::filesystem::path>& document,
                                                             const MediaResolver& search = {});
    /// Clip paths to "Audio Editor/…" or "Media/…" where the files lie there; others unchanged.
    static void relativizeMiniDawPaths(MiniDawSession& session, const std::filesystem::path& document,
                                       const MediaResolver& search = {});
    /// Clip paths to the absolute paths they resolve to; unresolved ones unchanged. Relinks counted.
    static PathReport absolutizeMiniDawPaths(MiniDawSession& session, const std::filesystem::path& document,
                                             const MediaResolver& search = {});

    /// The sidecar's session with absolute clip paths and four tracks; nothing when the file is
    /// missing or cannot be read or decoded (then `error`, when given, says why a sidecar that is there
    /// was refused: "tracks[0].clips[0].timelineStart: time … is out of range …").
    static std::optional<MiniDawSession> loadMiniDawSessionSidecar(const std::filesystem::path& document,
                                                                   const MediaResolver& search = {},
                                                                   std::string* error = nullptr);
    /// Writes a copy of the session with project clip paths to the sidecar, atomically. False (and
    /// `error`) on a failure; the old sidecar then stays.
    static bool writeMiniDawSessionSidecar(const MiniDawSession& session, const std::filesystem::path& document,
                                           const MediaResolver& search = {}, std::string* error = nullptr);

    struct ClipCollectResult {
        int copied = 0;
        std::vector<std::string> refused; // "name: why"
        std::vector<std::string> errors;  // "name: error"; those clips keep their source
        friend bool operator==(const ClipCollectResult&, const ClipCollectResult&) = default;
    };
    /// Copies clip media from outside the "Audio Editor" folder into it (clips sharing a source end on
    /// one copy) and points the clips at the copies' absolute paths. A file of the same name is
    /// reused only when it holds the same bytes; otherwise the copy takes "-2", "-3" ….
    static ClipCollectResult collectMiniDawMedia(const std::filesystem::path& document, MiniDawSession& session,
                                                 const MediaResolver& search = {});
};

} // namespace qv
