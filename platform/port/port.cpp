/*
 * Gives the programs checked file reading and replacement, the conversion between Windows-1252 and
 * UTF-8, and number parsing and formatting that does not vary with the host's C library. File
 * reads go through OpenRegular and ReadAll, which refuse anything but a regular file and enforce a
 * size limit. ReplaceFileBytes is the centre of the writing half: it clears stale temporaries,
 * fills a locked one beside the target and renames it over the target, or rewrites in place where
 * the folder takes no new file. The two fault variables set by SetWriteFault are process-wide and
 * reach every write made through WriteSome. The text and number functions keep no state between
 * calls, apart from one cached C locale.
 */
#include "port.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <locale.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>

namespace port {

// Only a to z change. Bytes from 0x80 up pass through as they are, so the result does not depend
// on the locale or on the text's encoding.
std::string ToUpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Folds a to z onto the capitals (32 lower) and compares byte by byte. Accented letters match only
// when their bytes are equal.
bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

namespace {

// Opens a regular file without blocking on a named pipe; -1 with errno set
// (EINVAL for anything that is not a regular file).
int OpenRegular(const std::filesystem::path& path, int flags, mode_t mode = 0) {
    // With O_NONBLOCK, opening a named pipe returns at once instead of waiting for its other end.
    // O_NOCTTY keeps a terminal opened by mistake from becoming the controlling one.
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0) return -1;
    struct stat st {};
    // The check is made on the open descriptor, not on the name, so the file that was checked is
    // the one later read or written, even if the name changes hands meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    // The flag was needed for the open alone; callers get a descriptor with ordinary blocking
    // behaviour.
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

// A negative value means no fault. Otherwise it is the file size in bytes at which WriteSome and
// Reserve report a full disk.
std::atomic<long long> g_FaultRoom{-1};
std::atomic<bool> g_FaultNoNewFile{false};

// write(2) with the test fault: a file takes no byte past the room left.
ssize_t WriteSome(int fd, const char* data, size_t count) {
    const long long room = g_FaultRoom.load(std::memory_order_relaxed);
    if (room >= 0) {
        // The room is measured from the file position, not from a running total. With a room of 10
        // and the position at 8, a write of 5 is cut to 2, and the next one fails with ENOSPC.
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        const long long left = at < 0 ? 0 : std::max(0LL, room - static_cast<long long>(at));
        if (left == 0) {
            errno = ENOSPC;
            return -1;
        }
        count = static_cast<size_t>(std::min<long long>(static_cast<long long>(count), left));
    }
    return ::write(fd, data, count);
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped, and a signal
// only repeats the call. Empty input succeeds without a write.
bool WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = WriteSome(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing leaves errno as it was; setting it gives the callers a cause
        // to report.
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reserves the blocks of a file's first `size` bytes, so that writing them
// cannot run out of room; errno is set on failure. A file system that
// cannot reserve is taken as it is: the writes are checked anyway.
bool Reserve(int fd, size_t size) {
    const long long room = g_FaultRoom.load(std::memory_order_relaxed);
    if (room >= 0 && static_cast<long long>(size) > room) {
        errno = ENOSPC;
        return false;
    }
    // posix_fallocate refuses a length of zero, and an empty file needs no blocks.
    if (size == 0) return true;
    // posix_fallocate returns its error code instead of setting errno, hence the copy into errno
    // below for the callers that read it there.
    const int code = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
    if (code == 0 || code == EOPNOTSUPP || code == EINVAL) return true;
    errno = code;
    return false;
}

// Code 0 stands for a failure that left no errno, where strerror would say "Success".
std::string ErrnoText(int code) {
    return code == 0 ? std::string("write error") : std::string(std::strerror(code));
}

// Reads from `fd` until the end, failing with TooLarge past `maxBytes`.
FileError ReadAll(int fd, std::string& out, size_t maxBytes, bool stopAtMax) {
    // With `stopAtMax` the limit is where reading ends well; without it the limit is an error.
    // `out` is appended to, so callers clear it first.
    struct stat st {};
    if (::fstat(fd, &st) != 0) return FileError::Unreadable;
    const auto size = static_cast<unsigned long long>(st.st_size > 0 ? st.st_size : 0);
    // Refuses a file known to be too large before any memory is taken for it. The check in the
    // loop covers one that grows while it is read.
    if (!stopAtMax && size > maxBytes) return FileError::TooLarge;
    try {
        // The size is a hint only: the file may change while it is read.
        out.reserve(static_cast<size_t>(std::min<unsigned long long>(size, maxBytes)) + 1);
        char buffer[65536];
        for (;;) {
            size_t want = sizeof buffer;
            // Asks for no more than is still missing, so the total cannot pass `maxBytes` in this
            // mode. At the limit `want` becomes 0 and the loop ends without an error.
            if (stopAtMax) want = std::min(want, maxBytes - out.size());
            if (want == 0) break;
            ssize_t n = ::read(fd, buffer, want);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return FileError::Unreadable;
            if (n == 0) break;
            if (out.size() + static_cast<size_t>(n) > maxBytes) return FileError::TooLarge;
            out.append(buffer, static_cast<size_t>(n));
        }
    } catch (const std::bad_alloc&) {
        // A file that does not fit in memory is reported like one over the limit, so callers need
        // not handle the exception.
        return FileError::TooLarge;
    }
    return FileError::None;
}

// Why OpenRegular failed, from its errno.
FileError OpenError(int code) {
    // EINVAL is what OpenRegular itself sets for a folder, pipe or device, so it has to map to
    // NotRegular here.
    switch (code) {
    case ENOENT:
    case ENOTDIR:
        return FileError::NotFound;
    case EACCES:
    case EPERM:
        return FileError::NoPermission;
    case EINVAL:
    case ENXIO: // a socket
        return FileError::NotRegular;
    default:
        return FileError::Unreadable;
    }
}

} // namespace

FileError ReadFile(const std::filesystem::path& path, std::string& out, size_t maxBytes) {
    out.clear();
    int fd = OpenRegular(path, O_RDONLY);
    if (fd < 0) return OpenError(errno);
    FileError result = ReadAll(fd, out, maxBytes, false);
    ::close(fd);
    // The swap frees the memory of a partly read file, which clear() would normally keep as
    // capacity. After an error `out` is empty.
    if (result != FileError::None) std::string().swap(out);
    return result;
}

// A file shorter than `count` is a success with fewer bytes. After a read error `out` may still
// hold the bytes that came before it.
bool ReadFileHead(const std::filesystem::path& path, size_t count, std::string& out) {
    out.clear();
    int fd = OpenRegular(path, O_RDONLY);
    if (fd < 0) return false;
    FileError result = ReadAll(fd, out, count, true);
    ::close(fd);
    return result == FileError::None;
}

// The stream returned owns the descriptor, so the caller's fclose closes both. `error` may be
// null.
std::FILE* OpenRegularFile(const std::filesystem::path& path, FileError* error) {
    if (error) *error = FileError::None;
    int fd = OpenRegular(path, O_RDONLY);
    if (fd < 0) {
        if (error) *error = OpenError(errno);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    // fdopen takes the descriptor over only when it succeeds, so on failure it is closed here.
    if (!file) {
        ::close(fd);
        if (error) *error = FileError::Unreadable;
    }
    return file;
}

// Takes LF and CR LF endings and leaves both out of `line`. TooLong may come back in the middle of
// a line, with the rest of it still unread in the stream.
LineRead ReadLine(std::FILE* file, std::string& line, size_t maxBytes) {
    line.clear();
    bool any = false;
    for (;;) {
        // getc_unlocked skips the stream's lock for speed, so one thread at a time may read from
        // `file`.
        const int c = getc_unlocked(file);
        if (c == EOF) {
            if (std::ferror(file)) return LineRead::Unreadable;
            // End is reported only when no byte was read. A last line without a line end still
            // counts as a line, and so does an empty one.
            if (!any) return LineRead::End;
            break;
        }
        any = true;
        if (c == '\n') break;
        // One byte over the limit may be the CR of a CR LF.
        if (line.size() > maxBytes) return LineRead::TooLong;
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // With a limit of 3, "abc" CR LF grows to 4 bytes in the loop and is back at 3 once the CR is
    // gone, so it is a line. "abcd" LF also reaches 4, but has no CR to lose and is too long.
    return line.size() > maxBytes ? LineRead::TooLong : LineRead::Line;
}

// stat follows links, so a link is judged by what it points to. Any failure of stat counts as
// Missing, a dangling link among them.
FileKind KindOfFile(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return FileKind::Missing;
    if (S_ISREG(st.st_mode)) return FileKind::Regular;
    if (S_ISDIR(st.st_mode)) return FileKind::Folder;
    if (S_ISFIFO(st.st_mode)) return FileKind::NamedPipe;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return FileKind::Device;
    if (S_ISSOCK(st.st_mode)) return FileKind::Socket;
    return FileKind::Other;
}

std::string FileErrorText(FileError error, size_t maxBytes) {
    switch (error) {
    case FileError::None:
        return "no error";
    case FileError::NotFound:
        return "no such file";
    case FileError::NoPermission:
        return "permission denied";
    case FileError::NotRegular:
        return "not a regular file";
    case FileError::TooLarge:
        // The shift turns bytes into whole megabytes, rounded down: 67108864 gives "larger than 64
        // MB".
        return "larger than " + std::to_string(maxBytes >> 20) + " MB";
    case FileError::Unreadable:
        break;
    }
    return "read error";
}

bool ReadFileBytes(const std::filesystem::path& path, std::string& out) {
    return ReadFile(path, out, kMaxSourceBytes) == FileError::None;
}

// Writes into the existing file, which keeps its mode and its other hard links. The old content is
// gone as soon as writing starts; ReplaceFileBytes is the one that keeps it until the new content
// is complete.
bool WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
    int fd = OpenRegular(path, O_WRONLY | O_CREAT, 0666);
    if (fd < 0) return false;
    // The file is emptied only after OpenRegular has found it to be a regular one.
    bool ok = ::ftruncate(fd, 0) == 0 && WriteAll(fd, bytes);
    // close stands first in the expression so that it runs after a failed write too; its own
    // result counts because some file systems report a write error only there.
    return ::close(fd) == 0 && ok;
}

namespace {

// "a folder", "a device", ... for what lstat found; empty for what a
// program may remove or replace (a regular file, a link).
std::string ForeignKind(const struct stat& st) {
    // The result must come from lstat: stat would show a link's target, and a link to a device
    // would then be refused instead of replaced.
    if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) return {};
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
    if (S_ISFIFO(st.st_mode)) return "a named pipe";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "no regular file";
}

// rename(2) onto a name that must stay free of anything but our own: where
// nothing stood, nothing may have come meanwhile.
int RenameChecked(const char* from, const char* to, bool toExisted) {
    if (!toExisted) {
        // RENAME_NOREPLACE makes the test and the rename one step in the kernel. It fails with
        // EEXIST when something has taken the name, which RenameOverOwnFile answers with another
        // look.
        if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
        if (errno != EINVAL && errno != ENOSYS) return errno;
        // A file system that cannot promise it: the plain rename.
    }
    return ::rename(from, to) == 0 ? 0 : errno;
}

} // namespace

// Judges a regular file by its last bytes and deletes it when the end mark is not there. A missing
// file, a link, a device or a file that cannot be opened counts as Whole and is left alone.
PrintedFile CheckPrintedFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec)))
        return PrintedFile::Whole;
    // O_NOFOLLOW covers a link that took the name after the check above.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return PrintedFile::Whole;
    // The end of a PDF is "%%EOF" and a line end; a little room for more.
    char tail[32] = {};
    // Stays 0 for an empty file, which therefore counts as cut.
    ssize_t n = 0;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        // Starts 32 bytes before the end, or at 0 for a shorter file: a file of 1000 bytes is read
        // from 968.
        const off_t from = st.st_size > off_t(sizeof tail) ? st.st_size - off_t(sizeof tail) : 0;
        n = ::pread(fd, tail, sizeof tail, from);
    }
    ::close(fd);
    if (n > 0 && std::string_view(tail, size_t(n)).find("%%EOF") != std::string_view::npos)
        return PrintedFile::Whole;
    // The free space is measured before the cut file is removed, because the removal gives its
    // blocks back and could hide that the disk was full.
    const std::filesystem::space_info space =
        std::filesystem::space(path.parent_path().empty() ? "." : path.parent_path(), ec);
    // When the space cannot be found out, the answer is the plain Cut.
    const bool full = !ec && space.available < 4096;
    std::filesystem::remove(path, ec);
    return full ? PrintedFile::CutDiskFull : PrintedFile::Cut;
}

