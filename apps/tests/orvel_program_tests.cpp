// The orvel program's exit codes, message files and hand-off.
#include "orvel_run.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class OrvelProgram : public OrvelRun {
protected:
    void SetUp() override {
        OrvelRun::SetUp();
        ASSERT_TRUE(port::WriteFileBytes(dir / "x.bas", "INIT:\n  PAR_1 = 1\n"));
    }
};

TEST_F(OrvelProgram, UsageErrorsExitWithTwo) {
    std::string out;
    EXPECT_EQ(Run("/M", out), 2) << out;
    EXPECT_NE(out.find("needs a source file"), std::string::npos);
    EXPECT_EQ(Run("/Q /M x.bas", out), 2) << out;
    EXPECT_NE(out.find("unknown switch /Q"), std::string::npos);
    EXPECT_EQ(Run("/M missing", out), 2) << out;
    EXPECT_NE(out.find("missing.BAS"), std::string::npos);
    EXPECT_EQ(Run("--help", out), 0);
    EXPECT_NE(out.find("usage: orvel"), std::string::npos);
}

TEST_F(OrvelProgram, FailedBatchBuildWritesTheErrorFile) {
    Profile("[Prozessor]\nProzessor=1234\n");
    std::string out;
    // "X" finds x.bas without letter case; the build fails plainly.
    EXPECT_EQ(Run("/m X", out), 1) << out;
    EXPECT_NE(out.find("Make Bin File : "), std::string::npos) << out;
    EXPECT_NE(out.find("x.bas: error: Unknown processor code 1234."), std::string::npos) << out;
    EXPECT_NE(out.find("compilation cancelled!\n1 error(s), 0 warning(s)"), std::string::npos) << out;
    std::string err;
    ASSERT_TRUE(port::ReadFileBytes(dir / "x.ERR", err));
    EXPECT_NE(err.find("Unknown processor code 1234."), std::string::npos);

    Profile("[Prozessor]\nProzessor=1234\n[Option]\nLanguage=0\n");
    EXPECT_EQ(Run("x.bas /L", out), 1) << out;
    EXPECT_NE(out.find("Erzeuge Lib Datei : x.bas"), std::string::npos) << out;
    EXPECT_NE(out.find("\xC3\x9C"
                       "bersetzung abgebrochen!"),
              std::string::npos)
        << out; // UTF-8 on the terminal
}

TEST_F(OrvelProgram, TheFileNamedIsBuiltAndAnImageIsNeverRewritten) {
    std::string out;
    // Beside a faulty twin, the file named builds, whatever its extension.
    ASSERT_TRUE(port::WriteFileBytes(dir / "a.bas", "INIT:\n  PAR_1 = = 1\n"));
    ASSERT_TRUE(port::WriteFileBytes(dir / "a.txt", "INIT:\n  PAR_1 = 1\n"));
    EXPECT_EQ(Run("a.txt /M /P9", out), 0) << out;
    EXPECT_TRUE(fs::exists(dir / "a.T91"));
    EXPECT_EQ(Run("a.bas /M /P9", out), 1) << out;
    EXPECT_NE(out.find("a.bas:15: error"), std::string::npos) << out;
    // x.bas is built, not its upper-case twin.
    ASSERT_TRUE(port::WriteFileBytes(dir / "X.BAS", "INIT:\n  PAR_1 = = 2\n"));
    EXPECT_EQ(Run("x.bas /M /P9", out), 0) << out;
    // A process image named as the source stays as it is.
    std::string image;
    ASSERT_TRUE(port::ReadFileBytes(dir / "a.T91", image));
    EXPECT_EQ(Run("a.T91 /M /P9", out), 1) << out;
    std::string after;
    ASSERT_TRUE(port::ReadFileBytes(dir / "a.T91", after));
    EXPECT_EQ(after, image);
    EXPECT_NE(out.find("is no source"), std::string::npos) << out;
}

