#include "platform/audio/MediaFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qv::audio {

std::shared_ptr<const MediaFile> MediaFile::open(const std::filesystem::path& path, AudioError* error) {
    // Judged by the path's status first, so a device is never opened, then opened without blocking (a pipe
    // put at the path meanwhile never holds the caller) and judged again by the descriptor: what is judged
    // is what is read.
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) {
        setAudioError(error, AudioError::Code::notFound, path.string() + ": no such file");
        return nullptr;
    }
    const auto notRegular = [&] {
        setAudioError(error, AudioError::Code::unreadable, path.string() + ": not a regular file");
        return nullptr;
    };
    if (!S_ISREG(named.st_mode)) return notRegular();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        setAudioError(error, AudioError::Code::unreadable, path.string() + ": cannot be opened");
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_ino != named.st_ino || st.st_dev != named.st_dev) {
        ::close(fd);
        return notRegular();
    }
    if (st.st_size == 0) {
        ::close(fd);
        setAudioError(error, AudioError::Code::empty, path.string() + ": the file is empty");
        return nullptr;
    }
    return std::shared_ptr<const MediaFile>(new MediaFile(fd, std::int64_t(st.st_size), path, true));
}

std::shared_ptr<const MediaFile> MediaFile::borrow(int fd, std::int64_t size, std::filesystem::path path) {
    return std::shared_ptr<const MediaFile>(new MediaFile(fd, size, std::move(path), false));
}

MediaFile::~MediaFile() {
    if (owned_) ::close(fd_);
}

std::int64_t MediaFile::readAt(void* into, std::int64_t bytes, std::int64_t offset) const {
    auto* to = static_cast<char*>(into);
    std::int64_t done = 0;
    while (done < bytes) {
        const ssize_t got = ::pread(fd_, to + done, std::size_t(bytes - done), off_t(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return done > 0 ? done : -1;
        if (got == 0) break;
        done += got;
    }
    return done;
}

} // namespace qv::audio
