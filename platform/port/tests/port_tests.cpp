/*
 * Checks the port library's text conversions, number formatting and parsing, wrapping arithmetic,
 * path lookup and file handling, mostly by running tables of inputs against exact expected
 * results. Each file test works in a TempDir, whose destructor removes the folder. Since the
 * folder's name depends only on the process id, tests of one process reuse one path and must run
 * one after another. Some tests change process-wide state, namely the locale, the current folder,
 * the file-size limit or a signal's handling, and put it back for the tests that follow.
 */
#include "foreign_files.h"
#include "le_words.h"
#include "port.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(Port, UpperCaseIsAsciiOnly) {
    // 0xE4 is a-umlaut in Windows-1252 and must not be touched.
    EXPECT_EQ(port::ToUpperAscii("par_1 = x\xe4z"), "PAR_1 = X\xe4Z");
    EXPECT_TRUE(port::EqualsNoCaseAscii("Test.Bas", "TEST.BAS"));
    // These two bytes are the small and capital form of one letter in Windows-1252; they must
    // still differ, because folding covers a to z only.
    EXPECT_FALSE(port::EqualsNoCaseAscii("\xe4", "\xc4"));
}

TEST(Port, Cp1252RoundTrip) {
    std::string bytes = "Me\xdftechnik \x80 \xe4\xf6\xfc";
    std::string utf8 = port::Cp1252ToUtf8(bytes);
    // Bytes above 0x7F grow by different amounts: 0xDF, 0xE4, 0xF6 and 0xFC take two bytes each,
    // 0x80 is the euro sign and takes three.
    EXPECT_EQ(utf8, "Me\xc3\x9ftechnik \xe2\x82\xac \xc3\xa4\xc3\xb6\xc3\xbc");
    EXPECT_EQ(port::Utf8ToCp1252(utf8), bytes);
    EXPECT_EQ(port::Utf8ToCp1252("\xe2\x98\x83"), "?"); // snowman has no 1252 byte
    EXPECT_EQ(port::Utf8ToCp1252("a\xc3"), "a?");       // truncated sequence
}

