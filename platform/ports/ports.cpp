/*
 * Implements the console, keyboard, clock and binary file on POSIX calls. The console settles its
 * encoding once, on construction, and the keyboard changes the terminal only for the length of one
 * read. BinaryFile takes its size when opened and bounds later reads by it.
 */
#include "ports.h"

#include "port.h"

#include <langinfo.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <ctime>

namespace ports {

StdoutConsole::StdoutConsole() {
    // The codeset follows the environment's locale (LC_ALL, LC_CTYPE, LANG).
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    utf8_ = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    // Back to "C", so that the rest of the program does not depend on the user's locale.
    std::setlocale(LC_CTYPE, "C");
}

void StdoutConsole::Write(std::string_view latin1) {
    std::string text = utf8_ ? port::Cp1252ToUtf8(latin1) : std::string(latin1);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

int TerminalKeyboard::ReadKey() {
    termios saved{};
    bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios raw = saved;
        // Signals stay enabled, so Ctrl-C still works during the wait.
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    unsigned char c = 0;
    ssize_t got = read(STDIN_FILENO, &c, 1);
    // Restored before the result is looked at, so the end of input also leaves the terminal as it
    // was.
    if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    if (got != 1) return 'n';
    if (c == '\n' || c == '\r') return 13;
    return c;
}

int SystemDosClock::Hundredths() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Ten million nanoseconds are one hundredth: 256000000 gives 25.
    return static_cast<int>(now.tv_nsec / 10000000) % 100;
}

bool BinaryFile::Open(const std::string& name) {
    Close();
    // A named pipe or a device is refused before it could block a read.
    std::FILE* f = port::OpenRegularFile(name);
    if (!f) return false;
    file_.reset(f);
    struct stat info {};
    if (fstat(fileno(f), &info) != 0) {
        Close();
        return false;
    }
    size_ = static_cast<uint64_t>(info.st_size);
    return true;
}

void BinaryFile::Close() {
    file_.reset();
    size_ = 0;
}

std::string BinaryFile::ReadAt(uint64_t offset, size_t count) {
    std::string out;
    if (!file_ || offset >= size_) return out;
    // Compared by subtraction, since offset + count could overflow. With size 100 and offset 90, a
    // request for 20 becomes 10.
    if (count > size_ - offset) count = static_cast<size_t>(size_ - offset);
    if (fseeko(file_.get(), static_cast<off_t>(offset), SEEK_SET) != 0) return out;
    out.resize(count);
    // Cut to what was really read, in case the file has become shorter since Open.
    out.resize(std::fread(out.data(), 1, count, file_.get()));
    return out;
}

} // namespace ports
