#include "machine_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace port {

MachineLock::MachineLock(std::filesystem::path file) : file_(std::move(file)) {}

MachineLock::~MachineLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool MachineLock::OpenFile() {
    std::lock_guard guard(state_);
    if (fd_ >= 0) return true;
    // Without O_CREAT first: fs.protected_regular refuses O_CREAT on another
    // user's file in a sticky folder such as /run/lock.
    int fd = ::open(file_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        // The umask would keep other users out.
        if (fd >= 0) (void)::fchmod(fd, 0666);
    }
    if (fd < 0) return false;
    fd_ = fd;
    return true;
}

bool MachineLock::Lock(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    if (!threads_.try_lock_until(deadline)) return false;
    if (depth_ > 0) {
        ++depth_;
        return true;
    }
    if (!OpenFile()) {
        threads_.unlock();
        return false;
    }
    for (auto pause = std::chrono::milliseconds(1);;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) break;
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
            threads_.unlock();
            return false;
        }
        std::this_thread::sleep_for(pause);
        if (pause < std::chrono::milliseconds(16)) pause *= 2;
    }
    depth_ = 1;
    return true;
}

void MachineLock::Unlock() {
    if (--depth_ == 0) ::flock(fd_, LOCK_UN);
    threads_.unlock();
}

} // namespace port
