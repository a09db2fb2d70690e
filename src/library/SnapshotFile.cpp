// Reading the snapshot file, and writing it on its own worker.
#include "library/SnapshotFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/core/AtomicFile.h"

namespace fs = std::filesystem;

namespace qv::library {

// Both the SnapshotFile and each posted job hold this through a shared pointer, so a job still
// running after the destructor's bound keeps a valid path, slot and mutexes.
struct SnapshotFile::Writer {
    fs::path file;
    std::mutex mutex;
    struct Pending {
        std::vector<LibraryRoot> roots;
        std::shared_ptr<const std::vector<LibraryTrack>> tracks;
        std::optional<Date> lastScan;
    };
    std::optional<Pending> pending; // guarded by mutex
    bool unreadable = false;        // set by read(), then only the worker touches it
    std::mutex tellMutex;
    std::function<void(const std::string&)> setAside; // guarded by tellMutex; emptied when the file goes

    void writePending();
    bool moveUnreadableAside();
};

SnapshotFile::SnapshotFile(fs::path file, std::function<void(const std::string&)> setAside)
    : file_(std::move(file)), writer_(std::make_shared<Writer>()) {
    writer_->file = file_;
    writer_->setAside = std::move(setAside);
}

SnapshotFile::~SnapshotFile() {
    // The wait comes first so that a move made by the last writes can still be reported. Taking
    // `tellMutex` afterwards waits out a callback in progress, so the callback must not itself
    // wait for the thread running this destructor.
    worker_.finishWithin(kFinishBound);
    std::lock_guard lock(writer_->tellMutex);
    writer_->setAside = nullptr;
}

std::optional<MediaLibrarySnapshot> SnapshotFile::read(std::string& why) {
    why.clear();
    std::error_code ec;
    // Looks at the link itself, so a link whose target is gone does not pass for a missing file.
    if (!fs::exists(fs::symlink_status(file_, ec))) return std::nullopt;
    std::string bytes;
    std::optional<MediaLibrarySnapshot> snapshot;
    if (readWholeFile(file_, bytes, &why)) snapshot = decodeSnapshot(bytes, &why);
    // An empty `why` means that there was no file, so a failure that gave no text needs one here.
    if (!snapshot && why.empty()) why = "unreadable";
    // Written without a lock, so read() has to come before the first save() posts a job.
    writer_->unreadable = !snapshot;
    return snapshot;
}

void SnapshotFile::save(std::vector<LibraryRoot> roots, std::shared_ptr<const std::vector<LibraryTrack>> tracks,
                        std::optional<Date> lastScan) {
    bool queued = false;
    {
        std::lock_guard lock(writer_->mutex);
        // A filled slot means that a posted job has yet to take it, so swapping the contents is
        // enough: three saves before the worker gets going make one job, which writes the third.
        queued = writer_->pending.has_value();
        writer_->pending = Writer::Pending{std::move(roots), std::move(tracks), lastScan};
    }
    if (!queued) worker_.post([writer = writer_] { writer->writePending(); });
}

void SnapshotFile::waitForWrites() { worker_.waitUntilIdle(); }

void SnapshotFile::Writer::writePending() {
    std::optional<Pending> snapshot;
    {
        std::lock_guard lock(mutex);
        // Emptying the slot under the lock lets encoding and disk work run outside it, so save()
        // is not held up by them; a save from here on posts a new job.
        snapshot.swap(pending);
    }
    if (!snapshot) return;
    // Never write over a file that could not be read: it may hold every root the operator had.
    if (unreadable && !moveUnreadableAside()) return;
    std::string error;
    if (!writeFileAtomically(file, encodeSnapshot(snapshot->roots, *snapshot->tracks, snapshot->lastScan), &error)) {
        std::printf("Library save: %s\n", error.c_str());
        std::fflush(stdout);
    }
}

bool SnapshotFile::Writer::moveUnreadableAside() {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file, ec))) {
        unreadable = false; // moved away meanwhile
        return true;
    }
    const std::string stem = file.stem().string() + ".unreadable";
    for (int n = 1; n < 1000; ++n) {
        // For "media-library.json" the names tried are "media-library.unreadable.json", then
        // "media-library.unreadable 2.json", and so on up to 999.
        const fs::path target = file.parent_path() / (stem + (n == 1 ? "" : " " + std::to_string(n)) + ".json");
        const int err = renameWithoutReplacing(file, target);
        // A taken name is an earlier file set aside, which is kept; any other error ends the
        // attempt at once.
        if (err == EEXIST) continue;
        if (err != 0) {
            std::printf("Library save: cannot set the unreadable library file aside: %s\n", std::strerror(err));
            std::fflush(stdout);
            return false;
        }
        unreadable = false;
        // Held during the call as well, so the destructor cannot clear the callback between the
        // test and its use.
        std::lock_guard lock(tellMutex);
        if (setAside) setAside(target.filename().string());
        return true;
    }
    std::printf("Library save: no free name to set the unreadable library file aside\n");
    std::fflush(stdout);
    return false;
}

} // namespace qv::library
