#pragma once
// The library's snapshot file on disk: read once at start-up, written on a worker of its own so that the
// main thread never waits for encoding or the disk (ten thousand tracks take a good part of a second on a
// slow disk). Writes are serial and the newest snapshot wins: a snapshot queued while another waits
// replaces it. A file that was there but could not be read is never written over: before the first write
// it is moved aside under a name that says so ("media-library.unreadable.json"). Quitting waits for the
// writes only so long (kFinishBound): a disk that does not answer keeps the file it had.
//
// Threads: construct, read, save and destroy on the main thread; `setAside` runs on the worker.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "library/LibrarySnapshot.h"
#include "platform/core/SerialQueue.h"

namespace qv::library {

class SnapshotFile {
public:
    /// How long the end waits for the write in flight and the one queued.
    static constexpr std::chrono::milliseconds kFinishBound{1000};

    /// `setAside` is told the new name of an unreadable file once it has been moved (on the worker),
    /// never after this object has gone.
    SnapshotFile(std::filesystem::path file, std::function<void(const std::string& newName)> setAside);
    /// Waits for the write in flight and the one queued, at most kFinishBound: nothing saved is lost at
    /// quit unless the disk stopped answering.
    ~SnapshotFile();
    SnapshotFile(const SnapshotFile&) = delete;
    SnapshotFile& operator=(const SnapshotFile&) = delete;

    const std::filesystem::path& path() const { return file_; }

    /// The snapshot on disk. Nothing when there is no file (`why` empty) or it cannot be read or decoded
    /// (`why` says why; the file is then kept for the first save to move aside). Never changes the file.
    std::optional<MediaLibrarySnapshot> read(std::string& why);

    /// Queues the library for writing; the tracks are shared with the caller, never changed. Any failure
    /// is a diagnostic line on standard output.
    void save(std::vector<LibraryRoot> roots, std::shared_ptr<const std::vector<LibraryTrack>> tracks,
              std::optional<Date> lastScan);
    /// Blocks until every queued snapshot is on disk.
    void waitForWrites();

private:
    /// What the worker writes with; it may outlive this object by the write a stalled disk holds.
    struct Writer;

    std::filesystem::path file_;
    std::shared_ptr<Writer> writer_;
    SerialQueue worker_{"quorvales.library.snapshot"};
};

} // namespace qv::library
