// A lock shared by every program of every user on the machine: flock on a
// file, so that a holder that dies releases it, under an in-process mutex so
// that threads of one program exclude each other too. The owning thread may
// take it again; each Lock needs its Unlock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace port {

class MachineLock {
public:
    explicit MachineLock(std::filesystem::path file);
    ~MachineLock();
    MachineLock(const MachineLock&) = delete;
    MachineLock& operator=(const MachineLock&) = delete;

    // False when the file cannot be opened or the lock is not free within `timeout`.
    bool Lock(std::chrono::milliseconds timeout);
    void Unlock();

    const std::filesystem::path& File() const { return file_; }

private:
    bool OpenFile();
    void Release(std::unique_lock<std::mutex>& held);

    std::filesystem::path file_;
    // The in-process part is a plain mutex and a condition variable rather
    // than a recursive timed mutex, whose timed lock ThreadSanitizer does not
    // follow.
    std::mutex state_; // guards owner_, depth_ and the opening of fd_
    std::condition_variable freed_;
    std::thread::id owner_;
    int depth_ = 0;
    int fd_ = -1;
};

} // namespace port
