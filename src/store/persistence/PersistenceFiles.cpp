#include "store/persistence/PersistenceFiles.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/IoFailure.h"
#include "platform/core/RegularFile.h"
#include "platform/core/StalePartialFiles.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::persistence {

namespace fs = std::filesystem;

std::recursive_mutex& folderLock() {
    // Never destroyed: a draft write the quit did not wait for still holds it while the process ends.
    static std::recursive_mutex* const m = new std::recursive_mutex;
    return *m;
}

std::optional<std::int64_t> modifiedNanos(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool existsAt(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

std::vector<fs::path> visibleEntries(const fs::path& folder, bool* listed) {
    std::vector<fs::path> out;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (listed) *listed = !ec;
    for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && name[0] != '.') out.push_back(it->path());
    }
    return out;
}

bool copyFileAtomically(const fs::path& source, const fs::path& target, std::string* error) {
    std::string bytes;
    return readWholeFile(source, bytes, error) && writeFileAtomically(target, bytes, error);
}

fs::path normalized(const fs::path& path) {
    fs::path p = path.lexically_normal();
    if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
    return p;
}

std::optional<std::string> pathBelow(const fs::path& path, const fs::path& folder) {
    const std::string p = normalized(path).string();
    std::string f = normalized(folder).string();
    if (f.empty()) return std::nullopt;
    if (f.back() != '/') f += '/';
    if (p.size() <= f.size() || p.compare(0, f.size(), f) != 0) return std::nullopt;
    return p.substr(f.size());
}

bool isInside(const fs::path& path, const fs::path& folder) { return pathBelow(path, folder).has_value(); }

bool sameContent(const fs::path& a, const fs::path& b) {
    const auto file = RegularFile::open(a);
    return file && sameContent(*file, b);
}

bool sameContent(const RegularFile& a, const fs::path& b, const TaskControl& control) {
    const auto other = RegularFile::open(b);
    if (!other || other->size() != a.size()) return false;
    std::array<char, 65536> ba{}, bb{};
    for (std::uint64_t at = 0; at < a.size();) {
        if (control.cancelled()) return false;
        const auto want = std::size_t(std::min<std::uint64_t>(ba.size(), a.size() - at));
        const ssize_t na = ::pread(a.descriptor(), ba.data(), want, off_t(at));
        const ssize_t nb = ::pread(other->descriptor(), bb.data(), want, off_t(at));
        if (na <= 0 || na != nb || std::memcmp(ba.data(), bb.data(), std::size_t(na)) != 0) return false;
        at += std::uint64_t(na);
    }
    return true;
}

