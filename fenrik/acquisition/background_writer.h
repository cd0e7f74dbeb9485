// Writes a file's buffers on a thread of its own, one buffer behind the
// caller: at a 1 MHz scan the recorder fills the next buffer while the last
// one goes to the disk, which takes about as long.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace fenrik {

class BackgroundWriter {
public:
    BackgroundWriter();
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Takes the bytes of `buffer` for `file` (the buffer is left empty) once
    // the previous write has ended; false when that one failed.
    bool Write(std::FILE* file, std::string& buffer);
    // Waits for the write under way; false when it failed. The file may then
    // be closed.
    bool Finish();

private:
    void Run();
    std::mutex mutex_;
    std::condition_variable work_, idle_;
    std::string pending_;
    std::FILE* file_ = nullptr;
    bool busy_ = false, failed_ = false, quit_ = false;
    std::thread thread_;
};

} // namespace fenrik
