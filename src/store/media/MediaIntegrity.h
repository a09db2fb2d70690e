#pragma once
// Finding a pad's media again after it moved: by its name (or, for audio, its stem) in the folders where
// the program itself keeps media; rewriting a show's missing paths; relinking a show against a folder the
// operator picks; listing what is still missing.
//
// Threads: any. Every operation that asks the disk walks folders or opens media synchronously, so its cost
// grows with the folders searched: the store runs them off the main thread (opening a show, the relinks,
// the board's checks through MediaChecks), the start-up heal aside; when every pad's file is where the show
// says, that heal costs one status look-up per pad and walks nothing. A folder tree is walked at most once
// per operation. The operations given what the caller knows (a PlayableLookup) ask the disk nothing.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/ShowSet.h"
#include "platform/core/TaskControl.h"

namespace qv {

class StockSFX;

/// One row of the missing-media list.
struct MissingMediaItem {
    Uuid id;           // the pad's id
    std::string title; // the pad's title, or its stored file name when the title is empty
    std::string subtitle;
    std::string oldPath; // the stored path, or "(no path)" for a video pad without one
    std::string pageName;
    std::string groupLetter;
    ButtonKind kind = ButtonKind::sound;

    friend bool operator==(const MissingMediaItem&, const MissingMediaItem&) = default;
};

class MediaIntegrity {
public:
    /// A project's own lookup for a stored path (its folder, its "Media" folder), tried before the media
    /// search roots; nothing when the project does not have the file.
    using ProjectLookup = std::function<std::optional<std::string>(const std::string& storedPath)>;

    /// The folders searched, in order: "Demo Sounds" with its "Sound FX" and "Walkons", then "StockSFX",
    /// "DemoAudio", "Library" and "QLabImport" under the application-support root.
    static std::vector<std::filesystem::path> searchRoots();

    /// Where a stored media path's file is now: the path itself (trimmed) when something is there; else, in
    /// each search root in turn, the file name directly inside it, the name with ".wav" and ".mp3" swapped,
    /// then anywhere below it a file of that name, then a media file of that stem. Among several files
    /// below a root the shallowest wins, then the first in path order. Nothing when none is found.
    static std::optional<std::string> resolvedPath(const std::string& storedPath);
    /// The same search for one pass over many paths: each search root is walked at most once for all of
    /// them (resolvedPath walks them for every path it does not find directly). Only for the pass.
    static std::function<std::optional<std::string>(const std::string&)> resolverForOnePass();

    /// Why the media file at a found path cannot be played, told without decoding it: it is not a regular
    /// file with bytes in it (a pipe or a device is never opened, so this never waits), or its first bytes
    /// begin no media file of the kind its name says. Nothing when it looks playable; a file damaged past
    /// its first bytes shows itself when fired.
    static std::optional<std::string> unplayableReason(const std::string& path);

    /// The board's warning on a sound or video pad: its stored path leads to no file, or to one that
    /// cannot be played (`unplayableReason`). Pads of other kinds and pads without a path never warn. The
    /// board asks it off the main thread, through MediaChecks.
    static bool padFileMissing(const SoundButton& pad);

    /// The sound and video pads whose media cannot be found or cannot be played, in board, page and pad
    /// order; a video pad with a title and no path is listed with "(no path)", a sound pad without a path
    /// is an empty pad.
    static std::vector<MissingMediaItem> missingItems(const ShowSet& show);
    /// Whether a stored path's file plays, as the caller knows it: nothing for a file not known (a share
    /// that does not answer), whose pad is then not listed.
    using PlayableLookup = std::function<std::optional<bool>(const std::string& storedPath)>;
    /// The same list from what the caller knows, asking the disk nothing.
    static std::vector<MissingMediaItem> missingItems(const ShowSet& show, const PlayableLookup& playable);
    /// How many pads that list would hold.
    static std::size_t missingCount(const ShowSet& show, const PlayableLookup& playable);

    /// Rewrites the path of every sound and video pad whose stored file is missing and can be found (the
    /// project's lookup first, then `resolvedPath`); a pad without a duration takes its new file's. Makes
    /// sure of the stock pack first when given. Returns how many pads changed.
    static int healShowPaths(ShowSet& show, const ProjectLookup& project = {}, StockSFX* stock = nullptr);

    /// A pad's new file, worked out on a copy of the show and put in place later.
    struct PathChange {
        Uuid padId;
        std::optional<std::string> before; // the pad's path when the change was worked out
        std::string path;
        std::optional<double> duration; // taken by a pad without a positive duration
    };
    /// The relinks a folder gives a show.
    struct FolderRelink {
        std::vector<PathChange> changes;
        std::vector<std::string> unreadable; // "folder (why)" below the one chosen that could not be listed
        std::size_t entries = 0;             // entries looked at
        bool cancelled = false;              // stopped part way: then `changes` is empty
    };

    /// Points pads at media files found anywhere under `folder` (hidden entries skipped, folder links not
    /// followed; regular files with audio and video extensions only), always by a whole file name: a pad
    /// of any kind whose stored file is not a regular file, by its file name; a sound or video pad without
    /// a file, by its title as the file name, else as the file's name less its extension (the title as it
    /// stands, then the title less its own extension). Ties go to the shallowest file, then the first in
    /// path order; a pad without a duration takes its new file's (0 when unreadable). A folder that
    /// cannot be listed is noted and the walk goes on. Runs on any thread over a copy of the show; the
    /// control's progress counts entries looked at, its cancel ends the walk (nothing relinked).
    static FolderRelink planRelinkFromFolder(const std::filesystem::path& folder, const ShowSet& show,
                                             const TaskControl& control = {});
    /// The pads whose path differs between two versions of a show (by pad id).
    static std::vector<PathChange> pathChanges(const ShowSet& before, const ShowSet& after);
    /// Puts the changes in place on each pad that still holds the path it had; how many were.
    static int applyPathChanges(ShowSet& show, const std::vector<PathChange>& changes);
    /// Both at once; returns how many pads changed.
    static int relinkFromFolder(const std::filesystem::path& folder, ShowSet& show);

    /// The media duration in seconds of a regular file, when positive and finite.
    static std::optional<double> probeDuration(const std::string& path);
};

} // namespace qv