TEST_F(OrvelProgram, ASourceBehindAByteOrderMarkKeepsTheMarkAndItsOneHeader) {
    const std::string mark = "\xEF\xBB\xBF";
    std::string out, saved;
    // Without a header: the header goes in behind the mark.
    ASSERT_TRUE(port::WriteFileBytes(dir / "x.bas", mark + "INIT:\n  PAR_1 = 1\n"));
    EXPECT_EQ(Run("/M /P9 x.bas", out), 0) << out;
    ASSERT_TRUE(port::ReadFileBytes(dir / "x.bas", saved));
    EXPECT_EQ(saved.rfind(mark + "**********", 0), 0u) << saved;
    EXPECT_NE(saved.find("\r\nINIT:\n  PAR_1 = 1\n"), std::string::npos) << saved;
    // With one: a build reads it and leaves the file as it is, header once.
    for (int build = 0; build < 2; ++build) {
        EXPECT_EQ(Run("/M /P9 x.bas", out), 0) << out;
        std::string again;
        ASSERT_TRUE(port::ReadFileBytes(dir / "x.bas", again));
        EXPECT_EQ(again, saved);
    }
    // An error's line still counts the header lines.
    ASSERT_TRUE(port::WriteFileBytes(dir / "x.bas", saved + "  PAR_2 = = 1\n"));
    EXPECT_EQ(Run("/M /P9 x.bas", out), 1) << out;
    EXPECT_NE(out.find("x.bas:16: error"), std::string::npos) << out;
}

TEST_F(OrvelProgram, AnIncludeThatIsNoFileSaysWhatItIs) {
    ASSERT_EQ(::mkfifo((dir / "pipe.inc").c_str(), 0600), 0);
    fs::create_directory(dir / "folder.inc");
    {
        // Sparse: above the limit without taking the disk.
        std::FILE* big = std::fopen((dir / "big.inc").c_str(), "wb");
        ASSERT_NE(big, nullptr);
        ASSERT_EQ(::ftruncate(::fileno(big), (off_t(64) << 20) + 1), 0);
        std::fclose(big);
    }
    ::symlink("/dev/null", (dir / "device.inc").c_str());
    const struct {
        const char* name;
        const char* what;
    } cases[] = {{"pipe.inc", "a named pipe"},
                 {"folder.inc", "a folder"},
                 {"big.inc", "larger than 64 MB"},
                 {"device.inc", "a device"},
                 {"NONE.INC", nullptr}};
    for (const auto& c : cases) {
        ASSERT_TRUE(port::WriteFileBytes(dir / "x.bas",
                                         std::string("#INCLUDE ") + c.name + "\nINIT:\n  PAR_1 = 1\n"));
        std::string out;
        EXPECT_EQ(Run("/M /P9 x.bas", out), 1) << out;
        const std::string said = c.what
                                     ? std::string("error 43: The file cannot be read: it is ") + c.what + "."
                                     : std::string("error 43: The file could not be found.");
        EXPECT_NE(out.find(said), std::string::npos) << c.name << "\n" << out;
        EXPECT_NE(out.find(c.name), std::string::npos) << out;
    }
}

TEST_F(OrvelProgram, MiboSourcesGoToZentrel) {
    ASSERT_TRUE(
        port::WriteFileBytes(dir / "m.bas", std::string(40, '*') + "\r\n*\t Proze\xDFnummer = 1 Mibo\r\n"));
    // No Zentrel where the machine-wide setting points.
    fs::path machine = dir / "etc" / "Brenholt Meßtechnik GmbH" / "Tarvo.conf";
    fs::create_directories(machine.parent_path());
    ASSERT_TRUE(port::WriteFileBytes(machine, "[Zentrel]\nPath=" + (dir / "none").string() + "\n"));
    std::string out;
    EXPECT_EQ(Run("/M m.bas", out), 1) << out;
    EXPECT_NE(out.find("belongs to Zentrel"), std::string::npos) << out;

    // A Zentrel named by the machine-wide setting gets the file.
    const fs::path fake = dir / "fake-zentrel";
    ASSERT_TRUE(port::WriteFileBytes(fake, "#!/bin/sh\necho \"zentrel got $*\"\nexit 7\n"));
    fs::permissions(fake, fs::perms::owner_all);
    ASSERT_TRUE(port::WriteFileBytes(machine, "[Zentrel]\nPath=" + fake.string() + "\n"));
    EXPECT_EQ(Run("m.bas", out), 7) << out;
    EXPECT_NE(out.find("zentrel got m.bas"), std::string::npos) << out;
    // Every argument goes along: the build runs there.
    EXPECT_EQ(Run("/M m.bas /A OUT", out), 7) << out;
    EXPECT_NE(out.find("zentrel got /M m.bas /A OUT"), std::string::npos) << out;
}