// Judges and removes the name itself, never what a link points to. `why` is written only for
// Failed and Kept.
RemoveResult RemoveOwnFile(const std::filesystem::path& path, std::string* why) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        // A name too long for the file system names no file.
        if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG) return RemoveResult::Missing;
        if (why) *why = "cannot remove " + path.string() + ": " + std::strerror(errno);
        return RemoveResult::Failed;
    }
    if (const std::string kind = ForeignKind(st); !kind.empty()) {
        if (why) *why = "cannot remove " + path.string() + ": it is " + kind;
        return RemoveResult::Kept;
    }
    // ENOENT means that someone else removed the file after the lstat; the name is free, so that
    // is a success too.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return RemoveResult::Removed;
    if (why) *why = "cannot remove " + path.string() + ": " + std::strerror(errno);
    return RemoveResult::Failed;
}

// Looks at the target and renames over it, and starts again when something appeared between the
// two steps. `from` is left where it is on failure, for the caller to remove.
bool RenameOverOwnFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string* why) {
    // The limit keeps a name that others create and remove all the time from holding the program
    // here.
    for (int attempt = 0; attempt < 4; ++attempt) {
        struct stat st {};
        const bool existed = ::lstat(to.c_str(), &st) == 0;
        if (const std::string kind = existed ? ForeignKind(st) : std::string(); !kind.empty()) {
            if (why) *why = "cannot write " + to.string() + ": it is " + kind;
            return false;
        }
        const int code = RenameChecked(from.c_str(), to.c_str(), existed);
        if (code == 0) return true;
        if (code == EEXIST) continue; // something came meanwhile: look at it
        if (why) *why = "cannot write " + to.string() + ": " + ErrnoText(code);
        return false;
    }
    if (why) *why = "cannot write " + to.string() + ": it keeps changing";
    return false;
}

