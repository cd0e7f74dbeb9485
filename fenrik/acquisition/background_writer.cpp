#include "background_writer.h"

#include <utility>

namespace fenrik {

BackgroundWriter::BackgroundWriter() : thread_([this] { Run(); }) {}

BackgroundWriter::~BackgroundWriter() {
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [&] { return !busy_; });
        quit_ = true;
    }
    work_.notify_one();
    thread_.join();
}

bool BackgroundWriter::Write(std::FILE* file, std::string& buffer) {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return !busy_; });
    const bool ok = !std::exchange(failed_, false);
    std::swap(pending_, buffer);
    buffer.clear();
    file_ = file;
    busy_ = true;
    work_.notify_one();
    return ok;
}

bool BackgroundWriter::Finish() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return !busy_; });
    return !std::exchange(failed_, false);
}

void BackgroundWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [&] { return busy_ || quit_; });
        if (!busy_) return;
        lock.unlock();
        const bool written = std::fwrite(pending_.data(), 1, pending_.size(), file_) == pending_.size();
        lock.lock();
        if (!written) failed_ = true;
        pending_.clear();
        busy_ = false;
        idle_.notify_all();
    }
}

} // namespace fenrik
