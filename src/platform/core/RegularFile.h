#pragma once
// Reading files that must be plain files: a path is opened only when it names a regular file (links
// followed), without blocking and checked again on the opened descriptor, so a FIFO, a device or a
// socket put at the path (or behind a link) is refused rather than waited on or read without end.
// Any thread; blocking I/O on regular files only.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace qv {

/// The most a file read whole may hold: what a show of the most pads a show may hold writes, many times
/// over. A larger file is refused by its size before anything is read or allocated.
inline constexpr std::uint64_t kMaxWholeReadBytes = std::uint64_t(256) << 20;
/// Room past the end of a whole read's text: the fast JSON reader reads that far ahead, and with the room
/// reads a show's text where it lies instead of a copy.
inline constexpr std::size_t kReadAhead = 64;

class RegularFile {
public:
    /// The regular file at `path` open for reading, or nothing with `error` (an errno: ENOENT, EACCES,
    /// EISDIR for a folder, ENODEV for a FIFO, device or socket).
    static std::optional<RegularFile> open(const std::filesystem::path& path, int* error = nullptr);

    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    /// The path it was opened by.
    const std::filesystem::path& path() const { return path_; }
    /// A name of the open file itself ("/proc/self/fd/<n>"), for readers that take a path: they read
    /// what was checked, whatever the path names by then. Valid while this object lives.
    std::filesystem::path descriptorPath() const;
    int descriptor() const { return fd_; }
    /// The size when opened: what a read or a copy takes at most.
    std::uint64_t size() const { return size_; }
    /// The permission bits (rwx for owner, group and others) when opened.
    mode_t permissions() const { return permissions_; }

    /// Reads the file from its start, at most size() bytes; false with `error` (an errno) on a failed read,
    /// and with EFBIG, before anything is allocated or read, when size() is more than `maxBytes`. The string
    /// holds kReadAhead zero bytes past its end, for a reader that looks ahead of its text.
    bool readAll(std::string& out, int* error = nullptr, std::uint64_t maxBytes = kMaxWholeReadBytes) const;

private:
    RegularFile(std::filesystem::path path, int fd, std::uint64_t size, mode_t permissions)
        : path_(std::move(path)), fd_(fd), size_(size), permissions_(permissions) {}

    std::filesystem::path path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    mode_t permissions_ = 0;
};

/// The reason for an error of RegularFile::open in words ("not a regular file" for ENODEV).
std::string describeOpenError(int error);

/// "512 bytes", "300.0 MB" (of 2^20 bytes).
std::string byteSizeText(std::uint64_t bytes);
/// Why a file of `size` bytes is not read whole: "300.0 MB, more than the 256.0 MB a document may have";
/// nothing within `maxBytes`.
std::optional<std::string> wholeReadSizeProblem(std::uint64_t size, std::uint64_t maxBytes = kMaxWholeReadBytes);

/// Whether a regular file (links followed) opens for reading at `path`.
bool isReadableRegularFile(const std::filesystem::path& path);

} // namespace qv
