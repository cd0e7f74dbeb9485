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
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock held(state_);
    if (depth_ > 0 && owner_ == self) {
        ++depth_;
        return true;
    }
    if (!freed_.wait_until(held, deadline, [this] { return depth_ == 0; })) return false;
    owner_ = self;
    depth_ = 1;
    if (!OpenFile()) {
        Release(held);
        return false;
    }
    // Other threads now wait on depth_; the file lock is waited for unheld.
    held.unlock();
    for (auto pause = std::chrono::milliseconds(1);;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(pause);
        if (pause < std::chrono::milliseconds(16)) pause *= 2;
    }
    held.lock();
    Release(held);
    return false;
}

void MachineLock::Release(std::unique_lock<std::mutex>& held) {
    owner_ = {};
    depth_ = 0;
    held.unlock();
    freed_.notify_one();
}

void MachineLock::Unlock() {
    std::unique_lock held(state_);
    // An Unlock without its Lock, or from another thread, changes nothing.
    if (depth_ == 0 || owner_ != std::this_thread::get_id()) return;
    if (--depth_ > 0) return;
    ::flock(fd_, LOCK_UN);
    Release(held);
}

} // namespace port
