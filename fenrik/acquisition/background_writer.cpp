#include "background_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fenrik {

BackgroundWriter::BackgroundWriter(size_t depth)
    : depth_(std::max<size_t>(1, depth)), thread_([this] { Run(); }) {}

BackgroundWriter::~BackgroundWriter() {
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [&] { return queue_.empty(); });
        quit_ = true;
        ReleaseReserve();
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
    ReleaseReserve();
    Result result{!failed_, std::move(error_), written_};
    failed_ = false;
    failedNow_ = false;
    error_.clear();
    written_ = 0;
    return result;
}

namespace {

// A quarter of a MiB a call: larger writes cost the kernel more per byte.
constexpr size_t kWritePiece = size_t(1) << 18;

// Writes through the file's descriptor, which counts what reached the
// file when a write stops short; the stream itself holds nothing.
bool WriteAll(std::FILE* file, const char* data, size_t size, int64_t& written, int& error) {
    const int fd = fileno(file);
    while (size > 0) {
        const ssize_t n = ::write(fd, data, std::min(size, kWritePiece));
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

// Blocks taken ahead of a growing file once it holds this much, this many at
// a time: ext4 then writes into extents it has instead of reserving each
// page's block, which cuts the system time of a write by about a fifth.
constexpr int64_t kReserveFrom = int64_t(1) << 20, kReserveStep = int64_t(16) << 20;

} // namespace

void BackgroundWriter::ReserveFor(std::FILE* file, size_t size) {
    if (file != reservedFile_) {
        ReleaseReserve();
        reservedFile_ = file;
    }
    if (reservedEnd_ < 0) return;
    const int fd = fileno(file);
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0) {
        reservedEnd_ = -1;
        return;
    }
    const int64_t end = int64_t(at) + int64_t(size);
    if (end <= reservedEnd_ || end < kReserveFrom) return;
    // Where the disk or file system gives none, the writes go on as without.
    const int64_t from = std::max<int64_t>(reservedEnd_, at);
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, off_t(from), off_t(end + kReserveStep - from)) == 0)
        reservedEnd_ = end + kReserveStep;
    else
        reservedEnd_ = -1;
}

// The file keeps no block past its end: its size on the disk is what it holds.
void BackgroundWriter::ReleaseReserve() {
    std::FILE* file = std::exchange(reservedFile_, nullptr);
    const bool reserved = std::exchange(reservedEnd_, 0) != 0;
    if (!file || !reserved) return;
    const int fd = fileno(file);
    struct stat st {};
    if (::fstat(fd, &st) == 0) (void)::ftruncate(fd, st.st_size);
}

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
        if (!skip) ReserveFor(p.file, size);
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
