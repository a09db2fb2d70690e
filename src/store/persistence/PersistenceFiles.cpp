#include "store/persistence/PersistenceFiles.h"

#include "platform/core/AtomicFile.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace qv::persistence {

namespace fs = std::filesystem;

std::recursive_mutex& folderLock() {
    static std::recursive_mutex m;
    return m;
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
    std::error_code ec1, ec2;
    const auto sa = fs::file_size(a, ec1), sb = fs::file_size(b, ec2);
    if (ec1 || ec2 || sa != sb) return false;
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb) return false;
    std::array<char, 65536> ba{}, bb{};
    while (fa && fb) {
        fa.read(ba.data(), ba.size());
        fb.read(bb.data(), bb.size());
        if (fa.gcount() != fb.gcount() || std::memcmp(ba.data(), bb.data(), std::size_t(fa.gcount())) != 0)
            return false;
    }
    return fa.eof() && fb.eof();
}

namespace {
bool failWith(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}

constexpr std::size_t kCopyChunk = 1 << 16;

// Copies the bytes of `source` into the open descriptor and flushes them to disk. Only a regular file is
// read (opened without waiting, so a pipe or a device never holds the copy), and no more than its size:
// a file that grows while it is copied ends where it was. The control may stop it between two chunks.
bool copyInto(int fd, const fs::path& source, std::string* error, const TaskControl& control) {
    const int in = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in < 0) return failWith(error, "cannot open " + source.string());
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        if (error) *error = source.string() + " is not a regular file";
        return false;
    }
    const std::int64_t size = st.st_size;
    std::vector<char> buf(kCopyChunk);
    bool ok = true;
    std::int64_t copied = 0;
    while (ok && copied < size) {
        if (control.cancelled()) {
            if (error) *error = "cancelled";
            ok = false;
            break;
        }
        const ssize_t n = ::read(in, buf.data(), std::size_t(std::min<std::int64_t>(size - copied, kCopyChunk)));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = failWith(error, "cannot read " + source.string());
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(fd, buf.data() + done, std::size_t(n - done));
            if (w < 0 && errno != EINTR) ok = failWith(error, "cannot write a copy of " + source.string());
            if (w > 0) done += w;
        }
        copied += n;
        control.report(copied, size);
    }
    ::close(in);
    if (ok && ::fsync(fd) != 0) ok = failWith(error, "cannot flush a copy of " + source.string());
    return ok;
}

} // namespace

PlaceResult copyIntoPlace(const fs::path& source, const fs::path& target, std::string* error,
                          const TaskControl& control) {
    if (existsAt(target)) return PlaceResult::taken;
    std::string tmpl = (target.parent_path() / ("." + target.filename().string() + ".partial-XXXXXX")).string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        failWith(error, "cannot create a file in " + target.parent_path().string());
        return PlaceResult::failed;
    }
    ::fchmod(fd, 0644);
    bool ok = copyInto(fd, source, error, control);
    if (::close(fd) != 0 && ok) ok = failWith(error, "cannot flush a copy of " + source.string());
    if (!ok) {
        ::unlink(tmpl.c_str());
        return PlaceResult::failed;
    }
    const int err = renameWithoutReplacing(tmpl, target);
    if (err == 0) return PlaceResult::placed;
    ::unlink(tmpl.c_str());
    if (err == EEXIST) return PlaceResult::taken;
    errno = err;
    failWith(error, "cannot place " + target.string());
    return PlaceResult::failed;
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

FreeNameMove moveToFreeName(const fs::path& from, const fs::path& folder, const std::function<std::string(int)>& nameFor,
                            int attempts) {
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