// Applies to the whole process until it is set again; a negative `roomBytes` lifts the limit on
// the file size.
void SetWriteFault(const WriteFault& fault) {
    g_FaultRoom.store(fault.roomBytes, std::memory_order_relaxed);
    g_FaultNoNewFile.store(fault.folderTakesNoFile, std::memory_order_relaxed);
}

namespace {

// The longest file name of the folder of `path` (255 on the usual file systems).
size_t LongestName(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.parent_path();
    const long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    // pathconf gives -1 when it fails or knows no limit. The lower bound also keeps the
    // subtraction of 8 in TemporaryStem from wrapping below zero.
    return longest > 16 ? static_cast<size_t>(longest) : 255;
}

} // namespace

bool FileNameTooLong(const std::filesystem::path& path) {
    // The limit counts bytes, so a name in UTF-8 may reach it with fewer characters.
    return path.filename().string().size() > LongestName(path);
}

namespace {

// "NAME" of the temporaries ".NAME.XXXXXX" of `path`: its file name, cut
// where the 8 more characters would make a name too long (never inside a
// UTF-8 character), so that every name that fits has a temporary that fits.
std::string TemporaryStem(const std::filesystem::path& path) {
    std::string stem = path.filename().string();
    // The 8 are the two dots and the six X. With a limit of 255 a stem may have 247 bytes.
    const size_t room = LongestName(path) - 8;
    if (stem.size() > room) {
        size_t cut = room;
        // stem[cut] is the first byte to be dropped. If it continues a character, the cut moves
        // back to that character's first byte: with a two-byte letter at 246 and 247, the cut goes
        // from 247 to 246 and the letter is dropped whole.
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80)
            --cut;
        stem.resize(cut);
    }
    return stem;
}

