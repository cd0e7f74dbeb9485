#include "background_writer.h"

#include <algorithm>
#include <utility>

namespace fenrik {

BackgroundWriter::BackgroundWriter(size_t depth)
    : depth_(std::max<size_t>(1, depth)), thread_([this] { Run(); }) {}

BackgroundWriter::~BackgroundWriter() {
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [&] { return queue_.empty(); });
        quit_ = true;
    }
    work_.notify_one();
    thread_.join();
}

bool BackgroundWriter::Write(std::FILE* file, std::string& buffer) {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return queue_.size() < depth_; });
    const bool ok = !std::exchange(failed_, false);
    queue_.push_back({file, std::move(buffer)});
    buffer.clear();
    if (!spare_.empty()) {
        buffer.swap(spare_.back());
        spare_.pop_back();
    }
    if (queue_.size() == 1) work_.notify_one();
    return ok;
}

bool BackgroundWriter::Finish() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return queue_.empty(); });
    return !std::exchange(failed_, false);
}

void BackgroundWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [&] { return !queue_.empty() || quit_; });
        if (queue_.empty()) return;
        Pending& p = queue_.front();
        lock.unlock();
        const bool written = std::fwrite(p.bytes.data(), 1, p.bytes.size(), p.file) == p.bytes.size();
        lock.lock();
        if (!written) failed_ = true;
        // The buffer goes back to the caller, its room kept.
        if (spare_.size() < depth_) {
            p.bytes.clear();
            spare_.push_back(std::move(p.bytes));
        }
        queue_.pop_front();
        idle_.notify_all();
    }
}

} // namespace fenrik
