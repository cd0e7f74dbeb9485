// Porting helpers: the behaviour of the old 32-bit Windows C run time that
// generated texts and files depend on, and the byte/encoding rules of sources.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace port {

// ASCII-only case mapping: Windows-1252 letters above 0x7F stay as they are.
std::string ToUpperAscii(std::string_view text);
bool EqualsNoCaseAscii(std::string_view a, std::string_view b);

// The UTF-8 byte-order mark some editors put in front of a text file.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Largest files of each kind the programs read whole: far above any real
// one, far below what would exhaust memory.
inline constexpr size_t kMaxSourceBytes = size_t(64) << 20;   // sources and include files
inline constexpr size_t kMaxImageBytes = size_t(16) << 20;    // process images, boot files
inline constexpr size_t kMaxSettingsBytes = size_t(16) << 20; // settings and project files

// Why a file could not be read whole.
enum class FileError { None, NotFound, NoPermission, NotRegular, TooLarge, Unreadable };

// Reads a whole regular file as bytes, at most `maxBytes` of them. Named
// pipes, devices and directories are refused without blocking; nothing
// throws. On failure `out` is empty.
FileError ReadFile(const std::filesystem::path& path, std::string& out, size_t maxBytes);
// The first `count` bytes (fewer when the file is shorter) of a regular file.
bool ReadFileHead(const std::filesystem::path& path, size_t count, std::string& out);
// fopen(path, "rb") of a regular file only: null for a named pipe, a device
// or a folder, without blocking, with the reason in `error` when given. The
// caller closes it with fclose.
std::FILE* OpenRegularFile(const std::filesystem::path& path, FileError* error = nullptr);

// Longest line a reader of a text file takes (scripts, tables): far above
// any real one, so that a file without line ends cannot take all memory.
inline constexpr size_t kMaxTextLineBytes = size_t(1) << 20;
enum class LineRead { Line, End, TooLong, Unreadable };
// The next line of `file` without its line end (LF or CR LF; a last line
// needs none). A line of more than `maxBytes` bytes is not taken: TooLong,
// and `line` holds its start.
LineRead ReadLine(std::FILE* file, std::string& line, size_t maxBytes = kMaxTextLineBytes);

// What stands at a path that a reader refuses, for its message.
enum class FileKind { Missing, Regular, Folder, NamedPipe, Device, Socket, Other };
FileKind KindOfFile(const std::filesystem::path& path);
// A short English reason for a failed read ("not a regular file", "larger than 64 MB").
std::string FileErrorText(FileError error, size_t maxBytes);

// ReadFile with the source limit. Returns false (and leaves `out` empty) when
// the file cannot be opened or read.
bool ReadFileBytes(const std::filesystem::path& path, std::string& out);
// Writes bytes into a regular file (created when missing); false on failure.
// A named pipe or a device is refused, never opened for writing.
bool WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);

// What stands at a name a program owns, for RemoveOwnFile: a regular file
// or a symbolic link is the program's to remove or replace (the link
// itself, never its target); a folder, a device, a named pipe or a socket
// is someone else's and stays.
enum class RemoveResult { Removed, Missing, Kept, Failed };
// Removes a regular file or a link at `path`; anything else is Kept. For
// Kept and Failed `why` gets a reason that names the path ("cannot remove
// x.ERR: it is a device").
RemoveResult RemoveOwnFile(const std::filesystem::path& path, std::string* why = nullptr);
// What a print to a PDF file left: a write that failed on the way (a full
// disk) cuts the file short, and the print says nothing of it. The file
// counts as whole when it ends as a PDF does ("%%EOF") or is no regular file.
enum class PrintedFile { Whole, CutDiskFull, Cut };
// Checks the file; a cut one is removed (a link is left as it is).
PrintedFile CheckPrintedFile(const std::filesystem::path& path);

// Renames `from` to `to` where `to` is missing, a regular file or a link
// (the link is replaced); anything else at `to` stays and the rename is
// refused with a reason ("cannot write x.T91: it is a device").
bool RenameOverOwnFile(const std::filesystem::path& from, const std::filesystem::path& to,
                       std::string* why = nullptr);

// Removes the temporaries ".NAME.XXXXXX" of `path` that a writer killed
// during its write left (regular files of this user that no living writer
// holds); how many went, and whether one was newer than the file (or the
// file is gone): a save that was cut off after the file's last change.
struct StaleTemporaries {
    int removed = 0;
    bool newerThanFile = false;
};
StaleTemporaries RemoveStaleTemporaries(const std::filesystem::path& path);

// True when the last element of `path` is longer than its folder's file
// system takes (255 bytes on the usual ones): no file of that name can be made.
bool FileNameTooLong(const std::filesystem::path& path);