// Creates ".NAME.XXXXXX" beside `path` (mode 0600); its descriptor, or -1
// with errno set.
int MakeTemporary(const std::filesystem::path& path, std::string& name) {
    // Fails with the errno of a folder without write permission, so that a test takes
    // ReplaceFileBytes into its in-place rewrite.
    if (g_FaultNoNewFile.load(std::memory_order_relaxed)) {
        errno = EACCES;
        return -1;
    }
    const std::filesystem::path folder = path.parent_path();
    // The temporary stands in the target's own folder because rename cannot cross file systems.
    name = (folder.empty() ? std::string() : folder.string() + "/") + "." + TemporaryStem(path) + ".XXXXXX";
    // mkostemp writes the chosen characters over the X in `name`, so the caller gets the real name
    // back through it.
    return ::mkostemp(name.data(), O_CLOEXEC);
}

// A temporary that ReplaceFileBytes fills is locked (flock) from its
// creation until it has been renamed or removed; one whose lock is free was
// left by a writer that died on the way (killed, power lost). The lock is
// taken before anything is written, and a temporary that a cleaner removed
// in the moment between creation and lock is given up for a new one.
int MakeLockedTemporary(const std::filesystem::path& path, std::string& name) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const int fd = MakeTemporary(path, name);
        if (fd < 0) return -1;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat st {};
            // A link count of 0 shows that the name was removed before the lock was taken. What
            // was written to such a file would have no name to be renamed from.
            if (::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        } else if (errno != EWOULDBLOCK) {
            return fd; // a file system without locks: nothing is cleaned up there either
        }
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

bool IsTemporarySuffix(std::string_view text) {
    // Accepts what mkostemp may put in place of the six X, so that a longer or otherwise named
    // file beside the target is not taken for a temporary.
    return text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
           });
}

} // namespace

// Removes temporaries of `path` whose writer is gone and tells whether any was newer than the file
// itself, or whether there is no such file. A folder that cannot be opened gives an empty result.
StaleTemporaries RemoveStaleTemporaries(const std::filesystem::path& path) {
    StaleTemporaries found;
    const std::filesystem::path folder = path.parent_path();
    const std::string prefix = "." + TemporaryStem(path) + ".";
    struct stat file {};
    const bool fileThere = ::stat(path.c_str(), &file) == 0;
    // Compares the seconds first and the nanoseconds only when these are equal. With no file to
    // compare with, every temporary counts as newer.
    const auto newer = [&](const struct stat& temp) {
        return !fileThere || temp.st_mtim.tv_sec > file.st_mtim.tv_sec ||
               (temp.st_mtim.tv_sec == file.st_mtim.tv_sec && temp.st_mtim.tv_nsec > file.st_mtim.tv_nsec);
    };
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0 ||
            !IsTemporarySuffix(name.substr(prefix.size())))
            continue;
        const std::filesystem::path temp = folder / std::string(name);
        // The name may belong to anything, so a link is not followed and a pipe does not block the
        // open.
        const int fd = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat st {
        }, now{};
        // The order matters: the lock comes before the second look at the name, since a live
        // writer may have renamed its file in between. Only when the name still leads to the same
        // inode is it unlinked; otherwise a newer file under that name would be lost.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(temp.c_str(), &now) == 0 &&
            now.st_ino == st.st_ino && now.st_dev == st.st_dev && ::unlink(temp.c_str()) == 0) {
            ++found.removed;
            found.newerThanFile = found.newerThanFile || newer(st);
        }
        ::close(fd);
    }
    ::closedir(dir);
    return found;
}

namespace {

// The in-place rewrite of a writable file in a folder that takes no new
// file: the new size is reserved before a byte changes, and the old bytes
// go back when a write fails anyway.
bool RewriteInPlace(const std::filesystem::path& target, std::string_view bytes, std::string& why) {
    // The whole old content is held in memory before the file is touched; a file that cannot be
    // read back, or is over the limit, is therefore not rewritten at all.
    std::string old;
    if (ReadFile(target, old, kMaxSourceBytes) != FileError::None) {
        why = "cannot read " + target.string() + " to replace it";
        return false;
    }
    int fd = OpenRegular(target, O_WRONLY);
    if (fd < 0) {
        why = "cannot write " + target.string() + ": " + ErrnoText(errno);
        return false;
    }
    auto writeAt0 = [&](std::string_view text) {
        // The file is shortened only after the new bytes are in, which drops the tail of a longer
        // old content. fsync brings errors of the disk to light while the old bytes are still at
        // hand.
        return ::lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, text) &&
               ::ftruncate(fd, static_cast<off_t>(text.size())) == 0 && ::fsync(fd) == 0;
    };
    bool ok = false;
    if (!Reserve(fd, bytes.size())) {
        // Saved at once, because the ftruncate that follows may change errno.
        const int code = errno;
        // A reservation that gave up half way may have made the file longer.
        (void)!::ftruncate(fd, static_cast<off_t>(old.size()));
        why = "cannot write " + target.string() + ": " + ErrnoText(code) + "; the file is unchanged";
    } else if (writeAt0(bytes)) {
        ok = true;
    } else {
        // Saved before the old content is written back, so the message names the first failure and
        // not one of the restoring.
        const int code = errno;
        const bool restored = writeAt0(old);
        why = "cannot write " + target.string() + ": " + ErrnoText(code) +
              (restored ? "; the file is unchanged" : "; the old content could not be put back");
    }
    // An error of close matters only when all went well so far; otherwise the earlier message
    // stays.
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = "cannot write " + target.string() + ": " + ErrnoText(errno);
    }
    return ok;
}

