/*
 * Opens a path only when it names a regular file, then keeps the descriptor with the size and
 * permission bits read from it. Later reads work from those stored values: readAll judges the
 * limit and sizes its buffer by the stored size and reads by offset, so it leaves the descriptor's
 * position alone and can be repeated. One object owns each descriptor, and -1 marks an object that
 * was moved from.
 */
#include "platform/core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qv {

std::optional<RegularFile> RegularFile::open(const std::filesystem::path& path, int* error) {
    // The status first, so a device is never opened (opening some has effects of its own); the descriptor
    // again after, since the path may have changed in between.
    const auto refuse = [error](int code) -> std::optional<RegularFile> {
        if (error) *error = code;
        return std::nullopt;
    };
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return refuse(errno);
    if (S_ISDIR(st.st_mode)) return refuse(EISDIR);
    if (!S_ISREG(st.st_mode)) return refuse(ENODEV);
    // Should a FIFO take the file's place after the stat, O_NONBLOCK lets this open return without
    // a writer, and the fstat below refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return refuse(errno);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int code = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        ::close(fd);
        return refuse(code);
    }
    return RegularFile(path, fd, std::uint64_t(st.st_size), st.st_mode & 0777);
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), size_(other.size_),
      permissions_(other.permissions_) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    // Without this guard a self-move would close the descriptor and then keep its number.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
        permissions_ = other.permissions_;
    }
    return *this;
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::filesystem::path RegularFile::descriptorPath() const { return "/proc/self/fd/" + std::to_string(fd_); }

bool RegularFile::readAll(std::string& out, int* error, std::uint64_t maxBytes) const {
    // Judged by the size the descriptor had when opened: a huge file costs no memory and no read.
    if (size_ > maxBytes) {
        if (error) *error = EFBIG;
        return false;
    }
    // For a 100-byte file this makes 164 zero bytes; the resize to 100 below only shortens the
    // length, so the 64 zeros stay in the buffer behind the text.
    std::string bytes(size_ + kReadAhead, '\0');
    std::uint64_t done = 0;
    // pread may return fewer bytes than asked, so the loop goes on from done; bytes added to the
    // file after opening are not read.
    while (done < size_) {
        const ssize_t n = ::pread(fd_, bytes.data() + done, size_ - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (error) *error = errno;
            return false;
        }
        if (n == 0) break; // shorter than when opened
        done += std::uint64_t(n);
    }
    bytes.resize(done);
    out = std::move(bytes);
    return true;
}

std::string describeOpenError(int error) { return error == ENODEV ? "not a regular file" : std::strerror(error); }

std::string byteSizeText(std::uint64_t bytes) {
    // 1048575 still prints as bytes, 1048576 as "1.0 MB".
    if (bytes < (1 << 20)) return std::to_string(bytes) + " bytes";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / double(1 << 20));
    return text;
}

std::optional<std::string> wholeReadSizeProblem(std::uint64_t size, std::uint64_t maxBytes) {
    if (size <= maxBytes) return std::nullopt;
    return byteSizeText(size) + ", more than the " + byteSizeText(maxBytes) + " a document may have";
}

bool isReadableRegularFile(const std::filesystem::path& path) { return RegularFile::open(path).has_value(); }

} // namespace qv
