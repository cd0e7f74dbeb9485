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
    return Queue(file, &buffer, nullptr);
}

bool BackgroundWriter::Write(std::FILE* file, LineText& text) {
    return Queue(file, nullptr, &text);
}

bool BackgroundWriter::Queue(std::FILE* file, std::string* bytes, LineText* text) {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return queue_.size() < depth_; });
    const bool ok = !std::exchange(failed_, false);
    Pending& p = queue_.emplace_back();
    p.file = file;
    if (bytes) {
        p.bytes = std::move(*bytes);
        bytes->clear();
        if (!spare_.empty()) {
            bytes->swap(spare_.back());
            spare_.pop_back();
        }
    } else {
        std::swap(p.text, *text);
        text->Clear();
        if (!spareTexts_.empty()) {
            std::swap(*text, spareTexts_.back());
            spareTexts_.pop_back();
        }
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
        const bool inText = p.text.Size() > 0;
        const char* data = inText ? p.text.Data() : p.bytes.data();
        const size_t size = inText ? p.text.Size() : p.bytes.size();
        const bool written = std::fwrite(data, 1, size, p.file) == size;
        lock.lock();
        if (!written) failed_ = true;
        // The buffer goes back to the caller, its room kept.
        if (inText && spareTexts_.size() < depth_) {
            p.text.Clear();
            spareTexts_.push_back(std::move(p.text));
        } else if (!inText && spare_.size() < depth_) {
            p.bytes.clear();
            spare_.push_back(std::move(p.bytes));
        }
        queue_.pop_front();
        idle_.notify_all();
    }
}

} // namespace fenrik