// Writes `bytes` into the fresh temporary open at `fd` and checks what landed.
bool FillTemporary(int fd, std::string_view bytes, const struct stat* old, int& code) {
    // The owner is set before the mode, because a change of owner may clear the set-user-ID and
    // set-group-ID bits, which fchmod then puts back.
    if (old) {
        (void)!::fchown(fd, old->st_uid, old->st_gid); // only the super-user can; the mode matters more
        ::fchmod(fd, old->st_mode & 07777);
    } else {
        // The umask can be read only by setting it, so it is put back at once. mkostemp made the
        // file 0600; with a mask of 022 a new file ends up as 0644, as an ordinary open would have
        // made it.
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    struct stat st {};
    // fsync must succeed before the caller renames: otherwise a crash could leave the final name
    // on a file whose data never reached the disk.
    bool ok = Reserve(fd, bytes.size()) && WriteAll(fd, bytes) && ::fsync(fd) == 0 && ::fstat(fd, &st) == 0;
    code = ok ? 0 : errno;
    // A wrong size comes without an errno, so EIO is given as the cause.
    if (ok && static_cast<unsigned long long>(st.st_size) != bytes.size()) ok = false, code = EIO;
    return ok;
}

} // namespace

// Until the rename the target keeps its old content, so a reader finds either the old file or the
// complete new one. The in-place path for folders without write permission is the exception.
bool ReplaceFileBytes(const std::filesystem::path& path, std::string_view bytes, std::string* why,
                      LinkMode links) {
    namespace fs = std::filesystem;
    std::string reason;
    auto fail = [&](const std::string& text) {
        if (why) *why = text;
        return false;
    };
    std::error_code ec;
    fs::path target = path;
    // Follow writes to the file behind the link and keeps the link. weakly_canonical also resolves
    // a link whose target does not exist yet, which is then created.
    if (links == LinkMode::Follow && fs::is_symlink(path, ec)) {
        target = fs::weakly_canonical(path, ec);
        if (ec) return fail("cannot follow the link " + path.string());
    }
    struct stat old {};
    // A link still standing here is to be replaced itself. It counts as not existing, so its mode
    // and owner are not copied to the new file.
    const bool existed = ::lstat(target.c_str(), &old) == 0 && !S_ISLNK(old.st_mode);
    if (const std::string kind = existed ? ForeignKind(old) : std::string(); !kind.empty())
        return fail("cannot write " + target.string() + ": it is " + kind);
    // Checked here because TemporaryStem shortens the name: the temporary would be created and
    // filled, and only the rename would fail.
    if (FileNameTooLong(target)) return fail("cannot write " + target.string() + ": file name too long");
    RemoveStaleTemporaries(target);
    std::string temp;
    const int fd = MakeLockedTemporary(target, temp);
    if (fd < 0) {
        const int code = errno;
        // Only a lack of permission in the folder leads to the in-place rewrite, and only for a
        // file that may itself be written. A full disk, for one, is reported as it is.
        if (existed && (code == EACCES || code == EPERM) && ::access(target.c_str(), W_OK) == 0) {
            if (RewriteInPlace(target, bytes, reason)) return true;
            return fail(reason);
        }
        return fail("cannot write " + target.string() + ": the folder takes no new file (" + ErrnoText(code) +
                    ")");
    }
    int code = 0;
    // The lock is held until the temporary has its final name or is gone.
    const bool filled = FillTemporary(fd, bytes, existed ? &old : nullptr, code);
    // The temporary is unlinked before its descriptor is closed, so it stays locked as long as it
    // has a name and no cleaner takes it for a stale one.
    if (filled && !RenameOverOwnFile(temp, target, &reason)) {
        ::unlink(temp.c_str());
        ::close(fd);
        return fail(reason);
    }
    if (!filled) {
        ::unlink(temp.c_str());
        ::close(fd);
        return fail("cannot write " + target.string() + ": " + ErrnoText(code));
    }
    ::close(fd);
    return true;
}

// Collects the output in memory first, so a `write` that fails half way leaves the file untouched.
// `write` must not close the stream; that is done here.
bool ReplaceFileFromStream(const std::filesystem::path& path, const std::function<bool(std::FILE*)>& write,
                           std::string* why, LinkMode links) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* memory = ::open_memstream(&buffer, &size);
    if (!memory) {
        if (why) *why = "cannot write " + path.string() + ": out of memory";
        return false;
    }
    const bool written = write(memory);
    // `buffer` and `size` are up to date only after the stream is flushed or closed, so the close
    // comes before their use, and it runs after a failed `write` too.
    const bool closed = std::fclose(memory) == 0;
    bool ok = written && closed;
    if (!ok && why) *why = "cannot write " + path.string() + ": out of memory";
    if (ok) ok = ReplaceFileBytes(path, std::string_view(buffer, size), why, links);
    // The memory of open_memstream belongs to the caller even after fclose, and is freed on
    // failure as well.
    std::free(buffer);
    return ok;
}

// Copies the content only: the new file takes mode and owner from an existing `to`, not from
// `from`. The whole file passes through memory, up to eight times kMaxImageBytes. A link at `to`
// is replaced, not followed.
bool ReplaceFileWithCopy(const std::filesystem::path& from, const std::filesystem::path& to,
                         std::string* why) {
    std::string bytes;
    const FileError error = ReadFile(from, bytes, kMaxImageBytes * 8);
    if (error != FileError::None) {
        if (why) *why = "cannot read " + from.string() + ": " + FileErrorText(error, kMaxImageBytes * 8);
        return false;
    }
    return ReplaceFileBytes(to, bytes, why, LinkMode::Replace);
}

