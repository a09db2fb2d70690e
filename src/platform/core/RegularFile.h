#pragma once
// A file opened for reading only when it is a regular file: opened without blocking (a pipe or a device
// put at the path never holds the caller) and checked on the descriptor, so what is read afterwards is
// what was checked, whatever the path names by then. Readers that take a path read the open file through
// the descriptor's own name, path().
//
// Threads: any; open() does one open and one status read.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace qv {

class RegularFile {
public:
    /// The open file, or nothing when nothing is there, it is not a regular file (a folder, a device, a
    /// pipe, a socket, or a link to one) or it cannot be opened.
    static std::optional<RegularFile> open(const std::filesystem::path& path);

    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    int descriptor() const { return fd_; }
    /// Bytes when it was opened.
    std::int64_t size() const { return size_; }
    /// A name of the open file itself ("/proc/self/fd/<n>") for readers that open by path; valid while
    /// this object lives.
    std::filesystem::path path() const;

private:
    RegularFile(int fd, std::int64_t size) : fd_(fd), size_(size) {}

    int fd_ = -1;
    std::int64_t size_ = 0;
};

} // namespace qv
