/*
 * Makes temporary files named after their target, holds them locked while they are written, and
 * removes those that nobody holds. The lock is the sign of life: the kernel drops a flock when its
 * descriptor is closed, also when the process dies, so a sweep that gets the lock knows no hold is
 * on the file. createTemporary notes the folder in the ledger, makes the file and takes a
 * TemporaryHold; sweepTemporaries tries the same lock and unlinks what it gets. Both compare the
 * open file with the path after locking, which settles the race between a file's making and its
 * hold.
 */
#include "platform/core/StalePartialFiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/core/AbandonedWork.h"
#include "platform/core/PartialFileLedger.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSuffix = ".part";
constexpr std::size_t kTagDigits = 16;

// Never destroyed: a worker the quit did not wait for still takes and lets go of its holds while the
// process ends.
std::mutex& heldLock() {
    static std::mutex* const m = new std::mutex;
    return *m;
}
// The paths of the holds alive in this process, read and changed only under heldLock().
std::set<std::string>& held() {
    static std::set<std::string>* const s = new std::set<std::string>;
    return *s;
}

// A file whose time cannot be read counts as changed lately, so it stays.
bool unchangedFor(const fs::path& path, std::chrono::minutes age) {
    std::error_code ec;
    const auto changed = fs::last_write_time(path, ec);
    return !ec && changed <= fs::file_time_type::clock::now() - age;
}

// One temporary file, if nobody holds it: removed. Held ones stay; where locks are not to be had, its age
// decides.
bool sweepOne(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    bool removed = false;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // The lock is kept until the close below, so no writer can lock this file between the
        // check of its path and the unlink.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Ours now: a writer that made it a moment ago sees it gone and makes another.
            removed = openFileIsAt(fd, path) && ::unlink(path.c_str()) == 0;
        } else if (errno != EWOULDBLOCK) {
            removed = unchangedFor(path, kStalePartialAge) && ::unlink(path.c_str()) == 0;
        }
    }
    ::close(fd);
    return removed;
}

} // namespace

bool isTemporaryName(std::string_view name) {
    if (name.size() < 1 + 1 + 1 + kTagDigits + kSuffix.size() || name.front() != '.' || !name.ends_with(kSuffix))
        return false;
    std::string_view tag = name.substr(0, name.size() - kSuffix.size());
    // A tag may be followed by a dash and decimal digits, which are cut off here. A dash inside
    // the target stays, since what follows it up to the end is not all digits.
    if (const auto dash = tag.rfind('-'); dash != std::string_view::npos && dash + 1 < tag.size() &&
                                          tag.find_first_not_of("0123456789", dash + 1) == std::string_view::npos)
        tag = tag.substr(0, dash);
    // The length is checked again because the cut may have left too little:
    // ".-123456789012345678.part" passes the first check but leaves only ".", and the index would
    // wrap below zero.
    if (tag.size() < 1 + 1 + 1 + kTagDigits || tag[tag.size() - kTagDigits - 1] != '.') return false;
    return tag.substr(tag.size() - kTagDigits).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::optional<std::string> temporaryTarget(std::string_view name) {
    if (!isTemporaryName(name)) return std::nullopt;
    // The search starts just before the suffix and stops at the dot ahead of the tag:
    // ".show.json.0123456789abcdef.part" has 32 characters, the search runs back from 26 to the
    // dot at 10, and the target is "show.json".
    const auto dot = name.rfind('.', name.size() - kSuffix.size() - 1);
    return std::string(name.substr(1, dot - 1));
}

std::string temporaryNameFor(std::string_view targetName) {
    // One generator for each thread, so names are drawn without a lock.
    static thread_local std::mt19937_64 gen{std::random_device{}()};
    char tag[kTagDigits + 1];
    // Padded with zeros to the 16 digits isTemporaryName asks for: 255 gives fourteen zeros and
    // "ff".
    std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(gen()));
    return "." + std::string(targetName) + "." + tag + std::string(kSuffix);
}

