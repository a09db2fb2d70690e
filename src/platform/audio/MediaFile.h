#pragma once
// A media file opened once for reading. Every back-end reads it through this descriptor with positioned
// reads, so each keeps its own offset, and the file that was checked is the file that is decoded: the path
// is never opened again (a file swapped in under its name meanwhile, or a pipe, is never read). Internal to
// this folder; reads from any non-audio thread.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/audio/AudioError.h"

namespace qv::audio {

class MediaFile {
public:
    /// The checks of checkMediaFile, then the file opened without blocking: a readable, non-empty regular
    /// file, or nothing with `error` set.
    static std::shared_ptr<const MediaFile> open(const std::filesystem::path& path, AudioError* error);
    /// A regular file of `size` bytes the caller has open as `fd`; it stays the caller's to close.
    static std::shared_ptr<const MediaFile> borrow(int fd, std::int64_t size, std::filesystem::path path);
    ~MediaFile();
    MediaFile(const MediaFile&) = delete;
    MediaFile& operator=(const MediaFile&) = delete;

    int fd() const { return fd_; }
    /// Bytes as the file had them when it was opened.
    std::int64_t size() const { return size_; }
    /// The name it was opened by: for messages and for telling formats by their extension.
    const std::filesystem::path& path() const { return path_; }
    /// Up to `bytes` from `offset` (fewer at the end of the file); -1 on a read error.
    std::int64_t readAt(void* into, std::int64_t bytes, std::int64_t offset) const;

private:
    MediaFile(int fd, std::int64_t size, std::filesystem::path path, bool owned)
        : fd_(fd), size_(size), path_(std::move(path)), owned_(owned) {}
    int fd_;
    std::int64_t size_;
    std::filesystem::path path_;
    bool owned_;
};

using MediaFilePtr = std::shared_ptr<const MediaFile>;

} // namespace qv::audio
