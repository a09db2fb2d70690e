#pragma once
// Files a write makes before it is whole, and what writes cut short by a crash or a kill leave behind.
// Every such file is named ".<target>.<16 hex digits>.part" beside its target and is held (an advisory
// lock on the file) by the writer for as long as it is written. A sweep removes those nobody holds, so what
// a killed process left goes at once while a write still running, in this process or another, is never
// taken. Where the file system cannot lock, the file's age decides instead.
//
// Threads: any; blocking I/O.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace qv {

/// How long an unlockable partial file, or one named in an earlier form, lies unchanged before it counts
/// as left behind. Every write that makes one writes steadily and ends or gives up within minutes (an
/// encoding within three).
inline constexpr std::chrono::minutes kStalePartialAge{60};

/// Whether `name` is a temporary file's ".<target>.<16 hex>[-<n>].part" (the "-<n>" a writer that numbers
/// its names adds).
bool isTemporaryName(std::string_view name);
/// The name of the file that temporary `name` was made for (".Show.quorvale.<hex>.part" → "Show.quorvale").
std::optional<std::string> temporaryTarget(std::string_view name);
/// A fresh temporary name for a write to `targetName` (not yet made).
std::string temporaryNameFor(std::string_view targetName);
/// Whether the file open as `fd` is the one `path` names now (a link is not followed): a lock taken on the
/// descriptor then holds the file at the path.
bool openFileIsAt(int fd, const std::filesystem::path& path);

/// The hold on one temporary file: while it lives no sweep removes the file. Move-only. Each hold is noted
/// in the process's ledger (platform/core/PartialFileLedger.h), so a start after a kill sweeps its folder.
class TemporaryHold {
public:
    TemporaryHold() = default;
    TemporaryHold(TemporaryHold&& other) noexcept;
    TemporaryHold& operator=(TemporaryHold&& other) noexcept;
    TemporaryHold(const TemporaryHold&) = delete;
    TemporaryHold& operator=(const TemporaryHold&) = delete;
    ~TemporaryHold();
    /// Lets go (the file stays where it is: renamed into place, or removed, by its writer).
    void release();
    bool holding() const { return fd_ >= 0; }

    /// Holds the file just made at `path` and open as `fd`; nothing held (and false from holding()) when a
    /// sweep took the file before the hold was had: the caller then makes another.
    static TemporaryHold of(const std::filesystem::path& path, int fd);

private:
    int fd_ = -1;
    std::filesystem::path path_;
};

/// A temporary file made by createTemporary(): the descriptor to write (the caller's to close), its path
/// and the hold (`fd` < 0 and errno set on failure).
struct NewTemporary {
    int fd = -1;
    std::filesystem::path path;
    TemporaryHold hold;
};

/// Makes a new temporary file in `folder` for a write to `targetName`, exclusively, with `mode` (less the
/// user's file-creation mask), and holds it. Refused (errno ECANCELED) once the process's unfinished work
/// was abandoned (platform/core/AbandonedWork.h).
NewTemporary createTemporary(const std::filesystem::path& folder, std::string_view targetName, mode_t mode = 0644);

/// Removes every temporary file this process still holds: at quit, the files of work it abandons.
/// Returns how many were removed.
int removeHeldTemporaries();

/// Removes the temporary files directly in `folder` that nobody holds, and files named in an earlier form
/// as `how` says. The number removed. A folder that cannot be listed is left alone.
struct TemporarySweep {
    /// Which targets' temporaries are swept (all when empty): a folder of the operator's own may hold
    /// other programs' files.
    std::function<bool(const std::string& target)> target;
    /// Names of an earlier form, which no hold protects: removed once unchanged for `earlierAge` (zero for a
    /// folder only this process writes, swept before it writes there).
    std::function<bool(const std::string& name)> earlierForm;
    std::chrono::minutes earlierAge = kStalePartialAge;
    /// The folders below too (hidden ones skipped).
    bool below = false;
};
int sweepTemporaries(const std::filesystem::path& folder, const TemporarySweep& how = {});

/// Removes the files directly in `folder` whose names `isPartial` accepts and that were last changed
/// `age` or longer ago; the number removed. For the names of earlier forms and other programs' files.
int removeStalePartialFiles(const std::filesystem::path& folder,
                            const std::function<bool(const std::string& name)>& isPartial,
                            std::chrono::minutes age = kStalePartialAge);

} // namespace qv