namespace {
// Code points of 0x80..0x9F in Windows-1252; the five holes keep their C1 value.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes at most three bytes, which is enough for code points up to 0xFFFF; Cp1252ToUtf8 passes no
// higher ones. 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
} // namespace

// Every byte has a result, so this cannot fail. From 0xA0 up the byte is its own code point (0xE9
// becomes C3 A9); only 0x80 to 0x9F need the table.
std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (unsigned char b : bytes) {
        if (b < 0x80)
            out += static_cast<char>(b);
        else if (b < 0xA0)
            AppendUtf8(out, kCp1252High[b - 0x80]);
        else
            AppendUtf8(out, b);
    }
    return out;
}

namespace {
// The length of the well-formed UTF-8 sequence of two or more bytes at
// `at` (no overlong form, no surrogate, at most U+10FFFF), or 0.
size_t Utf8SequenceAt(std::string_view bytes, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char b = byte(at);
    size_t len;
    // The narrower ranges shut out what the lead byte alone cannot. After E0 a byte below A0 would
    // be an overlong form, after ED one above 9F a surrogate, after F0 one below 90 overlong, and
    // after F4 one above 8F past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    if (b >= 0xC2 && b <= 0xDF)
        len = 2;
    else if (b >= 0xE0 && b <= 0xEF)
        len = 3, low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
    else if (b >= 0xF0 && b <= 0xF4)
        len = 4, low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
    else
        return 0;
    // The length is tested first, which keeps the reads of the following bytes inside the text.
    if (at + len > bytes.size() || byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (size_t i = 2; i < len; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    return len;
}
} // namespace

// Decides byte by byte, so a text that mixes both encodings comes out whole: C3 A9 is kept as it
// is, while a lone E9 before a blank becomes C3 A9. Two Windows-1252 characters that happen to
// form valid UTF-8 are taken as UTF-8.
std::string MessageToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (size_t i = 0; i < bytes.size();) {
        const size_t len = static_cast<unsigned char>(bytes[i]) < 0x80 ? 0 : Utf8SequenceAt(bytes, i);
        if (len > 0) {
            out.append(bytes.substr(i, len));
            i += len;
        } else {
            out += Cp1252ToUtf8(bytes.substr(i, 1));
            ++i;
        }
    }
    return out;
}

// Each character becomes one byte, and '?' stands for one that Windows-1252 does not have.
std::string Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        uint32_t cp;
        size_t len;
        if (b < 0x80) {
            cp = b, len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F, len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F, len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07, len = 4;
        } else {
            out += '?';
            ++i;
            continue;
        }
        // A sequence that runs past the end of the text becomes a single '?' and ends the
        // conversion.
        if (i + len > utf8.size()) {
            out += '?';
            break;
        }
        bool ok = true;
        for (size_t k = 1; k < len; ++k) {
            unsigned char c = static_cast<unsigned char>(utf8[i + k]);
            if ((c & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // After a broken sequence only its first byte is skipped, so an ordinary letter that
        // follows a stray lead byte is still converted.
        i += ok ? len : 1;
        if (!ok) {
            out += '?';
            continue;
        }
        // Code points from 0x80 to 0x9F do not pass here: they go through the table, where only
        // the five holes stand for themselves.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        char mapped = '?';
        // The place in the table is the byte less 0x80: 0x20AC is found at 0 and gives 0x80.
        for (size_t k = 0; k < kCp1252High.size(); ++k)
            if (kCp1252High[k] == cp) mapped = static_cast<char>(0x80 + k);
        out += mapped;
    }
    return out;
}

// Finds a file whose name may be written in other case and with backslashes, and returns it as the
// disk spells it: "SRC\MAIN.BAS" can give "src/main.bas". Nothing is returned when one element has
// no match.
std::optional<std::filesystem::path> ResolvePathNoCase(std::string_view name,
                                                       const std::filesystem::path& base) {
    namespace fs = std::filesystem;
    std::string text(name);
    for (char& c : text)
        if (c == '\\') c = '/';
    if (text.empty()) return std::nullopt;
    fs::path wanted(text);
    std::error_code ec;
    // A relative name without a base stays relative ("x.bas", not "./x.bas"):
    // it is shown to the user in messages.
    fs::path start = wanted.is_absolute() ? fs::path("/") : base;
    fs::path direct = wanted.is_absolute() || base.empty() ? wanted : base / wanted;
    // An exact match wins and spares the search through the folders.
    if (fs::exists(direct, ec)) return direct;

    fs::path current = start;
    for (const fs::path& element : wanted.relative_path()) {
        std::string part = element.string();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // Kept as it stands, since it is no entry to look for by name.
            current /= "..";
            continue;
        }
        fs::path exact = current / part;
        if (fs::exists(exact, ec)) {
            current = exact;
            continue;
        }
        bool found = false;
        // An empty `current` is listed as "." but not changed, so the result stays relative. Where
        // several entries differ only in case, the first one listed is taken.
        for (fs::directory_iterator it(current.empty() ? fs::path(".") : current, ec), end; !ec && it != end;
             it.increment(ec)) {
            std::string candidate = it->path().filename().string();
            if (EqualsNoCaseAscii(candidate, part)) {
                current /= candidate;
                found = true;
                break;
            }
        }
        if (!found) return std::nullopt;
    }
    return current;
}

namespace {
// Decimal digits of |value| rounded to `digits` significant digits (at most 17
// are real; the old run time filled the rest with zeros) and the position of
// the decimal point relative to the first digit (value = 0.d1d2... * 10^decpt).
struct Digits {
    std::string text;
    int decpt = 0;
};

Digits SignificantDigits(double value, int digits) {
    Digits d;
    if (digits < 1) digits = 1;
    int real = digits > 17 ? 17 : digits;
    if (value == 0.0) {
        d.text.assign(static_cast<size_t>(digits), '0');
        d.decpt = 1;
        return d;
    }
    char buf[64];
    // The C library does the rounding, a carry included: 9.996 to three digits prints as 1.00e+01.
    // For 123.456 to four digits the buffer holds 1.235e+02, which gives the text "1235" and decpt
    // 3, that is 0.1235 * 10^3.
    std::snprintf(buf, sizeof buf, "%.*e", real - 1, std::fabs(value));
    // buf: d.dddde[+-]xx
    const char* e = std::strchr(buf, 'e');
    for (const char* p = buf; p < e; ++p)
        if (*p != '.') d.text += *p;
    d.decpt = std::atoi(e + 1) + 1;
    // Fills up with zeros when more than 17 digits were asked for.
    d.text.resize(static_cast<size_t>(digits), '0');
    return d;
}

// Removes the zeros at the end of the fraction but keeps the point: "1.500e+010" becomes
// "1.5e+010", and "100.000" becomes "100.". A text without a point is left alone, so the zeros of
// a whole number stay.
void StripFractionZeros(std::string& s) {
    size_t dot = s.find('.');
    if (dot == std::string::npos) return;
    size_t exp = s.find('e', dot);
    size_t mantissaEnd = exp == std::string::npos ? s.size() : exp;
    size_t last = mantissaEnd;
    while (last > dot + 1 && s[last - 1] == '0')
        --last;
    s.erase(last, mantissaEnd - last);
}

// Writes the exponent with at least three digits, where the host's printf writes at least two.
std::string ExponentText(int exponent) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "e%c%03d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    return buf;
}
} // namespace