// An image name up to the file system's 255 characters builds; a longer
// one is refused with the reason.
TEST_F(OrvelProgram, LongImageNamesBuildAndTooLongOnesSaySo) {
    for (const size_t length : {size_t(248), size_t(251)}) {
        const std::string stem(length, 'p');
        ASSERT_TRUE(port::WriteFileBytes(dir / (stem + ".bas"), "INIT:\n  PAR_1 = 1\n"));
        std::string out;
        EXPECT_EQ(Run("/M " + stem + ".bas /P9", out), 0) << out;
        EXPECT_TRUE(fs::exists(dir / (stem + ".T91"))) << length;
    }
    const std::string stem(253, 'q');
    ASSERT_TRUE(port::WriteFileBytes(dir / (stem + ".b"), "INIT:\n  PAR_1 = 1\n"));
    std::string out;
    EXPECT_EQ(Run("/M " + stem + ".b /P9", out), 1) << out;
    EXPECT_NE(out.find(stem + ".T91: error: The binary file cannot be created! (file name too long)"),
              std::string::npos)
        << out;
}

// A file's name in every message is the file system's: UTF-8 stays UTF-8.
TEST_F(OrvelProgram, Utf8NamesAreNamedAsTheFileSystemHasThem) {
    const std::string folder = "Gr\xc3\xbc\xc3\x9f"
                               "e \xe2\x82\xac",
                      good = folder + "/Ma\xc3\x9f \xc3\xbc.bas",
                      bad = folder + "/B\xc3\xa4"
                                     "d \xe4\xb8\xad.bas";
    fs::create_directories(dir / folder);
    ASSERT_TRUE(port::WriteFileBytes(dir / good, "INIT:\n  PAR_1 = 1\n"));
    ASSERT_TRUE(port::WriteFileBytes(dir / bad, "INIT:\n  PAR_1 = = 1\n"));
    std::string out;
    EXPECT_EQ(Run("/M '" + good + "' /P9", out), 0) << out;
    EXPECT_EQ(out.rfind("Make Bin File : " + good + "\n", 0), 0u) << out;
    EXPECT_EQ(Run("/M '" + bad + "' /P9", out), 1) << out;
    EXPECT_EQ(out.rfind("Make Bin File : " + bad + "\n", 0), 0u) << out;
    EXPECT_NE(out.find("\n" + bad + ":"), std::string::npos) << out;
    std::string err;
    ASSERT_TRUE(port::ReadFileBytes(dir / folder /
                                        "B\xc3\xa4"
                                        "d \xe4\xb8\xad.ERR",
                                    err));
    EXPECT_EQ(err.rfind(bad + ":", 0), 0u) << err;
#ifdef TARVO_MIBO_EXAMPLES
    std::string command = Command("/M '" + good + "'");
    command.replace(command.find(orvel.string()), orvel.string().size(),
                    (orvel.parent_path() / "zentrel").string());
    EXPECT_EQ(RunShell("cd '" + dir.string() + "' && " + command + " 2>&1", out), 0) << out;
    EXPECT_EQ(out.rfind("Make Bin File : " + good + "\n", 0), 0u) << out;
#endif
}

