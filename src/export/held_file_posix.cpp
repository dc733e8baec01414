// SPDX-License-Identifier: MIT
#include "export/held_file.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {

namespace {

struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

std::error_code HeldFile::create(const std::filesystem::path& path)
{
    release();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::error_code(errno, std::generic_category());
    // A file system that keeps no locks leaves the file unheld; the minute a sweep waits still protects it.
    ::flock(fd, LOCK_EX | LOCK_NB);
    handle_ = fd;
    return {};
}

void HeldFile::release() noexcept
{
    if (handle_ >= 0)
        ::close(static_cast<int>(handle_));
    handle_ = -1;
}

bool remove_if_abandoned(const std::filesystem::path& path, std::chrono::seconds settled)
{
    // Not through a link, and not waiting for a writer on a FIFO of that name.
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    struct stat opened {};
    if (file.fd < 0 || ::fstat(file.fd, &opened) != 0 || !S_ISREG(opened.st_mode))
        return false;
    if (std::time(nullptr) - opened.st_mtime < settled.count())
        return false;
    // Refused while a live writer holds it, and where the file system cannot lock at all.
    if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0)
        return false;
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
        return false;
    return ::unlink(path.c_str()) == 0;
}

} // namespace ostrel
