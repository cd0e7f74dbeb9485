#include "background_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <unistd.h>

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
    if (failed_) {
        if (bytes) bytes->clear();
        if (text) text->Clear();
        return false;
    }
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
    return true;
}

BackgroundWriter::Result BackgroundWriter::Finish() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return queue_.empty(); });
    Result result{!failed_, std::move(error_), written_};
    failed_ = false;
    failedNow_ = false;
    error_.clear();
    written_ = 0;
    return result;
}

namespace {

// Writes through the file's descriptor, which counts what reached the
// file when a write stops short; the stream itself holds nothing.
bool WriteAll(std::FILE* file, const char* data, size_t size, int64_t& written, int& error) {
    const int fd = fileno(file);
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        written += n;
        data += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

void BackgroundWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [&] { return !queue_.empty() || quit_; });
        if (queue_.empty()) return;
        Pending& p = queue_.front();
        const bool skip = failed_; // after a failure the file takes nothing more
        lock.unlock();
        const bool inText = p.text.Size() > 0;
        const char* data = inText ? p.text.Data() : p.bytes.data();
        const size_t size = inText ? p.text.Size() : p.bytes.size();
        int64_t written = 0;
        int error = 0;
        const bool ok = skip || WriteAll(p.file, data, size, written, error);
        lock.lock();
        written_ += written;
        if (!ok) {
            failed_ = true;
            failedNow_ = true;
            error_ = std::strerror(error);
        }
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
