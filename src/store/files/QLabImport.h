#pragma once
// What the store's workspace import needs of the importer: its result and its failures. The importer
// itself lives in the import folder and is handed to the store as a function (AppStoreOptions), so the
// store does not depend on the folders built on top of it. The function runs on a worker thread: it only
// reads files and writes its own media cache.
#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/ShowSet.h"
#include "platform/core/TaskControl.h"
#include "platform/core/Uuid.h"

namespace qv::QLabImporter {

enum class ImportError { unreadable, notQLab, noCues, damagedOrTooLarge, cancelled };

/// The sentence the operator is shown for `error`.
std::string_view description(ImportError error);

struct Result {
    ShowSet show;
    int audioCueCount = 0;
    int midiCueCount = 0;
    int videoCueCount = 0;
    int lightCueCount = 0;
    /// Cues the reader skipped (unsupported kinds, and cues cut off below the nesting limit).
    int skippedCueCount = 0;
    /// One entry per audio or video cue whose media was not found, in cue order.
    std::vector<std::string> missingFiles;
    /// The pads made from those cues, in pad order. Each keeps the path its media was looked for at.
    std::vector<Uuid> missingButtonIds;
    /// The names of the audio and video cues whose files lay outside the workspace's folder, in cue order.
    std::vector<std::string> outsideCues;
    /// One per imported cue list, in order; names may repeat.
    std::vector<std::string> cueListNames;
    /// The workspace file that was read (not necessarily the one picked).
    std::filesystem::path sourceURL;
    std::string notes;
};

/// An import error, or a failure that has only its sentence (a file system error, a workspace larger than a
/// show may be).
struct Failure {
    std::optional<ImportError> error;
    std::string description;

    static Failure of(ImportError e) { return {e, std::string(QLabImporter::description(e))}; }
};

using Outcome = std::variant<Result, Failure>;

/// Imports the workspace file, folder or package at the path the operator picked; stops soon (with
/// ImportError::cancelled) once the control's cancel is raised from another thread. Its progress counts the
/// cues looked at of all the cues read, and names the file it copies into its cache (empty between copies).
using ImportFunction = std::function<Outcome(const std::filesystem::path& picked, const TaskControl& control)>;

} // namespace qv::QLabImporter