namespace {

constexpr std::string_view kPartialMark = ".partial-";
// A copy hands its bytes to the disk a window at a time and waits for the window before, so no more than
// two windows are left for the flush at its end: a process in that flush cannot end (not on a kill
// either) until it returns, which on a slow disk would take as long as writing the whole file.
constexpr std::uint64_t kWriteWindow = 4 << 20;

bool failWith(std::string* error, const std::string& what) {
    if (error) *error = ioFailure(errno, what);
    return false;
}

// Copies the bytes of `source`, no more than its size, into the open descriptor and flushes them.
bool copyInto(int fd, const RegularFile& source, std::string* error, const TaskControl& control) {
    std::array<char, 1 << 16> buf{};
    std::uint64_t handed = 0, settled = 0; // handed to the disk; known written
    for (std::uint64_t at = 0; at < source.size();) {
        if (control.cancelled()) {
            if (error) *error = "cancelled copying " + source.path().string();
            return false;
        }
        const auto want = std::size_t(std::min<std::uint64_t>(buf.size(), source.size() - at));
        const ssize_t n = ::pread(source.descriptor(), buf.data(), want, off_t(at));
        if (n == 0) break; // shorter than when opened
        if (n < 0) {
            if (errno == EINTR) continue;
            return failWith(error, "cannot read " + source.path().string());
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(fd, buf.data() + done, std::size_t(n - done));
            if (w < 0 && errno != EINTR) return failWith(error, "cannot write a copy of " + source.path().string());
            if (w > 0) done += w;
        }
        at += std::uint64_t(n);
        if (at - handed >= kWriteWindow) {
            // Failures are left to the flush at the end, which also covers file systems without these calls.
            ::sync_file_range(fd, off_t(handed), off_t(at - handed), SYNC_FILE_RANGE_WRITE);
            if (handed > settled)
                ::sync_file_range(fd, off_t(settled), off_t(handed - settled),
                                  SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
            settled = handed;
            handed = at;
        }
        control.report(std::int64_t(at), std::int64_t(source.size()));
    }
    if (::fsync(fd) != 0) return failWith(error, "cannot flush a copy of " + source.path().string());
    return true;
}

// The whole copy in a hidden file beside `target`, held until it is placed; nothing (nothing left behind)
// when it cannot be made.
std::optional<NewTemporary> partialCopy(const RegularFile& source, const fs::path& target, std::string* error,
                                        const TaskControl& control) {
    // With the source's mode less the user's file-creation mask (the kernel applies the mask, so nothing is
    // widened by a later change of mode).
    NewTemporary made = createTemporary(target.parent_path(), target.filename().string(), source.permissions() & 0666);
    if (made.fd < 0) {
        failWith(error, "cannot create a file in " + target.parent_path().string());
        return std::nullopt;
    }
    bool ok = copyInto(made.fd, source, error, control);
    if (::close(made.fd) != 0 && ok) ok = failWith(error, "cannot flush a copy of " + source.path().string());
    made.fd = -1;
    if (!ok) {
        ::unlink(made.path.c_str());
        return std::nullopt;
    }
    return made;
}

} // namespace

PlaceResult copyIntoPlace(const fs::path& source, const fs::path& target, std::string* error,
                          const TaskControl& control) {
    if (existsAt(target)) return PlaceResult::taken;
    int code = 0;
    const auto file = RegularFile::open(source, &code);
    if (!file) {
        if (error)
            *error = code == ENODEV ? source.string() + " is not a regular file"
                                    : "cannot open " + source.string() + ": " + describeOpenError(code);
        return PlaceResult::failed;
    }
    return copyIntoPlace(*file, target, error, control);
}

PlaceResult copyIntoPlace(const RegularFile& source, const fs::path& target, std::string* error,
                          const TaskControl& control) {
    if (existsAt(target)) return PlaceResult::taken;
    const auto partial = partialCopy(source, target, error, control);
    if (!partial) return PlaceResult::failed;
    const int err = renameWithoutReplacing(partial->path, target);
    if (err == 0) return PlaceResult::placed;
    ::unlink(partial->path.c_str());
    if (err == EEXIST) return PlaceResult::taken;
    errno = err;
    failWith(error, "cannot place " + target.string());
    return PlaceResult::failed;
}

bool replaceWithCopy(const RegularFile& source, const fs::path& target, std::string* error,
                     const TaskControl& control) {
    const auto partial = partialCopy(source, target, error, control);
    if (!partial) return false;
    if (::rename(partial->path.c_str(), target.c_str()) == 0) return true;
    failWith(error, "cannot replace " + target.string());
    ::unlink(partial->path.c_str());
    return false;
}

namespace {
// The partial copies earlier versions named ".<name>.partial-<6 letters>".
bool earlierPartialCopy(const std::string& name) {
    return name.starts_with('.') && name.find(kPartialMark) != std::string::npos;
}
} // namespace

int removePartialCopies(const fs::path& folder, bool below, std::chrono::minutes earlierAge) {
    return sweepTemporaries(folder, {.earlierForm = earlierPartialCopy, .earlierAge = earlierAge, .below = below});
}

std::string firstFreeName(const std::vector<fs::path>& folders, const std::function<std::string(int)>& nameFor) {
    for (int serial = 1;; ++serial) {
        std::string name = nameFor(serial);
        bool taken = false;
        for (const auto& f : folders)
            taken = taken || existsAt(f / name);
        if (!taken || serial >= 100000) return name;
    }
}

FreeNameMove moveToFreeName(const fs::path& from, const fs::path& folder,
                            const std::function<std::string(int)>& nameFor, int attempts) {
    FreeNameMove move;
    move.error = EEXIST;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        move.tried = folder / firstFreeName({folder}, nameFor);
        move.error = renameWithoutReplacing(from, move.tried);
        if (move.error == 0) {
            move.placed = move.tried;
            return move;
        }
        if (move.error != EEXIST) break;
    }
    return move;
}

} // namespace qv::persistence