// A message holds 1252 text and the file system's names side by side.
TEST(Port, MessageToUtf8KeepsUtf8NamesAndReads1252Text) {
    // Valid UTF-8 must come back unchanged; what strict UTF-8 forbids is read byte by byte as
    // 1252. So ED A0 80, a surrogate, turns into three characters: C3 AD, C2 A0 and E2 82 AC. The
    // first literal is split after \x9f because a following "e" would otherwise be taken into the
    // hex escape.
    const struct {
        const char* bytes;
        const char* utf8;
    } cases[] = {
        {"Make Bin File : Gr\xc3\xbc\xc3\x9f"
         "e \xe2\x82\xac/\xe4\xb8\xad.bas",
         "Make Bin File : Gr\xc3\xbc\xc3\x9f"
         "e \xe2\x82\xac/\xe4\xb8\xad.bas"},
        {"Datei f\xfcr \x80 \xdf", "Datei f\xc3\xbcr \xe2\x82\xac \xc3\x9f"},
        {"\xc0\xaf \xc3", "\xc3\x80\xc2\xaf \xc3\x83"},                   // overlong, cut off
        {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac"},                 // a surrogate
        {"\xf4\x90\x80\x80", "\xc3\xb4\xc2\x90\xe2\x82\xac\xe2\x82\xac"}, // past U+10FFFF
        {"\xf0\x9f\x98\x80 a", "\xf0\x9f\x98\x80 a"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(port::MessageToUtf8(k.bytes), k.utf8) << k.bytes;
}

// The second column limits the significant digits. 12345678 uses up all eight and gets no point,
// whereas 6 leaves room and ends in one, "6.". A number that needs more digits before the point
// than allowed goes to exponent form: 1000 with three digits is "1.e+003", while 100 still fits.
// 0.1 with 50 digits stops after 17, which shows that a larger request is capped.
TEST(Port, GcvtTable) {
    struct Case {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {6.0, 8, "6."},
        {0.25, 8, "0.25"},
        {1.0, 8, "1."},
        {-2.5, 8, "-2.5"},
        {0.0, 8, "0."},
        {1e10, 8, "1.e+010"},
        {1e10, 90, "10000000000."},
        {0.001, 8, "1.e-003"},
        {0.05, 7, "5.e-002"},
        {12345678.0, 8, "12345678"},
        {123456789.0, 8, "1.2345679e+008"},
        {0.1, 50, "0.10000000000000001"},
        {100.0, 3, "100"},
        {1000.0, 3, "1.e+003"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(port::FormatGcvt(c.value, c.digits), c.text) << c.value;
    // Infinity has a text of its own, not the "inf" that the C library prints.
    EXPECT_EQ(port::FormatGcvt(std::numeric_limits<double>::infinity(), 8), "1.#INF");
    // Any long text must read back as the same double.
    double third = 1.0 / 3.0;
    // Seventeen significant digits are enough to tell any two doubles apart, so an exact
    // comparison is right here, not one with a tolerance.
    EXPECT_EQ(port::StrToDouble(port::FormatGcvt(third, 90)), third);
}

// The choice between the two forms is that of %g with precision 6: 1e8 has exponent 8, not below
// 6, and 0.00001 has exponent -5, below -4, so both take an exponent; 0.0001 with -4 stays plain.
// Only the exponent's width differs from the usual two digits, and unlike FormatGcvt a whole
// number gets no trailing point.
TEST(Port, PrintfGHasThreeExponentDigits) {
    EXPECT_EQ(port::FormatPrintfG(100000000.0, 6), "1e+008");
    EXPECT_EQ(port::FormatPrintfG(0.00001, 6), "1e-005");
    EXPECT_EQ(port::FormatPrintfG(7.0, 6), "7");
    EXPECT_EQ(port::FormatPrintfG(0.0001, 6), "0.0001");
}

// Each text is read both as unsigned and as signed 32-bit number. Too large a value sticks at the
// type's limit, yet all its digits still count as used: "1FFFFFFFF" gives 0xFFFFFFFF and 9.
TEST(Port, IntegerParsingSaturatesAs32BitLong) {
    struct Case {
        const char* text;
        int base;
        // A minus sign wraps the unsigned result: -12 becomes 2^32 - 12 = 0xFFFFFFF4, and
        // -2147483649 becomes 0x7FFFFFFF.
        uint32_t ul;
        int32_t l;
        // Characters consumed, leading blanks and sign included: "  -12xyz" uses 2 + 3 = 5. Zero
        // means that no number was found.
        size_t used;
    } cases[] = {
        {"0FF", 16, 255u, 255, 3},
        {"FFFFFFFF", 16, 0xFFFFFFFFu, INT32_MAX, 8},
        {"1FFFFFFFF", 16, 0xFFFFFFFFu, INT32_MAX, 9},
        {"  -12xyz", 10, 0xFFFFFFF4u, -12, 5},
        {"-2147483649", 10, 0x7FFFFFFFu, INT32_MIN, 11},
        {"0x10", 0, 16u, 16, 4},
        {"010", 0, 8u, 8, 3},
        {"zz", 10, 0u, 0, 0},
        {"", 16, 0u, 0, 0},
        // Plain decimal digits, up to nine of them and more, and digits
        // followed by others.
        {"007", 10, 7u, 7, 3},
        {"999999999", 10, 999999999u, 999999999, 9},
        {"2147483648", 10, 0x80000000u, INT32_MAX, 10},
        {"12a", 10, 12u, 12, 2},
        {"1 ", 10, 1u, 1, 1},
    };
    for (const Case& c : cases) {
        // No row expects 99, so a call that leaves the count unwritten is caught.
        size_t used = 99;
        EXPECT_EQ(port::StrToUL32(c.text, c.base, &used), c.ul) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
        used = 99;
        EXPECT_EQ(port::StrToL32(c.text, c.base, &used), c.l) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
    }
    EXPECT_EQ(port::Atoi32("99999999999"), INT32_MAX);
}

TEST(Port, DoubleParsingIgnoresLocaleAndOddForms) {
    // German writes a decimal comma, so a parser that followed the locale would stop after the 1
    // of "1.5". If the locale is not installed, setlocale changes nothing and the checks still
    // hold.
    setlocale(LC_ALL, "de_DE.UTF-8"); // may not exist; the parser must not care
    size_t used = 0;
    EXPECT_EQ(port::StrToDouble("1.5", &used), 1.5);
    EXPECT_EQ(used, 3u);
    EXPECT_EQ(port::StrToDouble("2.5E3x", &used), 2500.0);
    EXPECT_EQ(used, 5u);
    // D is taken as an exponent letter just like E, so 1D2 is 1 * 10^2.
    EXPECT_EQ(port::StrToDouble("1D2", &used), 100.0);
    // An exponent letter without digits does not belong to the number: the value is 1 and only one
    // character is used.
    EXPECT_EQ(port::StrToDouble("1E", &used), 1.0);
    EXPECT_EQ(used, 1u);
    // Words such as "inf" are no numbers here, although strtod accepts them.
    EXPECT_EQ(port::StrToDouble("inf", &used), 0.0);
    EXPECT_EQ(used, 0u);
    // Hexadecimal is not read either: the number ends at the x, which leaves the single digit 0.
    EXPECT_EQ(port::StrToDouble("0x10", &used), 0.0);
    EXPECT_EQ(used, 1u);
    // Whole numbers, short and long, read as strtod reads them.
    for (const char* whole :
         {" +42x", "-0", "007", "999999999999999", "-2147483648", "1234567890123456789"}) {
        char* strtodEnd = nullptr;
        // strtod may serve as the reference despite the changed locale, because none of these
        // texts holds a decimal point. The last one exceeds 2^53, so it also checks that rounding
        // agrees.
        const double expected = std::strtod(whole, &strtodEnd);
        const double got = port::StrToDouble(whole, &used);
        EXPECT_EQ(got, expected) << whole;
        // -0.0 and 0.0 compare equal, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(got), std::signbit(expected)) << whole;
        EXPECT_EQ(used, static_cast<size_t>(strtodEnd - whole)) << whole;
    }
    // "C" is the locale a program starts in; later tests must not inherit the German one.
    setlocale(LC_ALL, "C");
}

// Results keep the low 32 bits: 0x10000 * 0x10000 is 2^32, which leaves 0. INT32_MIN / -1 would be
// 2^31, which does not fit and is undefined in plain C++, so division and remainder need results
// of their own for it. Ordinary division cuts toward zero, -7 / 2 = -3.
TEST(Port, WrappingArithmetic) {
    EXPECT_EQ(port::WrapAdd(INT32_MAX, 1), INT32_MIN);
    EXPECT_EQ(port::WrapMul(0x10000, 0x10000), 0);
    EXPECT_EQ(port::WrapDiv(INT32_MIN, -1), INT32_MIN);
    EXPECT_EQ(port::WrapMod(INT32_MIN, -1), 0);
    EXPECT_EQ(port::WrapDiv(-7, 2), -3);
    // HexZero puts a single 0 in front of the digits and does not pad to a width: 0 gives "00",
    // and a full eight-digit number gives nine characters.
    EXPECT_EQ(port::HexZero(255), "0ff");
    EXPECT_EQ(port::HexZero(0x80000000u), "080000000");
    EXPECT_EQ(port::HexZero(0), "00");
    EXPECT_EQ(port::HexDigits(0), "0");
    EXPECT_EQ(port::HexDigits(0xFFFFFFFFu), "ffffffff");
}

TEST(Port, ResolvesSourceNamesCaseInsensitively) {
    // The process id keeps runs that go on at the same time out of each other's folders.
    fs::path dir = fs::temp_directory_path() / ("tarvo_port_" + std::to_string(::getpid()));
    fs::create_directories(dir / "Lib" / "Sub");
    port::WriteFileBytes(dir / "Lib" / "Sub" / "double.li9", "x");
    // Backslashes separate folders as slashes do, and each part of the name may differ in case
    // from the one on disk.
    auto hit = port::ResolvePathNoCase("LIB\\SUB\\DOUBLE.LI9", dir);
    ASSERT_TRUE(hit.has_value());
    // The result carries the spelling found on disk, not the one asked for.
    EXPECT_EQ(hit->filename(), "double.li9");
    auto absolute = port::ResolvePathNoCase((dir / "LIB/sub/Double.LI9").string());
    ASSERT_TRUE(absolute.has_value());
    EXPECT_FALSE(port::ResolvePathNoCase("LIB\\NONE.LI9", dir).has_value());
    // Relative names stay relative: messages show them as the user wrote them.
    fs::path previous = fs::current_path();
    // Without a base folder, a relative name is looked up from the current folder. That folder
    // belongs to the whole process, so it is put back below, before the directory is removed.
    fs::current_path(dir);
    EXPECT_EQ(port::ResolvePathNoCase("lib/SUB/double.li9")->string(), "Lib/Sub/double.li9");
    EXPECT_EQ(port::ResolvePathNoCase("Lib/Sub/double.li9")->string(), "Lib/Sub/double.li9");
    fs::current_path(previous);
    std::string bytes;
    EXPECT_TRUE(port::ReadFileBytes(*hit, bytes));
    EXPECT_EQ(bytes, "x");
    EXPECT_FALSE(port::ReadFileBytes(dir / "missing", bytes));
    // A folder exists and may be opened for reading on POSIX, but it must not pass as a file.
    EXPECT_FALSE(port::ReadFileBytes(dir, bytes));
    fs::remove_all(dir);
}

namespace {

// An empty folder for one test, removed with all its content when the test leaves its scope, also
// by a failed ASSERT. Several tests count the entries in it, so a leftover from an earlier one
// would upset them.
struct TempDir {
    fs::path path = fs::temp_directory_path() / ("tarvo_port_files_" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() {
        std::error_code ec;
        // With an error code the call reports failure without throwing; an exception leaving a
        // destructor would end the process.
        fs::remove_all(path, ec);
    }
};

} // namespace

// Pipes, folders and devices are refused by their kind and big files by their size, through each
// of the reading functions. Opening a pipe for reading normally blocks until a writer comes, so a
// wrong order of checks would show up as a hanging test.
TEST(PortFiles, ReadsOnlyRegularFilesOfASaneSize) {
    TempDir dir;
    const fs::path pipe = dir.path / "pipe.bas", sparse = dir.path / "huge.bas", small = dir.path / "s.bas";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A sparse file far beyond memory: refused by its size, not by an allocation.
    {
        int fd = ::open(sparse.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        // Sets the length to 64 GB without writing data. The cast comes before the shift because
        // 64 << 30 does not fit an int.
        ASSERT_EQ(::ftruncate(fd, off_t(64) << 30), 0);
        ::close(fd);
    }
    ASSERT_TRUE(port::WriteFileBytes(small, "0123456789"));
    struct Case {
        fs::path file;
        // The limit is inclusive: the ten-byte file is too large for 9 and accepted with 10.
        size_t limit;
        port::FileError error;
    } cases[] = {
        {pipe, port::kMaxSourceBytes, port::FileError::NotRegular}, // must not wait for a writer
        {dir.path, port::kMaxSourceBytes, port::FileError::NotRegular},
        {"/dev/zero", port::kMaxSourceBytes, port::FileError::NotRegular},
        {sparse, port::kMaxSourceBytes, port::FileError::TooLarge},
        {small, 9, port::FileError::TooLarge},
        {small, 10, port::FileError::None},
        {dir.path / "missing", 10, port::FileError::NotFound},
    };
    for (const Case& c : cases) {
        // Old content in the buffer shows that a failed read empties it, so a caller cannot
        // mistake earlier bytes for the file's.
        std::string bytes = "stale";
        EXPECT_EQ(port::ReadFile(c.file, bytes, c.limit), c.error) << c.file;
        EXPECT_EQ(bytes, c.error == port::FileError::None ? "0123456789" : "") << c.file;
    }
    std::string bytes;
    EXPECT_FALSE(port::ReadFileBytes(sparse, bytes));
    EXPECT_FALSE(port::ReadFileBytes(pipe, bytes));
    // Reading a head is bounded by the count, not by the file's size, so even the huge file works.
    // Asking for 80 bytes of a ten-byte file gives just the ten.
    EXPECT_TRUE(port::ReadFileHead(sparse, 4, bytes));
    EXPECT_EQ(bytes, std::string(4, '\0'));
    EXPECT_TRUE(port::ReadFileHead(small, 80, bytes));
    EXPECT_EQ(bytes, "0123456789");
    EXPECT_FALSE(port::ReadFileHead(pipe, 80, bytes));
    EXPECT_EQ(port::OpenRegularFile(pipe), nullptr);
    EXPECT_EQ(port::OpenRegularFile(dir.path), nullptr);
    std::FILE* file = port::OpenRegularFile(small);
    ASSERT_NE(file, nullptr);
    // Four zeroed bytes for a read of three keep the terminator that the string comparison needs.
    char head[4] = {};
    EXPECT_EQ(std::fread(head, 1, 3, file), 3u);
    EXPECT_STREQ(head, "012");
    std::fclose(file);
    EXPECT_EQ(port::FileErrorText(port::FileError::TooLarge, port::kMaxSourceBytes), "larger than 64 MB");
    // Writing refuses a pipe instead of waiting for a reader.
    EXPECT_FALSE(port::WriteFileBytes(pipe, "x"));
    EXPECT_FALSE(port::ReplaceFileBytes(pipe, "x"));
    // The refused writes must also leave the pipe itself in place; a replace by rename could have
    // put a regular file there.
    EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
}

TEST(PortFiles, LinesAreBoundedAndWhatIsNoFileIsNamed) {
    TempDir dir;
    const fs::path text = dir.path / "t.txt", pipe = dir.path / "p";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The last line ends in a CR without LF, which must be dropped as well, so that "last" fits
    // the limit of four.
    ASSERT_TRUE(port::WriteFileBytes(text, "a\r\n\nbcd\nxyzw\r\n" + std::string(6, 'q') + "\nlast\r"));
    port::FileError error = port::FileError::None;
    std::FILE* file = port::OpenRegularFile(text, &error);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(error, port::FileError::None);
    // A line of exactly the limit is taken, its CR LF is no part of it; one
    // byte more is not.
    struct Step {
        // The six q's exceed the limit of 4. ReadLine then hands over five bytes, one more than
        // the limit, and the remaining "q" comes as a line of its own on the next call.
        port::LineRead got;
        const char* line;
    } steps[] = {{port::LineRead::Line, "a"},
                 {port::LineRead::Line, ""},
                 {port::LineRead::Line, "bcd"},
                 {port::LineRead::Line, "xyzw"},
                 {port::LineRead::TooLong, "qqqqq"}};
    std::string line;
    for (const Step& step : steps) {
        EXPECT_EQ(port::ReadLine(file, line, 4), step.got) << step.line;
        EXPECT_EQ(line, step.line);
    }
    EXPECT_EQ(port::ReadLine(file, line, 4), port::LineRead::Line); // the rest of the long line
    EXPECT_EQ(port::ReadLine(file, line, 4), port::LineRead::Line);
    EXPECT_EQ(line, "last");
    // The end is reported by a result of its own, since an empty line is a valid line, as the
    // second step shows.
    EXPECT_EQ(port::ReadLine(file, line, 4), port::LineRead::End);
    std::fclose(file);

    // Refused at once, with the reason, and named for a message.
    for (const fs::path& none : {pipe, dir.path, fs::path("/dev/zero")}) {
        // The same error variable serves all calls, so each refusal must set it anew.
        EXPECT_EQ(port::OpenRegularFile(none, &error), nullptr) << none;
        EXPECT_EQ(error, port::FileError::NotRegular) << none;
    }
    EXPECT_EQ(port::OpenRegularFile(dir.path / "missing", &error), nullptr);
    // A missing file is told apart from one of the wrong kind, so that a message can give the
    // right reason.
    EXPECT_EQ(error, port::FileError::NotFound);
    EXPECT_EQ(port::KindOfFile(pipe), port::FileKind::NamedPipe);
    EXPECT_EQ(port::KindOfFile(dir.path), port::FileKind::Folder);
    EXPECT_EQ(port::KindOfFile("/dev/null"), port::FileKind::Device);
    EXPECT_EQ(port::KindOfFile(text), port::FileKind::Regular);
    EXPECT_EQ(port::KindOfFile(dir.path / "missing"), port::FileKind::Missing);
}

TEST(PortFiles, ReplaceKeepsTheOldFileWhenTheWriteFails) {
    TempDir dir;
    const fs::path file = dir.path / "prog.bas";
    const std::string old(4000, 'o');
    ASSERT_TRUE(port::WriteFileBytes(file, old));
    // Set explicitly, so that the later check of the permissions does not depend on the umask.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);

    // A file-size limit stands in for a full disk: the write stops after 1000 bytes.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process. With the signal ignored, a write past the
    // limit fails with an error that the code under test can handle.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered; a process without privileges could not raise the hard one
    // again.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string why;
    const bool replaced = port::ReplaceFileBytes(file, std::string(5000, 'n'), &why);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and signal handling go back before the first check, because both hold for the whole
    // process and would also hit test output written to a file.
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(replaced);
    // The reason has to name the file the caller asked for, not just a temporary.
    EXPECT_NE(why.find("prog.bas"), std::string::npos) << why;
    std::string bytes;
    ASSERT_TRUE(port::ReadFileBytes(file, bytes));
    EXPECT_EQ(bytes, old);
    // One entry means that only prog.bas is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1); // no temp left

    // A good replace keeps the permission bits and writes through a link.
    const fs::path link = dir.path / "link.bas";
    fs::create_symlink(file, link);
    // Without a LinkMode the link is followed: it stays a link, and its target gets the new bytes.
    ASSERT_TRUE(port::ReplaceFileBytes(link, "new", &why)) << why;
    EXPECT_TRUE(fs::is_symlink(link));
    ASSERT_TRUE(port::ReadFileBytes(file, bytes));
    EXPECT_EQ(bytes, "new");
    // These three bits are the 0640 set above, so the new content did not bring default
    // permissions with it.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A target that does not exist yet is simply created.
    ASSERT_TRUE(port::ReplaceFileBytes(dir.path / "fresh.bas", "f"));
    ASSERT_TRUE(port::ReadFileBytes(dir.path / "fresh.bas", bytes));
    EXPECT_EQ(bytes, "f");
}

TEST(PortFiles, ReplaceNeverLeavesAFileShorterThanItsOldAndNewContent) {
    TempDir dir;
    const fs::path file = dir.path / "big.bas";
    // The sizes fit the faults: room for 4096 bytes covers the old length but not the 5000 new
    // bytes, so a replace that ran out of space halfway would be noticed.
    const std::string old(4096, 'o'), fresh(5000, 'n');
    struct Case {
        const char* what;
        // As the labels say, the number is the room left on the disk in bytes, with -1 for enough,
        // and the flag tells whether the folder refuses new files. With the flag set there can be
        // no temporary, so the file itself has to be written, and a lack of room must still leave
        // the old content whole.
        port::WriteFault fault;
        bool replaced;
    } cases[] = {
        {"full disk", {0, false}, false},
        {"disk full after 4 KB", {4096, false}, false},
        {"folder takes no new file, full disk", {0, true}, false},
        {"folder takes no new file, room for part", {4096, true}, false},
        {"folder takes no new file, room enough", {-1, true}, true},
    };
    for (const Case& c : cases) {
        // Each case starts again from the old content, whatever the case before did.
        ASSERT_TRUE(port::WriteFileBytes(file, old));
        std::string why;
        bool replaced;
        {
            // The fault lasts only for this block, so that the checks and the next case's
            // preparation run without it.
            port::ScopedWriteFault fault(c.fault);
            replaced = port::ReplaceFileBytes(file, fresh, &why);
        }
        EXPECT_EQ(replaced, c.replaced) << c.what;
        std::string bytes;
        ASSERT_TRUE(port::ReadFileBytes(file, bytes));
        // The file holds exactly the old or exactly the new bytes, in step with the returned
        // result.
        EXPECT_EQ(bytes, c.replaced ? fresh : old) << c.what;
        if (!c.replaced) {
            EXPECT_NE(why.find(file.string()), std::string::npos) << c.what << ": " << why;
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1) << c.what;
    }
}

TEST(PortFiles, ReplaceRefusesAFolderAndCanReplaceALinkItself) {
    TempDir dir;
    std::string why;
    fs::create_directory(dir.path / "x.ERR");
    EXPECT_FALSE(port::ReplaceFileBytes(dir.path / "x.ERR", "e", &why));
    // The reason says what stands at the name, not only that the write failed.
    EXPECT_NE(why.find("x.ERR: it is a folder"), std::string::npos) << why;
    EXPECT_TRUE(fs::is_directory(dir.path / "x.ERR"));

    const fs::path victim = dir.path / "victim", link = dir.path / "ORVEL.opt";
    ASSERT_TRUE(port::WriteFileBytes(victim, "keep"));
    fs::create_symlink(victim, link);
    // LinkMode::Replace puts a regular file in the link's own place. The file it pointed to must
    // keep its content, which the next reads check.
    ASSERT_TRUE(port::ReplaceFileBytes(link, "listing", &why, port::LinkMode::Replace)) << why;
    EXPECT_FALSE(fs::is_symlink(link));
    std::string bytes;
    ASSERT_TRUE(port::ReadFileBytes(victim, bytes));
    EXPECT_EQ(bytes, "keep");
    ASSERT_TRUE(port::ReadFileBytes(link, bytes));
    EXPECT_EQ(bytes, "listing");

    // A copy replaces its target whole or not at all.
    ASSERT_TRUE(port::WriteFileBytes(victim, std::string(9000, 'v')));
    {
        // The copy is 9000 bytes long and breaks off after 4096, so the target must still hold
        // "listing".
        port::ScopedWriteFault fault({4096, false});
        EXPECT_FALSE(port::ReplaceFileWithCopy(victim, link, &why));
    }
    EXPECT_NE(why.find("ORVEL.opt"), std::string::npos) << why;
    ASSERT_TRUE(port::ReadFileBytes(link, bytes));
    EXPECT_EQ(bytes, "listing");
    ASSERT_TRUE(port::ReplaceFileWithCopy(victim, link, &why)) << why;
    ASSERT_TRUE(port::ReadFileBytes(link, bytes));
    EXPECT_EQ(bytes, std::string(9000, 'v'));
}

// A device, a pipe or a folder at a name a program owns is never removed
// nor replaced, whichever way the program goes at it; a link goes itself,
// never its target.
TEST(PortFiles, NothingButARegularFileOrALinkIsRemovedOrReplaced) {
    using namespace port::testing;
    TempDir dir;
    const fs::path name = dir.path / "x.ERR", written = dir.path / "written";
    for (const Foreign kind : ForeignKinds()) {
        SCOPED_TRACE(ForeignName(kind));
        // Of the foreign kinds only the link may be removed or replaced, so the expected results
        // below turn on this flag.
        const bool link = kind == Foreign::LinkToDevice;
        std::string why;
        ASSERT_TRUE(MakeForeign(kind, name));
        EXPECT_EQ(port::RemoveOwnFile(name, &why),
                  link ? port::RemoveResult::Removed : port::RemoveResult::Kept);
        // The check is expected to hold for the link too, although the link has just been removed;
        // there it is the device behind it that must remain.
        EXPECT_TRUE(ForeignStands(kind, name));
        if (!link) {
            EXPECT_EQ(why, "cannot remove " + name.string() + ": it is " + ForeignName(kind));
        }

        // Set up anew before each attempt, because for a link the attempt before has removed or
        // replaced it.
        ASSERT_TRUE(MakeForeign(kind, name));
        ASSERT_TRUE(port::WriteFileBytes(written, "image"));
        EXPECT_EQ(port::RenameOverOwnFile(written, name, &why), link) << why;
        EXPECT_TRUE(ForeignStands(kind, name));
        if (!link) {
            EXPECT_EQ(why, "cannot write " + name.string() + ": it is " + ForeignName(kind));
        }

        for (const port::LinkMode mode : {port::LinkMode::Follow, port::LinkMode::Replace}) {
            ASSERT_TRUE(MakeForeign(kind, name));
            const bool replaced = port::ReplaceFileBytes(name, "listing", &why, mode);
            // A link to a device succeeds only when the link itself is to be replaced. Followed,
            // it leads to the device, which is refused like the other kinds.
            EXPECT_EQ(replaced, link && mode == port::LinkMode::Replace) << why;
            EXPECT_TRUE(ForeignStands(kind, name));
        }
    }
    // What is the program's own goes: a regular file, a dangling link.
    fs::remove_all(name);
    ASSERT_TRUE(port::WriteFileBytes(name, "old"));
    EXPECT_EQ(port::RemoveOwnFile(name), port::RemoveResult::Removed);
    // Removing what is already gone has its own result, so a caller can tell it from a refusal.
    EXPECT_EQ(port::RemoveOwnFile(name), port::RemoveResult::Missing);
    fs::create_symlink(dir.path / "nowhere", name);
    EXPECT_EQ(port::RemoveOwnFile(name), port::RemoveResult::Removed);
    // is_symlink looks at the link itself; an existence check would follow it to the missing
    // target and be false even if the link were still there.
    EXPECT_FALSE(fs::is_symlink(name));
    ASSERT_TRUE(port::WriteFileBytes(written, "image"));
    EXPECT_TRUE(port::RenameOverOwnFile(written, name));
    ASSERT_TRUE(port::WriteFileBytes(written, "again"));
    // The first rename went to a free name, this one goes over an existing regular file.
    EXPECT_TRUE(port::RenameOverOwnFile(written, name));
    std::string bytes;
    ASSERT_TRUE(port::ReadFileBytes(name, bytes));
    EXPECT_EQ(bytes, "again");
}

// A stale temporary goes whenever it is found; it counts as news only when
// it is newer than its file (a save cut off after the file's last change).
TEST(PortFiles, StaleTemporariesSayWhetherOneWasNewerThanTheFile) {
    TempDir dir;
    // The temporary's name is a dot, the file's name, another dot and six letters or digits.
    const fs::path file = dir.path / "x.bas", temp = dir.path / ".x.bas.Qw3rT9";
    ASSERT_TRUE(port::WriteFileBytes(file, "source"));
    for (const int age : {-60, 60}) {
        ASSERT_TRUE(port::WriteFileBytes(temp, "half"));
        // The age is set relative to the file's own time, not to the clock, so the outcome does
        // not depend on how fast the test runs.
        fs::last_write_time(temp, fs::last_write_time(file) + std::chrono::seconds(age));
        const port::StaleTemporaries found = port::RemoveStaleTemporaries(file);
        EXPECT_EQ(found.removed, 1) << age;
        // Both temporaries are removed, but only the one 60 seconds younger than the file is
        // reported as newer.
        EXPECT_EQ(found.newerThanFile, age > 0) << age;
        EXPECT_FALSE(fs::exists(temp));
    }
    EXPECT_EQ(port::RemoveStaleTemporaries(file).removed, 0);
}

// Every name that fits has a temporary that fits (".NAME.XXXXXX" is 8
// longer: a long name's is cut); a name past the limit is refused as such.
TEST(PortFiles, NamesUpToTheLimitAreWrittenAndLongerOnesSaySo) {
    TempDir dir;
    // With a limit of 255 bytes and 8 added, 247 is the longest name that goes in uncut. 240 gives
    // a temporary of 248; 248 would give 256 and is cut to 247, and so is 255.
    for (const size_t length : {size_t(240), size_t(248), size_t(255)}) {
        const fs::path file = dir.path / std::string(length, 'n');
        std::string why;
        EXPECT_TRUE(port::ReplaceFileBytes(file, "one", &why)) << length << " " << why;
        // A dead writer's temporary of that name goes with the next write.
        const fs::path stale = dir.path / ("." + std::string(std::min(length, size_t(247)), 'n') + ".Ab3dE9");
        ASSERT_TRUE(port::WriteFileBytes(stale, "half"));
        EXPECT_TRUE(port::ReplaceFileBytes(file, "two", &why)) << length << " " << why;
        // Cleaning up has to cut the name exactly as the writer does, or the leftovers of long
        // names would never be found.
        EXPECT_FALSE(fs::exists(stale)) << length;
        std::string bytes;
        ASSERT_TRUE(port::ReadFileBytes(file, bytes));
        EXPECT_EQ(bytes, "two");
        fs::remove(file);
    }
    const fs::path tooLong = dir.path / std::string(256, 'n');
    std::string why;
    EXPECT_TRUE(port::FileNameTooLong(tooLong));
    EXPECT_FALSE(port::FileNameTooLong(dir.path / std::string(255, 'n')));
    EXPECT_FALSE(port::ReplaceFileBytes(tooLong, "x", &why));
    EXPECT_EQ(why, "cannot write " + tooLong.string() + ": file name too long");
    // A name too long to exist counts as missing, not as an error.
    EXPECT_EQ(port::RemoveOwnFile(tooLong), port::RemoveResult::Missing);
}

// A writer killed during its write leaves its temporary (".NAME.XXXXXX");
// the next write of that name removes it, but never one that a living writer
// holds (locked), nor a file of another name or kind.
TEST(PortFiles, ADeadWritersTemporaryGoesAtTheNextWrite) {
    TempDir dir;
    const fs::path file = dir.path / "x.LIT", victim = dir.path / "victim";
    ASSERT_TRUE(port::WriteFileBytes(victim, "keep"));
    ASSERT_TRUE(port::WriteFileBytes(dir.path / ".x.LIT.Ab3dE9", "half a library"));
    const fs::path living = dir.path / ".x.LIT.Zz81Qq";
    ASSERT_TRUE(port::WriteFileBytes(living, "being written"));
    const int held = ::open(living.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // The lock belongs to this open descriptor, so an attempt through another one fails even
    // within the same process. LOCK_NB makes the call fail instead of waiting.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    // Each name misses the pattern in one way: three characters instead of six, one character too
    // many, another file's name, no leading dot, and a hyphen among the six.
    const char* const others[] = {".x.LIT.tmp", ".x.LIT.Ab3dE9~", ".y.LIT.Ab3dE9", "x.LIT.Ab3dE9",
                                  ".x.LIT.Ab-dE9"};
    for (const char* name : others)
        ASSERT_TRUE(port::WriteFileBytes(dir.path / name, name));
    // The names of this link and of the folder below fit the pattern, so only their kind keeps
    // them from being removed.
    fs::create_symlink(victim, dir.path / ".x.LIT.Lk0000");
    fs::create_directory(dir.path / ".x.LIT.Dir000");

    std::string why;
    ASSERT_TRUE(port::ReplaceFileBytes(file, "library", &why, port::LinkMode::Replace)) << why;
    EXPECT_FALSE(fs::exists(dir.path / ".x.LIT.Ab3dE9"));
    EXPECT_TRUE(fs::exists(living));
    for (const char* name : others)
        EXPECT_TRUE(fs::exists(dir.path / name)) << name;
    EXPECT_TRUE(fs::is_symlink(dir.path / ".x.LIT.Lk0000"));
    EXPECT_TRUE(fs::is_directory(dir.path / ".x.LIT.Dir000"));
    std::string bytes;
    ASSERT_TRUE(port::ReadFileBytes(victim, bytes));
    EXPECT_EQ(bytes, "keep");
    ::close(held);
    // Its writer gone, the next write takes that one too.
    ASSERT_TRUE(port::ReplaceFileBytes(file, "library 2", &why, port::LinkMode::Replace)) << why;
    // Closing the descriptor released the lock, which makes this temporary look like one of a dead
    // writer.
    EXPECT_FALSE(fs::exists(living));
    ASSERT_TRUE(port::ReadFileBytes(file, bytes));
    EXPECT_EQ(bytes, "library 2");
}

TEST(PortFiles, TwoWritersOfOneNameNeverMixTheirBytes) {
    TempDir dir;
    const fs::path file = dir.path / "x.BIN";
    // Different letters and different lengths, so that mixed content and a file cut short both
    // show.
    const std::string a(20000, 'a'), b(30000, 'b');
    auto writer = [&](const std::string& bytes) {
        for (int i = 0; i < 100; ++i)
            EXPECT_TRUE(port::ReplaceFileBytes(file, bytes, nullptr, port::LinkMode::Replace));
    };
    std::thread first(writer, a), second(writer, b);
    std::string seen;
    // Reads go on while the writers run. A failed read is passed over, since the file may not
    // exist before the first replace.
    for (int i = 0; i < 100; ++i)
        if (port::ReadFileBytes(file, seen)) {
            EXPECT_TRUE(seen == a || seen == b) << seen.size();
        }
    first.join();
    second.join();
    ASSERT_TRUE(port::ReadFileBytes(file, seen));
    // Which writer comes last is left open; only a whole content counts.
    EXPECT_TRUE(seen == a || seen == b);
    // Neither writer leaves a temporary behind, and since every replace above succeeded, neither
    // removed the other's while it was in use.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

// The images and USB blocks keep the low 32 bits, lowest byte first, whatever
// the value's type and sign.
TEST(Port, LittleEndianWordsKeepTheLow32Bits) {
    struct Row {
        int64_t value;
        std::string bytes;
    };
    // The third value needs 33 bits: 0x180000001 loses its top bit and leaves 0x80000001, stored
    // as 01 00 00 80. The strings are given a length because a zero byte would otherwise end them.
    const Row rows[] = {
        {0x12345678, std::string("\x78\x56\x34\x12", 4)},
        {-2, std::string("\xfe\xff\xff\xff", 4)},
        {0x1'8000'0001, std::string("\x01\x00\x00\x80", 4)},
    };
    for (const Row& row : rows) {
        // Starting with one character shows that the word is appended and does not replace what is
        // there.
        std::string text = "A";
        port::AppendLE32(text, row.value);
        EXPECT_EQ(text, "A" + row.bytes) << row.value;
        std::vector<uint8_t> vector;
        port::AppendLE32(vector, row.value);
        // The word goes to bytes 1 to 4; bytes 0 and 5 must stay zero and so catch a write outside
        // it.
        uint8_t block[6] = {};
        port::PutLE32(block + 1, row.value);
        EXPECT_EQ(std::string(vector.begin(), vector.end()), row.bytes) << row.value;
        EXPECT_EQ(std::string(block + 1, block + 5), row.bytes) << row.value;
        EXPECT_EQ(block[0] | block[5], 0) << row.value;
    }
}
