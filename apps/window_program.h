// The window of orvel and zentrel lives in a program of its own beside them
// (orvel-window, zentrel-window): a batch build then maps none of the window
// libraries, which cost most of a small build's time at start-up.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

// Replaces this process by the window program `window` of this program's
// folder (the real one, whatever PATH or a link named), with the same
// arguments, argv[0] included, and the same environment. Returns exit code 1
// after a message only when that fails.
inline int RunWindowProgram(const char* program, const char* window, char** argv, bool english) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string path = ec ? std::string(window) : (self.parent_path() / window).string();
    if (!ec && access(path.c_str(), X_OK) == 0) execv(path.c_str(), argv);
    const std::string why = ec ? ec.message() : std::strerror(errno);
    std::fprintf(stderr,
                 english ? "%s: cannot open the window: the window program %s cannot be started (%s)\n"
                         : "%s: das Fenster kann nicht ge\xC3\xB6"
                           "ffnet werden: das Fensterprogramm %s startet nicht (%s)\n",
                 program, path.c_str(), why.c_str());
    return 1;
}
