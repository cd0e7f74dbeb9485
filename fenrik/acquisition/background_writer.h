// Writes a file's buffers on a thread of its own, behind the caller: at a
// 1 MHz scan the recorder fills the next buffers while the last ones go to
// the disk, which takes about as long.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fenrik {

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
    // false when an earlier write failed.
    bool Write(std::FILE* file, std::string& buffer);
    // Waits for the queued writes; false when one failed. The file may then
    // be closed.
    bool Finish();

private:
    struct Pending {
        std::FILE* file;
        std::string bytes;
    };
    void Run();
    std::mutex mutex_;
    std::condition_variable work_, idle_;
    size_t depth_;
    std::deque<Pending> queue_; // the front one is being written
    std::vector<std::string> spare_;
    bool failed_ = false, quit_ = false;
    std::thread thread_;
};

} // namespace fenrik
