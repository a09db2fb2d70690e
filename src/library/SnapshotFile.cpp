// Reading the snapshot file, and writing it on its own worker.
#include "library/SnapshotFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/core/AtomicFile.h"

namespace fs = std::filesystem;

namespace qv::library {

SnapshotFile::SnapshotFile(fs::path file, std::function<void(const std::string&)> setAside)
    : file_(std::move(file)), setAside_(std::move(setAside)) {
    worker_.setMaxThreadCount(1);
    worker_.setExpiryTimeout(-1);
}

SnapshotFile::~SnapshotFile() { waitForWrites(); }

std::optional<MediaLibrarySnapshot> SnapshotFile::read(std::string& why) {
    why.clear();
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file_, ec))) return std::nullopt;
    std::string bytes;
    std::optional<MediaLibrarySnapshot> snapshot;
    if (readWholeFile(file_, bytes, &why)) snapshot = decodeSnapshot(bytes, &why);
    if (!snapshot && why.empty()) why = "unreadable";
    unreadable_ = !snapshot;
    return snapshot;
}

void SnapshotFile::save(std::vector<LibraryRoot> roots, std::shared_ptr<const std::vector<LibraryTrack>> tracks,
                        std::optional<Date> lastScan) {
    bool queued = false;
    {
        std::lock_guard lock(mutex_);
        queued = pending_.has_value();
        pending_ = Pending{std::move(roots), std::move(tracks), lastScan};
    }
    if (!queued) worker_.start([this] { writePending(); });
}

void SnapshotFile::waitForWrites() { worker_.waitForDone(); }

void SnapshotFile::writePending() {
    std::optional<Pending> snapshot;
    {
        std::lock_guard lock(mutex_);
        snapshot.swap(pending_);
    }
    if (!snapshot) return;
    // Never write over a file that could not be read: it may hold every root the operator had.
    if (unreadable_ && !moveUnreadableAside()) return;
    std::string error;
    if (!writeFileAtomically(file_, encodeSnapshot(snapshot->roots, *snapshot->tracks, snapshot->lastScan), &error)) {
        std::printf("Library save: %s\n", error.c_str());
        std::fflush(stdout);
    }
}

bool SnapshotFile::moveUnreadableAside() {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file_, ec))) {
        unreadable_ = false; // moved away meanwhile
        return true;
    }
    const std::string stem = file_.stem().string() + ".unreadable";
    for (int n = 1; n < 1000; ++n) {
        const fs::path target = file_.parent_path() / (stem + (n == 1 ? "" : " " + std::to_string(n)) + ".json");
        const int err = renameWithoutReplacing(file_, target);
        if (err == EEXIST) continue;
        if (err != 0) {
            std::printf("Library save: cannot set the unreadable library file aside: %s\n", std::strerror(err));
            std::fflush(stdout);
            return false;
        }
        unreadable_ = false;
        if (setAside_) setAside_(target.filename().string());
        return true;
    }
    std::printf("Library save: no free name to set the unreadable library file aside\n");
    std::fflush(stdout);
    return false;
}

} // namespace qv::library