// What ReplaceFileBytes does with a name that is a symbolic link.
enum class LinkMode {
    Follow, // the link's target gets the bytes (a source the user keeps elsewhere)
    Replace // the link itself is replaced by the file (listings, build outputs)
};
// Replaces a file's contents safely: the bytes go to a file of a unique name
// beside it, which is flushed to disk, checked and renamed over the old one,
// so that a failed write (full disk) leaves the old file as it was and two
// programs writing one name never mix their bytes. The old file's permission
// bits are kept. Where the folder takes no new file, a file that is writable
// is rewritten in place with its new size reserved first and its old bytes
// put back when the write fails. False with a reason that names the file.
// The temporaries of `path` that an earlier writer left when it died
// (killed during the write) go first; a living writer's are kept.
bool ReplaceFileBytes(const std::filesystem::path& path, std::string_view bytes, std::string* why = nullptr,
                      LinkMode links = LinkMode::Follow);
// ReplaceFileBytes with the bytes a stdio writer puts into `file` (a stream
// in memory); `write` returns false on a fault of its own.
bool ReplaceFileFromStream(const std::filesystem::path& path,
                           const std::function<bool(std::FILE* file)>& write, std::string* why = nullptr,
                           LinkMode links = LinkMode::Replace);
// Copies a regular file over `to` as ReplaceFileBytes does: `to` is either
// the old file or a complete copy, never a part. False with a reason.
bool ReplaceFileWithCopy(const std::filesystem::path& from, const std::filesystem::path& to,
                         std::string* why = nullptr);

// For tests: writes of this process behave as on a disk that has room for
// `roomBytes` more bytes per file (-1: no limit), and, with
// `folderTakesNoFile`, as in a folder where no new file can be created.
struct WriteFault {
    long long roomBytes = -1;
    bool folderTakesNoFile = false;
};
void SetWriteFault(const WriteFault& fault);
class ScopedWriteFault {
public:
    explicit ScopedWriteFault(const WriteFault& fault) { SetWriteFault(fault); }
    ~ScopedWriteFault() { SetWriteFault({}); }
    ScopedWriteFault(const ScopedWriteFault&) = delete;
    ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;
};

// Windows-1252 <-> UTF-8 at the edges (terminal, GUI). Bytes that have no
// character in 1252 (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls;
// characters 1252 cannot hold become '?'.
std::string Cp1252ToUtf8(std::string_view bytes);
std::string Utf8ToCp1252(std::string_view utf8);
// A message to UTF-8: its own text and the lines of sources it quotes are
// Windows-1252, the file names in it are the file system's bytes. A
// well-formed UTF-8 sequence of two or more bytes is kept as it is (a
// name's "ü"), every other byte is read as 1252 (a German text's "ü").
std::string MessageToUtf8(std::string_view bytes);

// Finds a file named in a source (IMPORT, #INCLUDE): '\' separates elements
// like '/', and every element is matched case-insensitively when the exact
// name does not exist. Relative names are taken against `base`.
std::optional<std::filesystem::path> ResolvePathNoCase(std::string_view name,
                                                       const std::filesystem::path& base = {});

// _gcvt of the old run time: `digits` significant digits; fixed notation when
// the decimal exponent lies in [-1, digits-1], else d.ddde+XXX; trailing zeros
// are removed but the decimal point stays ("6.", "0.25", "1.e+010").
// Infinity is "1.#INF", NaN "-1.#IND" (test with std::isnan, not the text).
std::string FormatGcvt(double value, int digits);

// printf("%.*g") of the old run time: three exponent digits ("1e+008").
std::string FormatPrintfG(double value, int precision);

// strtoul/strtol on a 32-bit long: leading blanks, optional sign, base 0
// (0x.., 0.., decimal) or 2..36; saturating at 0xFFFFFFFF, INT32_MAX and
// INT32_MIN. `end` receives the number of characters used (0 when none).
uint32_t StrToUL32(std::string_view text, int base, size_t* end = nullptr);
int32_t StrToL32(std::string_view text, int base, size_t* end = nullptr);
// atoi of the old run time (decimal, saturating like strtol).
int32_t Atoi32(std::string_view text);
// strtod in the C locale, whatever the process locale is.
double StrToDouble(std::string_view text, size_t* end = nullptr);

// 32-bit two's complement arithmetic, wrapping as the target does.
inline int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t WrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline int32_t WrapNeg(int32_t a) {
    return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}
// Division truncating toward zero; INT32_MIN / -1 wraps to INT32_MIN.
// The caller rejects a zero divisor before.
int32_t WrapDiv(int32_t a, int32_t b);
int32_t WrapMod(int32_t a, int32_t b);

// Lower-case hexadecimal digits without prefix (255 -> "ff").
std::string HexDigits(uint32_t value);
// The same with a leading "0", as generated code writes numbers
// (255 -> "0ff", 0 -> "00").
std::string HexZero(uint32_t value);

} // namespace port