std::string FormatGcvt(double value, int digits) {
    if (std::isnan(value)) return "-1.#IND";
    if (std::isinf(value)) return value < 0 ? "-1.#INF" : "1.#INF";
    if (digits < 1) digits = 1;
    Digits d = SignificantDigits(value, digits);
    int magnitude = d.decpt - 1;
    std::string out;
    // Negative zero is printed without its sign.
    if (std::signbit(value) && value != 0.0) out += '-';
    // Fixed notation is used from 0.1 up to as many whole digits as asked for. With six digits 0.5
    // gives "0.5", 0.05 gives "5.e-002" and 1234567 gives "1.23457e+006".
    if (magnitude < -1 || magnitude > digits - 1) {
        out += d.text[0];
        out += '.';
        out.append(d.text, 1, std::string::npos);
        out += ExponentText(magnitude);
    } else if (d.decpt <= 0) {
        // magnitude -1: 0.ddd with `digits` significant digits
        out += "0.";
        out += d.text;
    } else {
        out.append(d.text, 0, static_cast<size_t>(d.decpt));
        // With every digit in front of the point no point is written: 123456 to six digits stays
        // "123456".
        if (static_cast<size_t>(d.decpt) < d.text.size()) {
            out += '.';
            out.append(d.text, static_cast<size_t>(d.decpt), std::string::npos);
        }
    }
    StripFractionZeros(out);
    return out;
}

std::string FormatPrintfG(double value, int precision) {
    if (precision < 0) precision = 6;
    if (precision == 0) precision = 1;
    if (std::isnan(value)) return "-1.#IND";
    if (std::isinf(value)) return value < 0 ? "-1.#INF" : "1.#INF";
    char buf[512];
    // The cap of 400 keeps the longest result, with sign and leading zeros, inside the buffer.
    std::snprintf(buf, sizeof buf, "%.*g", precision > 400 ? 400 : precision, value);
    std::string s(buf);
    size_t e = s.find('e');
    // Only the exponent is rewritten: "1e+10" becomes "1e+010".
    if (e != std::string::npos) {
        int exponent = std::atoi(s.c_str() + e + 1);
        s.erase(e);
        s += ExponentText(exponent);
    }
    return s;
}

namespace {
int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    // Higher than any base allowed, so every other character ends the number.
    return 99;
}

// Shared scanner of strtol/strtoul: magnitude saturated to 64 bits of room.
struct Scanned {
    bool negative = false;
    bool overflow = false; // magnitude above 0xFFFFFFFF
    uint64_t magnitude = 0;
    // Counts from the start of the text, blanks and sign included; 0 means that no number was
    // found.
    size_t used = 0;
};

Scanned ScanInteger(std::string_view t, int base) {
    Scanned s;
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || (t[i] >= '\t' && t[i] <= '\r')))
        ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) s.negative = t[i++] == '-';
    // "0x" is a prefix only when a hex digit follows. In "0xg" the number is just the "0", and one
    // character is used.
    if ((base == 0 || base == 16) && i + 1 < t.size() && t[i] == '0' &&
        (t[i + 1] == 'x' || t[i + 1] == 'X') && i + 2 < t.size() && DigitValue(t[i + 2]) < 16) {
        i += 2;
        base = 16;
    } else if (base == 0) {
        base = (i < t.size() && t[i] == '0') ? 8 : 10;
    }
    if (base < 2 || base > 36) return s;
    size_t first = i;
    while (i < t.size() && DigitValue(t[i]) < base) {
        // The last product is below 2^32 * 36, so it fits 64 bits. After an overflow the remaining
        // digits are still consumed, so that `used` points behind the whole number.
        if (!s.overflow) {
            s.magnitude = s.magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(DigitValue(t[i]));
            if (s.magnitude > 0xFFFFFFFFull) s.overflow = true;
        }
        ++i;
    }
    s.used = i == first ? 0 : i;
    return s;
}
} // namespace

