// Make Lib File through the orvel program, and processes that import the
// libraries it writes, read back by the simulated device's image reader.
#include "orvel_run.h"
#include "process_image.h"
#include "source_header.h"

namespace fs = std::filesystem;

namespace {

// The two routines cover both ways of passing a parameter: SETPAR writes a global and its BYREF
// argument, TWICE returns a value. The tests below search the built file for these names and match
// them in error messages, so a renamed routine or parameter order changes their expectations too.
const char kLibrary[] =
    "LIB_SUB SETPAR(BYVAL A AS INTEGER, BYREF B AS INTEGER)\r\n  PAR_2 = A\r\n  B = A + 1\r\n"
    "LIB_ENDSUB\r\n"
    "LIB_FUNCTION TWICE(BYVAL X AS INTEGER) AS INTEGER\r\n  TWICE = X + X\r\nLIB_ENDFUNCTION\r\n";

// One target as the tests need it: the command-line switch, the processor code given to the image
// reader, and the letter that ends its library extension and goes into its process extension. For
// /P9 that gives mylib.LI9 and proc.T91, for /P10 mylib.LIA and proc.TA1.
struct Processor {
    const char* sw;
    int32_t code;
    char letter;
};

class LibraryProgram : public OrvelRun {
protected:
    // A failed ASSERT leaves this helper only, and the calling test goes on. The macro also needs
    // a void function, so the helper cannot return the result instead.
    void Write(const std::string& name, const std::string& body) {
        ASSERT_TRUE(port::WriteFileBytes(dir / name, std::string(kSourceHeader) + body));
    }
    std::string Process(const std::string& library, const std::string& priority) {
        std::string head = kSourceHeader;
        // The 14 characters replaced are exactly "Prioritaet = 0". The header has to contain that
        // text, because replace throws when find returns npos.
        head.replace(head.find("Prioritaet = 0"), 14, "Prioritaet = " + priority);
        // PAR_1 goes in by value and M by reference, and TWICE is used inside an assignment, so
        // one process needs both routines of kLibrary linked.
        return head + "IMPORT " + library +
               "\r\nDIM K AS INTEGER\r\nDIM M AS INTEGER\r\nINIT:\r\n  PAR_1 = 0\r\n"
               "EVENT:\r\n  SETPAR(PAR_1, M)\r\n  K = TWICE(PAR_1)\r\n  PAR_3 = K\r\n";
    }
};

TEST_F(LibraryProgram, MakeLibFileAndAProcessThatImportsIt) {
    // LIB points at the test's own folder, so the IMPORT lines resolve to the libraries built
    // here.
    Profile("[Directory]\nLIB=" + dir.string() + "/\n");
    // The library optimiser runs over the routines.
    std::string librarySource = std::string(kSourceHeader) + kLibrary;
    // "OPT_LEVEL = " is 12 characters long, so the index lands on the digit behind it and only
    // that digit changes.
    librarySource[librarySource.find("OPT_LEVEL = ") + 12] = '2';
    ASSERT_TRUE(port::WriteFileBytes(dir / "mylib.bas", librarySource));
    // Both processors build into the same folder. Their libraries differ in the last letter of the
    // extension, so the second pass still finds the file of the first.
    for (const Processor& p : {Processor{"/P9", 21062, '9'}, Processor{"/P10", 21160, 'A'}}) {
        SCOPED_TRACE(p.sw);
        std::string out;
        ASSERT_EQ(Run(std::string("/L mylib.bas ") + p.sw, out), 0) << out;
        const std::string library = std::string("mylib.LI") + p.letter;
        ASSERT_TRUE(fs::exists(dir / library)) << out;
        // The library build must leave its .LI file and no .BIN beside it.
        EXPECT_FALSE(fs::exists(dir / "mylib.BIN"));
        // One library is linked into six processes, two priorities by three optimiser levels,
        // because the code around the calls changes with these settings while the library stays
        // the same.
        for (const char* priority : {"0", "1"})
            for (char level : {'0', '1', '2'}) {
                SCOPED_TRACE(std::string("priority ") + priority + " OPT_LEVEL " + level);
                std::string source = Process(library, priority);
                source[source.find("OPT_LEVEL = ") + 12] = level;
                ASSERT_TRUE(port::WriteFileBytes(dir / "proc.bas", source));
                ASSERT_EQ(Run(std::string("/M proc.bas ") + p.sw, out), 0) << out;
                std::string data;
                ASSERT_TRUE(port::ReadFileBytes(dir / (std::string("proc.T") + p.letter + "1"), data));
                tarvo32sim::ProcessImage image;
                std::string why;
                // A zero exit code alone would not show that the file is usable, so the image is
                // parsed again with the processor's code, and the reason for a refusal is printed.
                ASSERT_TRUE(tarvo32sim::ReadSharcImageFile(data, p.code, image, why)) << why;
                EXPECT_GT(image.codeWords, 20);
            }
        // A library of the other processor under this processor's name is refused.
        const std::string other = std::string("mylib.LI") + (p.letter == '9' ? 'A' : '9');
        // With a folder that starts empty, mylib.LIA does not exist yet during the /P9 pass, so
        // this part runs in the /P10 pass, where mylib.LI9 is left from the pass before.
        if (fs::exists(dir / other)) {
            // Working on a copy keeps the good library in place under its own name.
            fs::copy_file(dir / other, dir / "renamed.tmp", fs::copy_options::overwrite_existing);
            fs::rename(dir / "renamed.tmp", dir / ("wrong.LI" + std::string(1, p.letter)));
            ASSERT_TRUE(
                port::WriteFileBytes(dir / "proc.bas", Process("wrong.LI" + std::string(1, p.letter), "0")));
            EXPECT_EQ(Run(std::string("/M proc.bas ") + p.sw, out), 1) << out;
            EXPECT_NE(out.find("error 100"), std::string::npos) << out;
        }
        // A damaged library (TWICE's HIGH tree workspace words at byte 32 made
        // huge) is refused with the file and the routine named.
        std::string bytes;
        ASSERT_TRUE(port::ReadFileBytes(dir / library, bytes));
        // The four bytes are 0x7FFFFFFF in little-endian order, which is the 2147483647 expected
        // in the message below. The replacement has the same length, so the fields behind it keep
        // their offsets.
        bytes.replace(32, 4, "\xFF\xFF\xFF\x7F");
        ASSERT_TRUE(port::WriteFileBytes(dir / ("bad.LI" + std::string(1, p.letter)), bytes));
        ASSERT_TRUE(
            port::WriteFileBytes(dir / "proc.bas", Process("bad.LI" + std::string(1, p.letter), "0")));
        EXPECT_EQ(Run(std::string("/M proc.bas ") + p.sw, out), 1) << out;
        for (const std::string part :
             {"error 103", "bad.LI", "routine TWICE: HIGH tree workspace words 2147483647"})
            EXPECT_NE(out.find(part), std::string::npos) << part << " in " << out;
    }
}

// The fields a call is compiled from, each damaged: a name or register cut
// short inside its count, a register flag, type or result type no builder
// writes. Each is error 103 naming the field, never an internal error.
TEST_F(LibraryProgram, EveryDamagedFieldOfACallIsError103) {
    Profile("[Directory]\nLIB=" + dir.string() + "/\n");
    ASSERT_TRUE(port::WriteFileBytes(dir / "mylib.bas", std::string(kSourceHeader) + kLibrary));
    std::string out, bytes;
    ASSERT_EQ(Run("/L mylib.bas /P9", out), 0) << out;
    ASSERT_TRUE(port::ReadFileBytes(dir / "mylib.LI9", bytes));
    // Where a text stands in the file (behind its count).
    auto text = [&](const std::string& t) {
        // The zero byte is part of the search, so a text matches only where it ends, and the
        // result is the offset of its first character. The 4-byte count stands directly in front
        // of that offset.
        const size_t at = bytes.find(std::string(t) + '\0');
        EXPECT_NE(at, std::string::npos) << t;
        return at;
    };
    // TWICE's parameter X: five words before its register's count.
    const size_t r14 = text("R14") - 4;
    // Each row gives an offset, the bytes written over it and the text the message must contain. A
    // zero inside a name shortens it but leaves its count: "SETPAR" with two zeros from its second
    // character reads as "S" while the count still says 7, six letters and the terminator.
    const struct {
        size_t at;
        std::string bytes, field;
    } cases[] = {
        {text("SETPAR") + 1, std::string(2, '\0'), "routine S: name count 7"},
        {text("TWICE") + 2, std::string(1, '\0'), "routine TW: name count 6"},
        {text("R15") + 1, std::string(1, '\0'), "routine TWICE: result register length 1"},
        {r14 + 5, std::string(1, '\0'), "routine TWICE: register of parameter 1 length 1"},
        {r14 - 12, std::string(4, '\0'), "routine TWICE: register flag of parameter 1 0"},
        {r14 - 16, std::string("\x09\0\0\0", 4), "routine TWICE: type of parameter 1 9"},
        {text("I8") + 1, std::string(1, '\0'), "used register"},
    };
    for (const auto& c : cases) {
        // Each row starts from the undamaged bytes, so exactly one field is wrong and the message
        // can be tied to it.
        std::string damaged = bytes;
        damaged.replace(c.at, c.bytes.size(), c.bytes);
        ASSERT_TRUE(port::WriteFileBytes(dir / "bad.LI9", damaged));
        ASSERT_TRUE(port::WriteFileBytes(dir / "proc.bas", Process("bad.LI9", "0")));
        EXPECT_EQ(Run("/M proc.bas /P9", out), 1) << out;
        for (const std::string& part : {std::string("error 103"), std::string("bad.LI9"), c.field})
            EXPECT_NE(out.find(part), std::string::npos) << c.field << ": " << part << " in " << out;
        // The colon matters: "error 1" without it would also match the expected "error 103".
        EXPECT_EQ(out.find("error 1:"), std::string::npos) << out;
    }
}

TEST_F(LibraryProgram, ReportedErrorsLeaveNoLibrary) {
    // The directive stands inside a routine, so the error comes up while a library routine is
    // being compiled. Its text is expected back in capitals although the source has small letters.
    Write("bad.bas", "LIB_SUB A()\r\n#ERROR(\"stop here\")\r\nLIB_ENDSUB\r\n");
    std::string out;
    EXPECT_EQ(Run("/L bad.bas /P9", out), 1) << out;
    EXPECT_NE(out.find("STOP HERE"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(dir / "bad.LI9"));
    EXPECT_FALSE(fs::exists(dir / "bad.BIN"));
}

// The process goes through the four arithmetic operators, conversion from and to FLOAT, and the
// comparisons >, = and <=, so the imported library has to supply what these need on both
// processors.
TEST_F(LibraryProgram, DoubleProcessesUseTheInstalledSystemLibrary) {
    // No LIB setting: the DOUBLE library beside the program is found.
    const std::string body =
        "DIM D AS DOUBLE\r\nDIM E AS DOUBLE\r\nDIM X AS FLOAT\r\nINIT:\r\n  D = 1.5\r\n"
        "  E = 2.25\r\nEVENT:\r\n  D = D + E\r\n  D = D - E\r\n  D = D * E\r\n"
        "  D = D / E\r\n  X = D\r\n  E = X\r\n  IF (D > E) THEN\r\n    PAR_1 = 1\r\n"
        "  ENDIF\r\n  IF (D = E) THEN\r\n    PAR_2 = 1\r\n  ENDIF\r\n  IF (D <= E) THEN\r\n"
        "    PAR_3 = 1\r\n  ENDIF\r\n  FPAR_1 = D\r\n";
    for (const Processor& p : {Processor{"/P9", 21062, '9'}, Processor{"/P10", 21160, 'A'}}) {
        SCOPED_TRACE(p.sw);
        Write("dbl.bas", std::string("IMPORT DOUBLE.LI") + p.letter + "\r\n" + body);
        std::string out;
        ASSERT_EQ(Run(std::string("/M dbl.bas ") + p.sw, out), 0) << out;
        std::string data;
        ASSERT_TRUE(port::ReadFileBytes(dir / (std::string("dbl.T") + p.letter + "1"), data));
        tarvo32sim::ProcessImage image;
        std::string why;
        ASSERT_TRUE(tarvo32sim::ReadSharcImageFile(data, p.code, image, why)) << why;
        // The same body without its IMPORT line must fail with error 9, which shows that the
        // library is not pulled in on its own.
        Write("dbl.bas", body);
        EXPECT_EQ(Run(std::string("/M dbl.bas ") + p.sw, out), 1) << out;
        EXPECT_NE(out.find("error 9:"), std::string::npos) << out;
    }
}

TEST_F(LibraryProgram, TigerSharcLibraryAndAProcessThatImportsIt) {
    Profile("[Directory]\nLIB=" + dir.string() + "/\n");
    Write("empty.bas", "' nothing\r\n");
    std::string out, data;
    ASSERT_EQ(Run("/L empty.bas /P11", out), 0) << out;
    ASSERT_TRUE(port::ReadFileBytes(dir / "empty.LIB", data));
    // The explicit length of 29 is needed because the literal contains zero bytes. In
    // little-endian words it starts with 3000000, then 3, then 0x6000, the processor code that the
    // image reader is given further down. The last five bytes have the form LibWriter gives an
    // empty string: count 1 and a zero byte.
    EXPECT_EQ(data,
              std::string("\xc0\xc6\x2d\x00\x03\x00\x00\x00\x00\x60\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                          "\x00\x00\x00\x00\x01\x00\x00\x00\x00",
                          29));
    // The sample library: MEAN is FILTER's callee, so both are linked into
    // every section that calls FILTER.
    const char* samples = std::getenv("TARVO_TEST_DATA");
    // The sample source is found relative to this directory, so the variable must be set.
    // lexically_normal removes the ".." steps from the path text without looking at the disk.
    ASSERT_NE(samples, nullptr);
    ASSERT_TRUE(port::ReadFileBytes(
        (fs::path(samples) / "../../../../apps/tests/data/tiger_lib.bas").lexically_normal(), data));
    ASSERT_TRUE(port::WriteFileBytes(dir / "tiger_lib.bas", data));
    ASSERT_EQ(Run("/L tiger_lib.bas /P11", out), 0) << out;
    ASSERT_TRUE(port::ReadFileBytes(dir / "tiger_lib.LIB", data));
    EXPECT_EQ(data.substr(0, 12), std::string("\xc0\xc6\x2d\x00\x03\x00\x00\x00\x00\x60\x00\x00", 12));
    EXPECT_EQ(data[16], 1); // one function
    EXPECT_FALSE(fs::exists(dir / "tiger_lib.BIN"));
    const std::string body = "DIM G AS FLOAT\r\nINIT:\r\n  FILTER(G, 2.0)\r\nEVENT:\r\n  FILTER(G, 3.0)\r\n";
    size_t words[2] = {0, 0}, fixups[2] = {0, 0};
    // Pass 0 builds an empty process as the baseline, and pass 1 the one that imports the library
    // and calls FILTER in both sections. Comparing the two avoids fixed sizes that would change
    // with the surrounding code.
    for (int imported = 0; imported < 2; ++imported) {
        Write("proc.bas",
              imported ? "IMPORT TIGER_LIB.LIB\r\n" + body : "DIM G AS FLOAT\r\nINIT:\r\nEVENT:\r\n");
        ASSERT_EQ(Run("/M proc.bas /P11", out), 0) << out;
        ASSERT_TRUE(port::ReadFileBytes(dir / "proc.TB1", data));
        tarvo32sim::ProcessImage image;
        std::string why;
        ASSERT_TRUE(tarvo32sim::ReadTigerImageFile(data, 0x6000, image, why)) << why;
        words[imported] = static_cast<size_t>(image.codeWords);
        fixups[imported] = image.fixups.size();
    }
    // Both routines in both sections.
    EXPECT_GT(words[1], words[0] + 16);
    // The library code calls no run-time routine: the process keeps its own fix-ups.
    EXPECT_EQ(fixups[1], fixups[0]);
    // A whole DATA array is passed with its DATA number only.
    Write("dl.bas", "LIB_SUB TAKE(BYREF A[] AS LONG)\r\n  NOP\r\nLIB_ENDSUB\r\n");
    ASSERT_EQ(Run("/L dl.bas /P11", out), 0) << out;
    const std::string data3 =
        "IMPORT DL.LIB\r\nGLOBAL DATA[3][100] AS LONG\r\nINIT:\r\n  TAKE(DATA[3])\r\nEVENT:\r\n";
    Write("proc.bas", data3);
    EXPECT_EQ(Run("/M proc.bas /P11", out), 0) << out;
    // The text of data3 ends behind EVENT:, so this extra call lands in that section. DATA[3]
    // names the whole array and is accepted, while DATA[3][1] is a single element and gives error
    // 91.
    Write("proc.bas", data3 + "  TAKE(DATA[3][1])\r\n");
    EXPECT_EQ(Run("/M proc.bas /P11", out), 1) << out;
    EXPECT_NE(out.find("error 91"), std::string::npos) << out;
    // A SHARC library renamed to .LIB, or a library of another processor, is refused.
    Write("mylib.bas", kLibrary);
    ASSERT_EQ(Run("/L mylib.bas /P9", out), 0) << out;
    fs::rename(dir / "mylib.LI9", dir / "wrong.LIB");
    Write("proc.bas", "IMPORT WRONG.LIB\r\n" + body);
    EXPECT_EQ(Run("/M proc.bas /P11", out), 1) << out;
    EXPECT_NE(out.find("error 103"), std::string::npos) << out;
    // The source asks for WRONG.LIB, but the message has to show the name as the file on disk
    // spells it.
    EXPECT_NE(out.find("wrong.LIB"), std::string::npos) << out;
    ASSERT_TRUE(port::ReadFileBytes(dir / "tiger_lib.LIB", data));
    data[8] = 0x06;
    data[9] = 0x52; // 21062
    ASSERT_TRUE(port::WriteFileBytes(dir / "wrong.LIB", data));
    EXPECT_EQ(Run("/M proc.bas /P11", out), 1) << out;
    EXPECT_NE(out.find("error 100"), std::string::npos) << out;
}

// A missing library is named as the source writes it, in a process and in a
// library source, on every target that imports; a library named in another
// letter case than its file's is found.
TEST_F(LibraryProgram, AMissingImportIsNamedAsWritten) {
    Profile("[Directory]\nLIB=" + dir.string() + "/\n");
    struct Target {
        const char* program;
        const char* sw;
        const char* extension;
    };
    // Run starts whatever program this member names. The loop points it at a sibling in the same
    // folder, so the original path is kept and put back before the later builds.
    const fs::path orvelProgram = orvel;
    for (const Target& t : {Target{"orvel", " /P9", "li9"}, Target{"orvel", " /P10", "lia"},
                            Target{"orvel", " /P11", "lib"}, Target{"zentrel", "", "lit"}}) {
        SCOPED_TRACE(std::string(t.program) + t.sw);
        orvel = orvelProgram.parent_path() / t.program;
        const std::string name = std::string("mylib.") + t.extension;
        // The second spelling puts the statement in braces and a folder before the name. Both must
        // report the same name, so "Sub\" does not appear in the expected message.
        for (const std::string& import : {"IMPORT " + name, "{ IMPORT Sub\\" + name + "}"}) {
            SCOPED_TRACE(import);
            Write("proc.bas", import + "\r\nDIM K AS INTEGER\r\nEVENT:\r\n  K = 1\r\n");
            Write("lib.bas", import + "\r\n" + kLibrary);
            // With four targets and two spellings this makes 16 failing builds, half of them
            // processes and half libraries.
            for (const char* build : {"/M proc.bas", "/L lib.bas"}) {
                std::string out;
                EXPECT_EQ(Run(build + std::string(t.sw), out), 1) << out;
                EXPECT_NE(out.find("error 43"), std::string::npos) << out;
                // Comparing with a std::string compares the text rather than two pointers. The
                // orvel targets report the LIB folder in front of the name, zentrel the bare name.
                const std::string folder = t.program == std::string("zentrel") ? "" : dir.string() + "/";
                EXPECT_NE(out.find("File: " + folder + name + "\n"), std::string::npos) << out;
            }
        }
    }
    orvel = orvelProgram;
    Write("mylib.bas", kLibrary);
    std::string out;
    ASSERT_EQ(Run("/L mylib.bas /P10", out), 0) << out;
    // The file on disk is mylib.LIA, so on a file system that tells letter case apart this import
    // is found only by a search that ignores case.
    Write("proc.bas", "IMPORT MyLib.lia\r\nDIM K AS INTEGER\r\nEVENT:\r\n  K = TWICE(PAR_1)\r\n");
    EXPECT_EQ(Run("/M proc.bas /P10", out), 0) << out;
    // Without a LIB setting the installed DOUBLE library, in small letters too.
    Profile("");
    Write("proc.bas", "IMPORT double.lia\r\nDIM D AS DOUBLE\r\nEVENT:\r\n  D = D + 1.5\r\n");
    EXPECT_EQ(Run("/M proc.bas /P10", out), 0) << out;
}

// Arguments a BYREF parameter cannot take get the error that names what is
// wrong with them: a whole DATA array for a scalar is an index missing (79),
// a name that is no variable is undefined (5).
TEST_F(LibraryProgram, ByRefArgumentErrors) {
    Profile("[Directory]\nLIB=" + dir.string() + "/\n");
    Write("refs.bas", "LIB_SUB SR(BYREF X AS INTEGER)\r\n  X = 1\r\nLIB_ENDSUB\r\n"
                      "LIB_SUB SA(BYREF A[] AS INTEGER)\r\n  A[0] = 1\r\nLIB_ENDSUB\r\n");
    // Error 0 means that the call must compile. SR takes a scalar and SA an array, so DATA_3, a
    // declared array, suits SA but gives 79 with SR. The calls without parentheses repeat such
    // cases, one of them with two spaces before the bracket.
    const struct {
        const char* call;
        int error;
    } rows[] = {{"SR(K)", 0},   {"SA(B)", 0},   {"SA(DATA_3)", 0}, {"SR(DATA_3)", 79}, {"SA(DATA)", 5},
                {"SR([X])", 5}, {"SA([T])", 5}, {"SR(NOSUCH)", 5}, {"SA(NOSUCH)", 5},  {"SR K", 0},
                {"SA B", 0},    {"SR [X]", 5},  {"SA [T]", 5},     {"SR  [X]", 5},     {"SR NOSUCH", 5}};
    for (const Processor& p : {Processor{"/P9", 21062, '9'}, Processor{"/P10", 21160, 'A'}}) {
        std::string out;
        ASSERT_EQ(Run(std::string("/L refs.bas ") + p.sw, out), 0) << out;
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.call) + " " + p.sw);
            Write("proc.bas", std::string("IMPORT REFS.LI") + p.letter +
                                  "\r\nGLOBAL DATA_3[10] AS INTEGER\r\nDIM K AS INTEGER\r\nDIM B[4] AS "
                                  "INTEGER\r\nINIT:\r\n  " +
                                  row.call + "\r\nEVENT:\r\n");
            const int rc = Run(std::string("/M proc.bas ") + p.sw, out);
            if (row.error == 0) {
                EXPECT_EQ(rc, 0) << out;
                // An accepted call has no message to look for, so the checks below are skipped.
                continue;
            }
            EXPECT_EQ(rc, 1) << out;
            EXPECT_NE(out.find("error " + std::to_string(row.error) + ":"), std::string::npos) << out;
        }
    }
}

} // namespace