#ifdef TARVO_MIBO_EXAMPLES
// The Mibo batch build through Zentrel itself: the image under its .TTI name, no .BIN beside it.
TEST_F(OrvelProgram, ZentrelWritesTheMiboImage) {
    fs::copy_file(fs::path(TARVO_MIBO_EXAMPLES) / "blink.bas", dir / "blink.bas");
    std::string command = Command("/M blink.bas");
    command.replace(command.find(orvel.string()), orvel.string().size(),
                    (orvel.parent_path() / "zentrel").string());
    std::string out;
    EXPECT_EQ(RunShell("cd '" + dir.string() + "' && " + command + " 2>&1", out), 0) << out;
    EXPECT_NE(out.find("Process compiled. Codesize: "), std::string::npos) << out;
    EXPECT_NE(out.find(" Wkspcsize: "), std::string::npos) << out;
    EXPECT_NE(out.find(" Byte"), std::string::npos) << out;
    std::string image;
    ASSERT_TRUE(port::ReadFileBytes(dir / "blink.TTI", image));
    EXPECT_EQ(image.substr(0, 8), std::string("\x01\0\0\0\xC0\xC6\x2D\0", 8));
    EXPECT_FALSE(fs::exists(dir / "blink.BIN"));
    EXPECT_FALSE(fs::exists(dir / "blink.ERR"));
}
#endif

} // namespace

