// Writes a file's buffers on a thread of its own, behind the caller: at a
// 1 MHz scan the recorder fills the next buffers while the last ones go to
// the disk, which takes about as long. Also the text the recorder formats
// its lines in, which goes to the writer without a copy.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fenrik {

// Text written at a pointer, with room made before each line; unlike a
// string it does not clear the room it adds.
class LineText {
public:
    LineText() = default;
    LineText(LineText&& other) noexcept { *this = std::move(other); }
    LineText& operator=(LineText&& other) noexcept {
        data_ = std::move(other.data_);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        return *this;
    }
    char* Room(size_t n) {
        if (capacity_ - size_ < n) Grow(size_ + n);
        return data_.get() + size_;
    }
    void Done(const char* end) { size_ = size_t(end - data_.get()); }
    const char* Data() const { return data_.get(); }
    size_t Size() const { return size_; }
    void Clear() { size_ = 0; }

private:
    void Grow(size_t n) {
        const size_t capacity = std::max(n, 2 * capacity_);
        auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
        if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
        data_ = std::move(bigger);
        capacity_ = capacity;
    }
    std::unique_ptr<char[]> data_;
    size_t size_ = 0, capacity_ = 0;
};

class BackgroundWriter {
public:
    // At most `depth` buffers are queued or being written; 1 writes one
    // buffer behind the caller.
    explicit BackgroundWriter(size_t depth = 1);
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Takes the bytes of `buffer` for `file` (the buffer is left empty, with
    // the room of one written before) once fewer than `depth` are queued;
    // false when an earlier write failed, which drops the bytes: after a
    // failure nothing more is written until Finish.
    bool Write(std::FILE* file, std::string& buffer);
    // The same for lines formatted in place: `text` comes back empty, with
    // the room of one written before.
    bool Write(std::FILE* file, LineText& text);
    // Whether a write has failed since the last Finish, without waiting.
    bool Failed() const { return failedNow_.load(); }
    // The queued writes' end: whether they all reached the file, the
    // system's text of the failure and the bytes written since the last
    // Finish. The file may then be closed.
    struct Result {
        bool ok = true;
        std::string error;
        int64_t written = 0;
        explicit operator bool() const { return ok; }
    };
    Result Finish();

private:
    struct Pending {
        std::FILE* file;
        std::string bytes;
        LineText text; // written when it holds anything, else bytes
    };
    bool Queue(std::FILE* file, std::string* bytes, LineText* text);
    void Run();
    void ReserveFor(std::FILE* file, size_t size);
    void ReleaseReserve();
    std::mutex mutex_;
    std::condition_variable work_, idle_;
    size_t depth_;
    std::deque<Pending> queue_; // the front one is being written
    std::vector<std::string> spare_;
    std::vector<LineText> spareTexts_;
    bool failed_ = false, quit_ = false;
    std::atomic<bool> failedNow_{false};
    std::string error_;
    int64_t written_ = 0;
    // The file's blocks allocated ahead of its end, which its size does not
    // show: on the writer's thread while writes are queued, else under the
    // mutex.
    std::FILE* reservedFile_ = nullptr;
    int64_t reservedEnd_ = 0; // -1: the file takes none
    std::thread thread_;
};

} // namespace fenrik
