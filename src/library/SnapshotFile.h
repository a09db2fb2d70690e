#pragma once
// The library's snapshot file on disk: read once at start-up, written on a worker of its own so that the
// main thread never waits for encoding or the disk (ten thousand tracks take a good part of a second on a
// slow disk). Writes are serial and the newest snapshot wins: a snapshot queued while another waits
// replaces it. A file that was there but could not be read is never written over: before the first write
// it is moved aside under a name that says so ("media-library.unreadable.json").
//
// Threads: construct, read, save and destroy on the main thread; `setAside` runs on the worker.
#include <QThreadPool>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "library/LibrarySnapshot.h"

namespace qv::library {

class SnapshotFile {
public:
    /// `setAside` is told the new name of an unreadable file once it has been moved (on the worker).
    SnapshotFile(std::filesystem::path file, std::function<void(const std::string& newName)> setAside);
    /// Waits for the write in flight and the one queued: nothing saved is lost at quit.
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
    void writePending();
    bool moveUnreadableAside();

    std::filesystem::path file_;
    std::function<void(const std::string&)> setAside_;
    std::mutex mutex_;
    struct Pending {
        std::vector<LibraryRoot> roots;
        std::shared_ptr<const std::vector<LibraryTrack>> tracks;
        std::optional<Date> lastScan;
    };
    std::optional<Pending> pending_; // guarded by mutex_
    bool unreadable_ = false;                     // set by read(), then only the worker touches it
    QThreadPool worker_;
};

} // namespace qv::library