namespace {

// A TigerSHARC process through the whole build: the listing of the front
// end's text is the golden one, and the image is written.
TEST_F(OrvelProgram, TigerSharcProcessIsBuilt) {
    const char* data = std::getenv("TARVO_TEST_DATA");
    ASSERT_NE(data, nullptr);
    std::string source, golden;
    ASSERT_TRUE(port::ReadFileBytes(fs::path(data) / "tiger_frame.bas", source));
    ASSERT_TRUE(port::ReadFileBytes(fs::path(data) / "tiger_frame.ASM", golden));
    ASSERT_TRUE(port::WriteFileBytes(dir / "tiger_frame.bas", source));
    Profile("[ETC]\nExtOutput=1\n");
    std::string out;
    EXPECT_EQ(Run("tiger_frame.bas /M /P11", out), 0) << out;
    std::string listing;
    ASSERT_TRUE(port::ReadFileBytes(dir / "tiger_frame.ASM", listing));
    EXPECT_EQ(listing, golden);
    EXPECT_TRUE(fs::exists(dir / "tiger_frame.POR"));
    EXPECT_TRUE(fs::exists(dir / "tiger_frame.TB3"));
}

// An EVENT section in external memory: the final pass rewrites the float
// compare before its jump with the register the front end reserved there
// (J15 in the EVENT of a high-priority process).
TEST_F(OrvelProgram, TigerSharcExternalSectionRewritesItsCompares) {
    const char* data = std::getenv("TARVO_TEST_DATA");
    ASSERT_NE(data, nullptr);
    std::string frame;
    ASSERT_TRUE(port::ReadFileBytes(fs::path(data) / "tiger_frame.bas", frame));
    const std::string header = frame.substr(0, frame.find("' TigerSHARC"));
    ASSERT_TRUE(port::WriteFileBytes(dir / "ext.bas", header + "INIT:\nEVENT: AT DRAM_EXTERN\nASM{\n"
                                                               "  XFCOMP(R1, R2);;\n  IF XALT, JUMP MA7;;\n"
                                                               "MA7:\n  XR2 = XR1 + XR0;;\n}END_ASM\n"
                                                               "FINISH:\n"));
    Profile("[ETC]\nExtOutput=1\n");
    std::string out;
    ASSERT_EQ(Run("ext.bas /M /P11", out), 0) << out;
    std::string listing;
    ASSERT_TRUE(port::ReadFileBytes(dir / "ORVEL.ende", listing));
    EXPECT_NE(listing.find("IF XALT;do, J15 = 1;;"), std::string::npos) << listing;
    EXPECT_NE(listing.find("COMP(J15,1);;"), std::string::npos) << listing;
    EXPECT_TRUE(fs::exists(dir / "ext.TB3"));
}

// Each build writes its own temporary and renames it over its image: two
// builds of one source at once leave what a lone build writes, and neither
// reports a failure that is none.
TEST_F(OrvelProgram, TwoBuildsOfOneSourceAtOnceLeaveTheImagesOfLoneBuilds) {
    std::string source = "INIT:\n";
    for (int k = 0; k < 400; ++k)
        source += "  PAR_1 = PAR_1 + " + std::to_string(k) + "\n";
    const fs::path big = dir / "big.bas";
    std::string out;
    std::map<std::string, std::string> lone; // switch -> image
    for (const char* sw : {"/P9", "/P10"}) {
        ASSERT_TRUE(port::WriteFileBytes(big, source)); // header-less, so each build saves it
        ASSERT_EQ(Run(std::string("/M big.bas ") + sw, out), 0) << out;
        ASSERT_TRUE(port::ReadFileBytes(dir / (sw == std::string("/P9") ? "big.T91" : "big.TA1"), lone[sw]));
    }
    const std::pair<const char*, const char*> pairs[] = {{"/P9", "/P10"}, {"/P9", "/P9"}};
    for (const auto& [first, second] : pairs)
        for (int round = 0; round < 20; ++round) {
            ASSERT_TRUE(port::WriteFileBytes(big, source));
            fs::remove(dir / "big.T91");
            fs::remove(dir / "big.TA1");
            const std::string cmd =
                "cd '" + dir.string() + "' && (" + Command(std::string("/M big.bas ") + first) +
                " >a.out 2>&1; echo $? >a.rc) & (cd '" + dir.string() + "' && " +
                Command(std::string("/M big.bas ") + second) + " >b.out 2>&1; echo $? >b.rc) & wait";
            RunShell(cmd, out);
            for (const char* run : {"a", "b"}) {
                std::string rc, text;
                ASSERT_TRUE(port::ReadFileBytes(dir / (std::string(run) + ".rc"), rc));
                port::ReadFileBytes(dir / (std::string(run) + ".out"), text);
                EXPECT_EQ(rc, "0\n") << first << " " << second << " round " << round << ": " << text;
            }
            for (const char* sw : {first, second}) {
                std::string image;
                ASSERT_TRUE(
                    port::ReadFileBytes(dir / (sw == std::string("/P9") ? "big.T91" : "big.TA1"), image));
                EXPECT_EQ(image, lone[sw]) << first << " " << second << " round " << round;
            }
        }
    // No temporary is left behind.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

} // namespace

namespace {

// Errors a user acts on: a GOTO to an undefined label and a refused line of
// inline assembly name their own source lines on both SHARC families (the
// build puts the 13-line options header in front of the source).
TEST_F(OrvelProgram, ErrorsNameTheSourceLine) {
    const struct {
        const char* source;
        const char* message;      // /P9
        const char* messageTiger; // /P11
    } cases[] = {
        {"DIM I AS INTEGER\nINIT:\n  I = 0\nEVENT:\n  GOTO 99\n  I = 2\nFINISH:\n  I = 1\n",
         "err.bas:18: error 44:", "err.bas:18: error 44:"},
        {"DIM I AS INTEGER\nINIT:\n  I = 0\nEVENT:\n  I = 2\n  ASM{\n    XR1 = BOGUS R2;;\n  }END_ASM\n",
         "err.bas:20: error 8:", "err.bas:20: error 1:"},
    };
    for (const char* processor : {"/P9", "/P11"})
        for (const auto& c : cases) {
            ASSERT_TRUE(port::WriteFileBytes(dir / "err.bas", c.source));
            std::string out;
            EXPECT_EQ(Run(std::string("/M err.bas ") + processor, out), 1) << out;
            const char* message = processor == std::string("/P9") ? c.message : c.messageTiger;
            EXPECT_NE(out.find(message), std::string::npos) << processor << "\n" << out;
        }
}

} // namespace

#ifdef TARVO_MIBO_EXAMPLES
namespace {

// A Mibo program of blocks and loops through Zentrel's batch build, read
// back from the assembly text that [ETC] ExtOutput=1 adds.
TEST_F(OrvelProgram, ZentrelWritesTheRampExamplesAssembly) {
    fs::copy_file(fs::path(TARVO_MIBO_EXAMPLES) / "ramp.bas", dir / "ramp.bas");
    const fs::path profile = dir / "home" / "Brenholt Meßtechnik GmbH" / "Tarvo" / "Mibo.conf";
    fs::create_directories(profile.parent_path());
    ASSERT_TRUE(port::WriteFileBytes(profile, "[ETC]\nExtOutput=1\n"));
    std::string command = Command("/M ramp.bas");
    command.replace(command.find(orvel.string()), orvel.string().size(),
                    (orvel.parent_path() / "zentrel").string());
    std::string out;
    RunShell("cd '" + dir.string() + "' && " + command + " 2>&1", out);
    // No message names a source line ("ramp.bas:15: error ...").
    for (size_t p = out.find("ramp.bas:"); p != std::string::npos; p = out.find("ramp.bas:", p + 1))
        EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(out[p + 9]))) << out;
    std::string assembly;
    ASSERT_TRUE(port::ReadFileBytes(dir / "ramp.ASM", assembly)) << out;
    // In EVENT: the IF's jump into its THEN branch, the falling loop of the
    // ELSE branch, the DO loop; behind the section the rising loop, which
    // jumps back to the IF's end.
    size_t at = 0;
    for (const char* part :
         {"MA@EVENTPOINTER:\n", "JE MA_1_SPRUNGINTERN0\n", "LDC 0fffffff6\nADD\n", "JLE MA_1_SPRUNGINTERN3\n",
          "MA_1_SPRUNGINTERN1:\n", "JGE MA_1_SPRUNGINTERN4\n", "ALTWAIT\n", "MA_1_SPRUNGINTERN0:\n",
          "JGE MA_1_SPRUNGINTERN2\n", "JMP MA_1_SPRUNGINTERN1\n", "MA@FINISHPOINTER:\n"}) {
        at = assembly.find(part, at);
        ASSERT_NE(at, std::string::npos) << part << " in\n" << assembly;
    }
}

} // namespace
#endif

