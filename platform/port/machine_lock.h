// A lock shared by every program of every user on the machine: flock on a
// file, so that a holder that dies releases it, under an in-process mutex so
// that threads of one program exclude each other too. The owning thread may
// take it again; each Lock needs its Unlock.
#pragma once

#include <chrono>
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

    std::filesystem::path file_;
    std::recursive_timed_mutex threads_;
    std::mutex state_; // guards fd_
    int fd_ = -1;
    int depth_ = 0; // only touched by the owner of threads_
};

} // namespace port
