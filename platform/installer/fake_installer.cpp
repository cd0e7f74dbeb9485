// Stands in for an installer on the CD. With $TARVOSETUP_FAKE_DIR it appends
// its name and arguments to <dir>/started and runs until <dir>/release
// exists or <dir> is gone; without it, it runs for three seconds.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const char* dir = std::getenv("TARVOSETUP_FAKE_DIR");
    if (!dir || !*dir) {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        return 0;
    }
    {
        std::ofstream log(fs::path(dir) / "started", std::ios::app);
        log << fs::path(argv[0]).filename().string();
        for (int i = 1; i < argc; ++i)
            log << ' ' << argv[i];
        log << '\n';
    }
    // Give up after a minute so that a failed test leaves no process behind.
    for (int i = 0; i < 6000 && fs::exists(dir) && !fs::exists(fs::path(dir) / "release"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 0;
}