// Without a display, or with a local one nobody serves (Qt would abort
// there), each window program says so in one line and exits 1; the IDEs
// tell how to build without a window.
TEST_F(OrvelProgram, WithoutADisplayTheWindowProgramsSayWhatToDoInstead) {
    const char* unset = "no display to open the window on (DISPLAY is not set)";
    const char* silent = "no display to open the window on (no X server serves the display :65531)";
    const struct {
        const char* program;
        const char* args;
        const char* lang;
        const char* display; // empty: unset
        const char* says;
        bool batchAdvice;
    } rows[] = {
        {"orvel", "", "C", "", unset, true},
        {"orvel", "x.bas", "C", "", unset, true},
        {"orvel", "", "de_DE.UTF-8", "", "kein Bildschirm, auf dem sich das Fenster öffnen kann", true},
        {"zentrel", "", "C", "", unset, true},
        {"zentrel", "", "de_DE.UTF-8", "", "kein Bildschirm, auf dem sich das Fenster öffnen kann", true},
        {"fenrik", "", "C", "", unset, false},
        {"orvel", "x.bas", "C", ":65531", silent, true},
        {"orvel", "", "de_DE.UTF-8", ":65531.0",
         "kein Bildschirm, auf dem sich das Fenster öffnen kann (kein X-Server bedient den Bildschirm "
         ":65531.0)",
         true},
        {"zentrel", "", "C", "unix:65531",
         "no display to open the window on (no X server serves the display unix:65531)", true},
        {"fenrik", "", "C", ":65531", silent, false}};
    for (const auto& row : rows) {
        const fs::path program = orvel.parent_path() / row.program;
        if (!fs::exists(program)) continue; // a build without that program
        std::string out;
        const std::string display = *row.display ? std::string("DISPLAY=") + row.display + " " : "";
        const int code =
            RunShell("cd '" + dir.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                         display + "LC_ALL= LC_MESSAGES= LANG=" + row.lang + " XDG_CONFIG_HOME='" +
                         (dir / "home").string() + "' '" + program.string() + "' " + row.args + " 2>&1",
                     out);
        EXPECT_EQ(code, 1) << row.program << ": " << out;
        EXPECT_EQ(out.rfind(std::string(row.program) + ": " + row.says, 0), 0u) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_EQ(out.find(" /M ") != std::string::npos && out.find(" /L ") != std::string::npos,
                  row.batchAdvice)
            << out;
    }
}

namespace {

// The arguments of a running process, argv[0] included.
std::vector<std::string> CommandLineOf(pid_t pid) {
    // Read as a stream: /proc gives no size.
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\0', at);
        args.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return args;
}

} // namespace