bool openFileIsAt(int fd, const fs::path& path) {
    struct stat open {};
    struct stat named {};
    // lstat, so a link at the path that leads to the open file does not match. The device is
    // compared too, as inode numbers are unique only within one file system.
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

TemporaryHold::TemporaryHold(TemporaryHold&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

TemporaryHold& TemporaryHold::operator=(TemporaryHold&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

TemporaryHold::~TemporaryHold() { release(); }

void TemporaryHold::release() {
    if (fd_ < 0) return;
    {
        std::lock_guard lock(heldLock());
        // The path leaves the set before the close gives up the lock. The file itself is not
        // touched, whether it was renamed into place or not.
        held().erase(path_.string());
    }
    ::close(fd_);
    fd_ = -1;
}

TemporaryHold TemporaryHold::of(const fs::path& path, int fd) {
    // A descriptor of its own: the writer may hand its descriptor to a library that closes it before the
    // file is renamed into place.
    TemporaryHold h;
    const int hold = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (hold < 0) return h;
    const bool locked = ::flock(hold, LOCK_EX | LOCK_NB) == 0;
    // An error other than EWOULDBLOCK means the file could not be locked at all, not that someone
    // has it. The hold then stands without a lock, and a sweep that cannot lock either goes by the
    // file's age.
    const bool unlockable = !locked && errno != EWOULDBLOCK;
    if ((!locked && !unlockable) || !openFileIsAt(fd, path)) {
        ::close(hold); // a sweep took it between its making and its hold
        return h;
    }
    h.fd_ = hold;
    h.path_ = path;
    {
        std::lock_guard lock(heldLock());
        held().insert(path.string());
    }
    if (const auto target = temporaryTarget(path.filename().string()))
        PartialFileLedger::noteTemporary(path.parent_path(), *target);
    return h;
}

NewTemporary createTemporary(const fs::path& folder, std::string_view targetName, mode_t mode) {
    if (unfinishedWorkAbandoned()) {
        errno = ECANCELED; // the process is ending: nothing new is begun
        return {};
    }
    // Noted before the file is made: the ledger is on its way to the disk as the file appears.
    PartialFileLedger::noteTemporary(folder, targetName);
    // Another name is tried when this one exists or when the new file could not be held. Any other
    // open error returns at once, with errno left for the caller.
    for (int attempt = 0; attempt < 100; ++attempt) {
        NewTemporary made;
        made.path = folder / temporaryNameFor(targetName);
        made.fd = ::open(made.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (made.fd < 0) {
            if (errno == EEXIST) continue;
            return {};
        }
        made.hold = TemporaryHold::of(made.path, made.fd);
        if (made.hold.holding()) return made;
        ::close(made.fd);
    }
    // Set here because the calls of the last attempt may have left another errno.
    errno = EEXIST;
    return {};
}

int removeHeldTemporaries() {
    std::set<std::string> paths;
    {
        std::lock_guard lock(heldLock());
        // Copied so that the unlinks run without the mutex, and a slow disk does not hold up
        // threads taking or releasing holds.
        paths = held();
    }
    int removed = 0;
    for (const auto& path : paths)
        if (::unlink(path.c_str()) == 0) ++removed;
    return removed;
}

int sweepTemporaries(const fs::path& folder, const TemporarySweep& how) {
    int removed = 0;
    std::error_code ec;
    // A folder that cannot be opened or read on ends the loop through ec, and the files removed so
    // far are still counted.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entry;
        const std::string name = it->path().filename().string();
        // Links are passed over before the folder check, so the walk cannot leave the folder
        // through one or go round in circles.
        if (it->is_symlink(entry)) continue;
        if (it->is_directory(entry)) {
            if (how.below && !name.starts_with('.')) removed += sweepTemporaries(it->path(), how);
            continue;
        }
        if (isTemporaryName(name)) {
            if (!how.target || how.target(*temporaryTarget(name))) removed += sweepOne(it->path()) ? 1 : 0;
        } else if (how.earlierForm && how.earlierForm(name) && it->is_regular_file(entry) &&
                   unchangedFor(it->path(), how.earlierAge)) {
            // Files of the earlier form are judged by age alone: no lock is tried on them.
            removed += fs::remove(it->path(), entry) ? 1 : 0;
        }
    }
    return removed;
}

int removeStalePartialFiles(const fs::path& folder, const std::function<bool(const std::string& name)>& isPartial,
                            std::chrono::minutes age) {
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entry;
        // A link to a regular file passes this check and is aged by its target, but the remove
        // below takes the link, not the target.
        if (!it->is_regular_file(entry) || !isPartial(it->path().filename().string())) continue;
        if (!unchangedFor(it->path(), age)) continue;
        if (fs::remove(it->path(), entry)) ++removed;
    }
    return removed;
}

} // namespace qv