uint32_t StrToUL32(std::string_view text, int base, size_t* end) {
    Scanned s = ScanInteger(text, base);
    if (end) *end = s.used;
    if (s.used == 0) return 0;
    if (s.overflow) return 0xFFFFFFFFu;
    uint32_t v = static_cast<uint32_t>(s.magnitude);
    // A sign negates modulo 2^32, as strtoul does: "-1" gives 0xFFFFFFFF. An overflow gives that
    // same value with either sign.
    return s.negative ? 0u - v : v;
}

int32_t StrToL32(std::string_view text, int base, size_t* end) {
    // Most texts are a few decimal digits and nothing else (addresses the
    // compilers wrote): no blanks, sign or overflow to look for.
    if (base == 10 && !text.empty() && text.size() <= 9) {
        // Nine digits reach at most 999999999, which fits, so the loop needs no overflow check.
        int32_t value = 0;
        size_t i = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            value = value * 10 + (text[i] - '0');
        if (i == text.size()) {
            if (end) *end = i;
            return value;
        }
    }
    Scanned s = ScanInteger(text, base);
    if (end) *end = s.used;
    if (s.used == 0) return 0;
    if (s.negative) {
        // A magnitude of exactly 0x80000000 is not clamped; the negation below turns it into
        // INT32_MIN by itself.
        if (s.overflow || s.magnitude > 0x80000000ull) return INT32_MIN;
        return static_cast<int32_t>(0u - static_cast<uint32_t>(s.magnitude));
    }
    if (s.overflow || s.magnitude > 0x7FFFFFFFull) return INT32_MAX;
    return static_cast<int32_t>(s.magnitude);
}

// Out-of-range text gives the nearest limit, and text without a number gives 0.
int32_t Atoi32(std::string_view text) {
    return StrToL32(text, 10);
}

double StrToDouble(std::string_view text, size_t* end) {
    // Made once and kept. With it the decimal point is '.' whatever locale the program has set.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    // Only the old run time's form: [blanks][sign]digits[.digits][(e|E|d|D)[sign]digits];
    // no hex floats, no "inf" or "nan" words.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    size_t numberStart = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Counts the digits on both sides of the point, so "5." and ".5" are numbers and a lone "." is
    // not.
    size_t mantissa = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i, ++mantissa;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i, ++mantissa;
    }
    if (mantissa == 0) {
        if (end) *end = 0;
        return 0.0;
    }
    const bool exponent =
        i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D');
    // A whole number of up to 15 digits is exactly a double: no strtod.
    if (!exponent && mantissa <= 15 &&
        text.substr(numberStart, i - numberStart).find('.') == std::string_view::npos) {
        // Fifteen digits stay below 2^53, so the conversion is exact. The sign is applied to the
        // double, which makes "-0" a negative zero, as strtod would.
        const bool negative = text[numberStart] == '-';
        uint64_t whole = 0;
        for (size_t k = numberStart + (text[numberStart] == '+' || negative ? 1 : 0); k < i; ++k)
            whole = whole * 10 + static_cast<uint64_t>(text[k] - '0');
        if (end) *end = i;
        return negative ? -static_cast<double>(whole) : static_cast<double>(whole);
    }
    std::string copy(text.substr(numberStart, i - numberStart));
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        size_t expDigits = j;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9')
            ++j;
        // The exponent counts only if it has digits: "1e+" gives 1 with one character used. A 'D'
        // is written as 'e' for strtod: "1.5D3" becomes "1.5e3".
        if (j > expDigits) {
            copy += 'e';
            copy.append(text.substr(i + 1, j - i - 1));
            i = j;
        }
    }
    if (end) *end = i;
    return strtod_l(copy.c_str(), nullptr, cLocale);
}

// Gives a result for the two cases that C++ leaves undefined and that trap on common processors:
// division by zero gives 0, and INT32_MIN / -1 wraps back to INT32_MIN.
int32_t WrapDiv(int32_t a, int32_t b) {
    if (b == 0) return 0;
    if (a == INT32_MIN && b == -1) return INT32_MIN;
    return a / b;
}

int32_t WrapMod(int32_t a, int32_t b) {
    if (b == 0) return 0;
    // The remainder is 0 for every `a`; computing it for INT32_MIN would overflow like the
    // division. Otherwise the sign follows `a`: -7 and 3 give -1.
    if (b == -1) return 0;
    return a % b;
}

namespace {
// The digits of value ("%x") into the end of buf; where they begin.
char* HexInto(char* end, uint32_t value) {
    // Fills the buffer backwards from `end`, so up to eight bytes must be free before it. The test
    // stands at the end of the loop so that 0 still gives one digit.
    do {
        *--end = "0123456789abcdef"[value & 15];
        value >>= 4;
    } while (value != 0);
    return end;
}
} // namespace

// By hand: generated code formats a number for nearly every operand.
std::string HexDigits(uint32_t value) {
    char buf[8];
    char* begin = HexInto(buf + sizeof buf, value);
    return std::string(begin, buf + sizeof buf);
}

// Puts a 0 in front in every case, so the text starts with a decimal digit: 255 gives "0ff". The
// ninth byte of the buffer is for that 0.
std::string HexZero(uint32_t value) {
    char buf[9];
    char* begin = HexInto(buf + sizeof buf, value);
    *--begin = '0';
    return std::string(begin, buf + sizeof buf);
}

} // namespace port