// The IDEs' batch builds map no window library: most of a small build's time
// went into loading them.
TEST_F(OrvelProgram, TheIdesLoadNoWindowLibrary) {
    for (const char* program : {"orvel", "zentrel"}) {
        const fs::path path = orvel.parent_path() / program;
        if (!fs::exists(path)) continue;
        std::string out;
        EXPECT_EQ(RunShell("LD_TRACE_LOADED_OBJECTS=1 '" + path.string() + "'", out), 0) << out;
        EXPECT_NE(out.find("libc.so"), std::string::npos) << out;
        EXPECT_EQ(out.find("libQt"), std::string::npos) << program << ":\n" << out;
    }
}

#ifdef TARVO_WINDOW_PROGRAMS
// With a display and neither /M nor /L, orvel and zentrel become the window
// program of their own folder with the very arguments they got, argv[0] as
// the user typed it (Qt names the window after it), a name with a blank
// intact; run by name through PATH from another folder.
TEST_F(OrvelProgram, TheWindowOpensInTheWindowProgramBesideWithTheSameArguments) {
    const fs::path bin = orvel.parent_path();
    ASSERT_TRUE(port::WriteFileBytes(dir / "a b.bas", "INIT:\n  PAR_1 = 1\n"));
    for (const std::string program : {"orvel", "zentrel"}) {
        if (!fs::exists(bin / program)) continue; // a build without that program
        const std::vector<std::string> args = {program, "a b.bas"};
        const std::vector<std::string> env = {"PATH=" + bin.string() + ":/usr/bin:/bin",
                                              "QT_QPA_PLATFORM=offscreen",
                                              "LANG=C",
                                              "XDG_CONFIG_HOME=" + (dir / "home").string(),
                                              "XDG_CONFIG_DIRS=" + (dir / "etc").string(),
                                              "XDG_RUNTIME_DIR=" + dir.string(),
                                              "HOME=" + dir.string()};
        std::vector<char*> argv, envp;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // execvpe looks along the caller's PATH.
            if (chdir(dir.c_str()) == 0 && setenv("PATH", envp[0] + 5, 1) == 0)
                execvpe(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        // The window program runs until it is closed: watched, then killed.
        std::error_code ec;
        fs::path exe;
        int status = 0;
        std::vector<std::string> seen;
        // Mid-exec the new program shows before its arguments do.
        for (int i = 0; i < 2000 && (exe.filename() != program + "-window" || seen.empty()); ++i) {
            if (waitpid(pid, &status, WNOHANG) == pid) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
            seen = CommandLineOf(pid);
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        EXPECT_EQ(exe, bin / (program + "-window")) << program << ", exit status " << status;
        EXPECT_EQ(seen, args) << program;
    }
}

// A window program missing beside the IDE is named; one on PATH is no stand-in.
TEST_F(OrvelProgram, AMissingWindowProgramIsNamed) {
    const fs::path bin = orvel.parent_path();
    for (const std::string program : {"orvel", "zentrel"}) {
        if (!fs::exists(bin / program)) continue; // a build without that program
        const fs::path alone = dir / "alone" / program;
        fs::create_directories(alone.parent_path());
        fs::copy_file(bin / program, alone);
        for (const auto& [lang, says] : {std::pair{"C", ": cannot open the window: the window program "},
                                         std::pair{"de_DE.UTF-8", ": das Fenster kann nicht ge\xC3\xB6"
                                                                  "ffnet werden: das Fensterprogramm "}}) {
            std::string out;
            EXPECT_EQ(RunShell("cd '" + dir.string() +
                                   "' && timeout -k 5 30 env QT_QPA_PLATFORM=offscreen PATH='" +
                                   bin.string() + ":/usr/bin:/bin' LC_ALL= LC_MESSAGES= LANG=" + lang +
                                   " XDG_CONFIG_HOME='" + (dir / "home").string() + "' '" + alone.string() +
                                   "' 2>&1",
                               out),
                      1)
                << out;
            EXPECT_EQ(out, program + says + alone.string() + "-window " +
                               (*lang == 'C' ? "cannot be started" : "startet nicht") +
                               " (No such file or directory)\n");
        }
    }
}
#endif
