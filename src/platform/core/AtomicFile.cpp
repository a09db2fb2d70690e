#include "platform/core/AtomicFile.h"

#include "platform/core/AbandonedWork.h"
#include "platform/core/IoFailure.h"
#include "platform/core/RegularFile.h"
#include "platform/core/StalePartialFiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {
// mkstemp's replacement for "XXXXXX" in the names earlier versions gave their temporary files.
constexpr std::size_t kRandomPart = 6;
// Handed to the disk per call, so that a write the process's end abandons stops within one.
constexpr std::size_t kWriteChunk = std::size_t(1) << 20;

bool fail(std::string* error, const std::string& what) {
    if (error) *error = ioFailure(errno, what);
    return false;
}
} // namespace

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    NewTemporary made = createTemporary(path.has_parent_path() ? path.parent_path() : ".", path.filename().string());
    const int fd = made.fd;
    const std::string tmpl = made.path.string();
    if (fd < 0) return fail(error, "cannot create a temporary file beside " + path.string());
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    // Checked once more after the last chunk: an abandoned write is not flushed or placed.
    while (left > 0 || unfinishedWorkAbandoned()) {
        ssize_t n = -1;
        if (unfinishedWorkAbandoned())
            errno = ECANCELED; // the process is ending: the old file stays
        else
            n = ::write(fd, p, std::min(left, kWriteChunk));
        if (n < 0) {
            if (errno == EINTR) continue;
            const bool r = fail(error, "cannot write " + path.string());
            ::close(fd);
            ::unlink(tmpl.c_str());
            return r;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ::fchmod(fd, 0644);
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const bool r = fail(error, "cannot flush " + path.string());
        ::unlink(tmpl.c_str());
        return r;
    }
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        const bool r = fail(error, "cannot replace " + path.string());
        ::unlink(tmpl.c_str());
        return r;
    }
    return true;
}

std::optional<std::string> atomicWriteTarget(std::string_view name) {
    if (name.size() < 2 + 1 + kRandomPart || name.front() != '.') return std::nullopt;
    const std::size_t dot = name.size() - kRandomPart - 1;
    if (name[dot] != '.') return std::nullopt;
    for (const char c : name.substr(dot + 1))
        if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
    return std::string(name.substr(1, dot - 1));
}

int renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: a hard link fails the same way when the name is taken.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
}

std::optional<std::string> folderWriteProblem(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return ioFailure(ec.message(), "cannot create " + folder.string());
    std::string probe = (folder / ".write-check.XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return ioFailure(errno, "cannot write in " + folder.string());
    ::close(fd);
    ::unlink(probe.c_str());
    return std::nullopt;
}

bool readWholeFile(const std::filesystem::path& path, std::string& out, std::string* error, std::uint64_t maxBytes) {
    // Only a regular file, and no more than its size: a FIFO or a device at the path (or behind a link)
    // would hold the reader or never end.
    int code = 0;
    const auto file = RegularFile::open(path, &code);
    if (file)
        if (const auto problem = wholeReadSizeProblem(file->size(), maxBytes)) {
            if (error) *error = path.filename().string() + " is " + *problem;
            errno = EFBIG;
            return false;
        }
    if (!file || !file->readAll(out, &code, maxBytes)) {
        if (error)
            *error = (file || code == EISDIR ? "cannot read " : "cannot open ") + path.string() + ": " +
                     describeOpenError(code);
        errno = code;
        return false;
    }
    return true;
}

} // namespace qv
