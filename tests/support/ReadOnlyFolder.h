#pragma once
// A folder in which nothing can be made, for the process running the test whoever it is: without write
// permission for an ordinary user, and for root (whom permissions do not stop) with the file system's
// immutable flag as well. Both are undone with the object, so the temporary folder can be removed.
// `error()` says why the folder could not be made read-only; a test asserts it is empty.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/core/AtomicFile.h"

namespace qv::test {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
        namespace fs = std::filesystem;
        fs::create_directories(folder_);
        fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        if (::geteuid() == 0) setImmutable(true);
        if (error_.empty() && !folderWriteProblem(folder_)) error_ = folder_.string() + " still takes new files";
    }
    ~ReadOnlyFolder() {
        if (immutable_) setImmutable(false);
        std::error_code ec;
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ec);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    const std::filesystem::path& path() const { return folder_; }
    const std::string& error() const { return error_; }

private:
    void setImmutable(bool on) {
        const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        const bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                          ((flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL),
                           ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        if (on && !done) error_ = "cannot make " + folder_.string() + " immutable: " + std::strerror(errno);
        if (on) immutable_ = done;
        if (fd >= 0) ::close(fd);
    }

    std::filesystem::path folder_;
    bool immutable_ = false;
    std::string error_;
};

} // namespace qv::test
